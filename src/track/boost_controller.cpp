#include "track/boost_controller.h"

#include "level/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/input/bindings.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/driving_button.h"
#include "track/cars.h"
#include "track/trigger_detector.h"

#include <string>

namespace sky::track {

Ref<BoostController> BoostController::bc;

namespace {
constexpr float boost_drag = 0.01f;    // the drag a car drives with while boosting
constexpr float push_per_second = 10;  // m/s² of push while the bar lasts
constexpr float bar_low = 0.02f;       // at or below this the push ends and boost switches off
constexpr float fade_step = 0.04f;     // volume taken off the sustained sound per fade step
constexpr double fade_interval = 0.02; // real seconds between fade steps
constexpr float faded = 0.05f;         // at or below this the sustained sound is stopped
constexpr const char* fade_name = "fadeOffBlendBoost";

Rigidbody& body_of(const CarController& car) {
    Rigidbody* rb = car.body();
    if (!rb) throw MissingReference("the car '" + car.game_object().name() + "' has no Rigidbody");
    return *rb;
}
} // namespace

void BoostController::declare(TypeBuilder<BoostController>& t) {
    t.field("boostEffectOnOff", &BoostController::boostEffectOnOff)
        .field("boostFillImage", &BoostController::boostFillImage)
        .field("speedWarpEffect", &BoostController::speedWarpEffect)
        .field("initialBoostSFX", &BoostController::initialBoostSFX)
        .field("blentBoostSFX", &BoostController::blentBoostSFX)
        .field("mobileButtons", &BoostController::mobileButtons)
        .field("currentCar", &BoostController::currentCar)
        .op("turnboostEffectOnOff", &BoostController::switch_from_arg) // 0 off, anything else on
        .op("ReleaseBoost", &BoostController::ReleaseBoost)
        .op("CheckBoost", &BoostController::CheckBoost)
        .op("fadeOffBlendBoost", &BoostController::fadeOffBlendBoost);
}

void BoostController::start() {
    bc = this;
    // The player's car, once the level has placed it.
    if (level::GameManager* gm = level::GameManager::instance.get())
        if (GameObject* car = gm->selectedVehicle.get())
            currentCar = car->get_component<CarController>();
}

void BoostController::on_enable() {
    button_hooks_ = DrivingButton::hooks().add({
        .press =
            [this](DrivingButton& b) {
                if (b.role() == "NoS") on_boost_pressed();
            },
        .release =
            [this](DrivingButton& b) {
                if (b.role() == "NoS") on_boost_released();
            },
    });
}

void BoostController::on_disable() {
    button_hooks_.reset();
}

void BoostController::update() {
    CheckBoost();
}

void BoostController::fixed_update() {
    // The key is read at every physics step; what it does happens at the first step that sees it
    // held or let go, so a press is neither missed in a frame without a step nor repeated in a
    // frame with several. Letting go ends the boost as letting go of the button does.
    const bool held = bindings().held(input(), Action::Boost);
    const bool was_held = x_held_;
    x_held_ = held;
    if (held && !was_held)
        turnboostEffectOnOff(true);
    else if (!held && was_held)
        ReleaseBoost();
}

void BoostController::on_boost_pressed() {
    level_car_body().set_drag(boost_drag);
    if (Rigidbody* korva = korva_car_body(engine())) korva->set_drag(boost_drag);
    turnboostEffectOnOff(true);
    show_trails(true);
}

void BoostController::on_boost_released() {
    ReleaseBoost();
    turnboostEffectOnOff(false);
    show_trails(false);
}

void BoostController::show_trails(bool on) {
    const std::vector<Ref<GameObject>>& trails = TriggerDetector::instance->trailRenderer;
    for (size_t i = 0; i < 2; ++i) {
        if (i >= trails.size())
            throw MissingReference("TriggerDetector.trailRenderer has no element " +
                                   std::to_string(i));
        trails[i]->set_active(on);
    }
}

float BoostController::fill(size_t i) const {
    if (i >= boostFillImage.size())
        throw MissingReference("boostFillImage has no element " + std::to_string(i));
    return boostFillImage[i]->fill_amount();
}

void BoostController::add_fill(float amount) {
    const float first = fill(0), second = fill(1); // both checked before either moves
    boostFillImage[0]->set_fill_amount(first + amount);
    boostFillImage[1]->set_fill_amount(second + amount);
}

void BoostController::show_flames(bool on) {
    // Called every frame while boost is off: the car's flame effects are looked for again only
    // when it is another car or objects or components came, went or moved since the last look.
    CarController& car = *currentCar;
    const uint64_t version = engine().structure_version();
    if (&car != flames_car_.get() || version != flames_version_) {
        flames_.clear();
        for (BoostParticleEffect* e :
             car.game_object().get_components_in_children<BoostParticleEffect>(true))
            flames_.emplace_back(e);
        flames_car_ = &car;
        flames_version_ = version;
    }
    for (const Ref<BoostParticleEffect>& e : flames_)
        if (BoostParticleEffect* p = e.get()) p->particles->set_active(on);
}

void BoostController::turnboostEffectOnOff(bool onOff) {
    boostEffectOnOff = onOff;
    if (onOff) {
        // A fade still running from the last boost would fade this one's sound away too.
        stop_sequence(std::string_view(fade_name));
        initialBoostSFX->Play();
        blentBoostSFX->Play();
        blentBoostSFX->volume = sustain_volume;
        mobileButtons->gasButton->pressed = true;
        if (CarController* car = currentCar.get()) {
            show_flames(true);
            car->throttleInput = 1;
        }
    } else {
        initialBoostSFX->Stop();
        start_sequence(fadeOffBlendBoost(), fade_name);
        speedWarpEffect->set_active(false);
        if (currentCar) show_flames(false);
    }
}

void BoostController::ReleaseBoost() {
    mobileButtons->gasButton->pressed = false;
    if (fill(0) < 1 && fill(1) < 1) add_fill(float(engine().clock().delta) / refill_time);
    turnboostEffectOnOff(false);
}

void BoostController::CheckBoost() {
    const float dt = float(engine().clock().delta);
    if (!boostEffectOnOff) {
        // While off the off actions run every frame, a new fade among them.
        if (fill(0) < 1 && fill(1) < 1) add_fill(dt / refill_time);
        turnboostEffectOnOff(false);
        return;
    }
    // An empty bar neither pushes nor switches boost off: a held button keeps its look.
    if (fill(0) <= 0 || fill(1) <= 0) return;
    add_fill(-dt / drain_time);
    if (fill(0) > bar_low && fill(1) > bar_low) {
        if (CarController* car = currentCar.get()) {
            Rigidbody& rb = body_of(*car);
            // The push is along this object's forward read in the car's own axes: with this
            // object unrotated, straight ahead of the car.
            if (glm::length(rb.velocity()) < speed_cap)
                rb.add_relative_force(transform().forward() * (push_per_second * dt),
                                      ForceMode::velocity_change);
        }
        speedWarpEffect->set_active(true);
        return;
    }
    turnboostEffectOnOff(false);
}

Sequence BoostController::fadeOffBlendBoost() {
    // Real time: the tail ends in slow motion and while paused too.
    while (blentBoostSFX->volume > faded) {
        co_await wait_realtime(fade_interval);
        blentBoostSFX->volume -= fade_step;
    }
    blentBoostSFX->Stop();
}

void BoostParticleEffect::declare(TypeBuilder<BoostParticleEffect>& t) {
    t.field("particles", &BoostParticleEffect::particles);
}

} // namespace sky::track
