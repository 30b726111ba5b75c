#include "app/autopilot.h"

#include "app/driver.h"
#include "level/game_manager.h"
#include "level/respawn.h"
#include "level/skip_button_cut_scene.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_input.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/driving_button.h"
#include "platform/vehicle/driving_controls.h"
#include "spaceship/ship_controller.h"
#include "track/boost_controller.h"
#include "track/centre_line.h"
#include "track/trigger_detector.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <limits>

namespace sky::app {

namespace {

constexpr const char* role_names[] = {"Gas", "Brake", "NoS", "Left", "Right"};

// How the autopilot drives. A finger on the buttons cannot do better than the car allows: the
// steering lock of the car controller (halved at 20 m/s), its brakes, and the controls easing
// the steering at their own pace.
constexpr float braking = 4;            // m/s² it counts on when slowing for a point ahead
constexpr float brake_horizon = 160;    // metres ahead it looks for slow points
constexpr float speed_band = 3;         // km/h above the aim before it brakes
constexpr float boost_margin = 15;      // km/h below the aim before it boosts
constexpr float boost_reserve = 0.1f;   // the bar's fill it leaves alone
constexpr float steer_band = 0.04f;     // how close the steering must be to its aim
constexpr float lost_distance = 25;     // metres off the line that make it look along all of it
constexpr double stuck_seconds = 3;     // standing still or on its roof this long: respawn
constexpr double respawn_pause = 3;     // game seconds between two presses of the respawn button
constexpr uint64_t click_gap = 15;      // frames between two clicks of the same panel
constexpr double skip_delay = 1;        // seconds the skip button shows before it is pressed
constexpr double no_level_seconds = 30; // waiting this long outside a level: nothing to play

Vec3 flat(Vec3 v) {
    v.y = 0;
    return v;
}

// The segment (points i, i + 1) of `pts` nearest to `p`, from `from` over at most `window`
// segments (all when 0), and the fraction along it in `t`.
size_t nearest(const std::vector<Vec3>& pts, const Vec3& p, size_t from, size_t window, float& t) {
    t = 0;
    if (pts.size() < 2) return 0;
    const size_t last = pts.size() - 2;
    from = std::min(from, last);
    const size_t end = window == 0 ? last : std::min(last, from + window);
    size_t best = from;
    float best_d = std::numeric_limits<float>::infinity();
    for (size_t i = from; i <= end; ++i) {
        const Vec3 ab = pts[i + 1] - pts[i];
        const float len2 = glm::dot(ab, ab);
        const float u = len2 > 0 ? std::clamp(glm::dot(p - pts[i], ab) / len2, 0.0f, 1.0f) : 0.0f;
        const float d = glm::length(p - (pts[i] + ab * u));
        if (d < best_d) {
            best_d = d;
            best = i;
            t = u;
        }
    }
    return best;
}

// The point `ahead` metres along `pts` from segment `seg` at fraction `t` (the last point when
// the line ends first).
Vec3 along(const std::vector<Vec3>& pts, size_t seg, float t, float ahead) {
    Vec3 at = pts[seg] + (pts[seg + 1] - pts[seg]) * t;
    for (size_t i = seg + 1; i < pts.size(); ++i) {
        const float left = glm::length(pts[i] - at);
        if (ahead <= left) return at + (pts[i] - at) * (ahead / left);
        ahead -= left;
        at = pts[i];
    }
    return at;
}

// The line of a level: the CentreLine on the level object or under it.
track::CentreLine* line_of(GameObject& level) {
    if (auto* own = level.get_component<track::CentreLine>()) return own;
    auto lines = level.get_components_in_children<track::CentreLine>(true);
    return lines.empty() ? nullptr : lines.front();
}

// The driving button of a role in the scene: the controls' own, or an object of that name.
DrivingButton* find_button(Engine& e, const std::vector<Component*>& controls, const char* role) {
    for (Component* c : controls)
        if (auto* b = static_cast<DrivingControls*>(c)->button(role)) return b;
    for (GameObject* o : e.find_all_named(role))
        if (auto* b = o->get_component<DrivingButton>()) return b;
    return nullptr;
}

bool shown(const GameObject* o) {
    return o && o->active_in_hierarchy();
}

} // namespace

void Autopilot::declare(TypeBuilder<Autopilot>& t) {
    t.field("on", &Autopilot::on)
        .field("lastLevel", &Autopilot::lastLevel)
        .field("maxAttempts", &Autopilot::maxAttempts)
        .field("level", &Autopilot::level)
        .field("segment", &Autopilot::segment)
        .field("phase", &Autopilot::phase)
        .field("finished", &Autopilot::finished)
        .field("targetSpeed", &Autopilot::targetSpeed)
        .field("targetSteer", &Autopilot::targetSteer);
}

Autopilot* Autopilot::current() {
    Engine* e = Engine::current_or_null();
    if (!e) return nullptr;
    auto all = e->find_components(type_of<Autopilot>());
    return all.empty() ? nullptr : static_cast<Autopilot*>(all.front());
}

Autopilot& Autopilot::install(Engine& engine) {
    if (Autopilot* a = current()) return *a;
    GameObject& o = engine.create_object("Autopilot");
    engine.dont_destroy_on_load(o);
    return o.add_component<Autopilot>();
}

void Autopilot::set_on(bool value) {
    if (!value) release_all();
    on = value;
    if (!value) phase = "off";
}

void Autopilot::on_disable() {
    release_all();
}

std::vector<std::string> Autopilot::holding() const {
    std::vector<std::string> out;
    for (int r = 0; r < role_count; ++r)
        if (held_[r]) out.emplace_back(role_names[r]);
    return out;
}

nlohmann::json Autopilot::state() const {
    nlohmann::json recs = nlohmann::json::array();
    for (const LevelRecord& r : records_)
        recs.push_back({{"level", r.level},
                        {"time", r.time},
                        {"coins", r.coins},
                        {"points", r.points},
                        {"falls", r.falls},
                        {"respawns", r.respawns},
                        {"attempts", r.attempts},
                        {"completed", r.completed}});
    return {{"on", on},
            {"phase", phase},
            {"finished", finished},
            {"level", level},
            {"segment", segment},
            {"holding", holding()},
            {"targetSpeed", targetSpeed},
            {"targetSteer", targetSteer},
            {"records", recs}};
}

std::string Autopilot::table() const {
    std::string out = "| level | time (s) | coins | points | falls | respawns | completed |\n"
                      "|---:|---:|---:|---:|---:|---:|:---:|\n";
    for (const LevelRecord& r : records_)
        out += fmt::format("| {} | {:.2f} | {} | {} | {} | {} | {} |\n", r.level, r.time, r.coins,
                           r.points, r.falls, r.respawns, r.completed ? "yes" : "no");
    return out;
}

LevelRecord& Autopilot::record() {
    for (LevelRecord& r : records_)
        if (r.level == level) return r;
    LevelRecord& r = records_.emplace_back();
    r.level = level;
    return r;
}

bool Autopilot::click(GameObject& element) {
    const uint64_t frame = engine().clock().frame;
    if (frame < next_click_frame_) return false;
    next_click_frame_ = frame + click_gap;
    // Covered (an ad, the loading cover) or not clickable yet: the next try comes later.
    const Status s = ui::PointerInput::current().click(element);
    if (!s.ok()) log::debug("Autopilot: {}", s.error().message);
    return s.ok();
}

// The first active button under `panel` whose click calls `op`.
bool Autopilot::click_panel_button(GameObject* panel, const char* op) {
    if (!shown(panel)) return false;
    for (Button* b : panel->get_components_in_children<Button>(false)) {
        if (!b->active_and_enabled()) continue;
        for (const Binding& binding : b->onClick)
            if (binding.op == op) return click(b->game_object());
    }
    return false;
}

void Autopilot::hold(Role r, bool want) {
    DrivingButton* b = buttons_[r].get();
    if (!b) {
        held_[r] = false;
        return;
    }
    ui::PointerInput& input = ui::PointerInput::current();
    GameObject& o = b->game_object();
    if (want && !b->pressed) {
        // Pressed again after something let go of it under the finger (the boost lets go of
        // the gas when it ends).
        if (held_[r]) (void)input.release(o);
        held_[r] = b->active_and_enabled() && input.press(o).ok() && b->pressed;
    } else if (!want && held_[r]) {
        (void)input.release(o);
        held_[r] = false;
    } else {
        held_[r] = want && b->pressed;
    }
}

void Autopilot::release_all() {
    for (int r = 0; r < role_count; ++r)
        if (held_[r]) hold(Role(r), false);
    targetSteer = 0;
    let_go_of_stick();
}

void Autopilot::new_level(level::GameManager& gm) {
    // The buttons of the previous scene went with it, and the pointers on them.
    held_ = {};
    game_ = &gm;
    level = gm.lvlsIdx;
    segment = 0;
    located_ = false;
    recorded_ = false;
    skipped_ = false;
    intro_since_ = -1;
    stuck_since_ = -1;
    respawned_at_ = -1e9;
    Engine& e = engine();
    const std::vector<Component*>& controls = found(type_of<DrivingControls>());
    for (int r = 0; r < role_count; ++r)
        buttons_[r] = find_button(e, controls, role_names[r]);
    ships_.clear();
    for (Component* c : found(type_of<spaceship::ShipController>()))
        ships_.emplace_back(static_cast<spaceship::ShipController*>(c));
    line_ = nullptr;
    world_.clear();
    if (level >= 0 && size_t(level) < gm.levels.size())
        if (GameObject* lvl = gm.levels[size_t(level)].get()) line_ = line_of(*lvl);
    if (!line_) log::warn("Autopilot: level {} has no centre line to drive", level);
    LevelRecord& r = record();
    r.attempts += 1;
    // A new attempt is judged on its own finish.
    r.completed = false;
    const track::TriggerDetector* d = track::TriggerDetector::instance.get();
    lives_seen_ = d ? d->lives : 0;
}

const std::vector<Component*>& Autopilot::found(const TypeInfo& type) {
    const uint64_t version = engine().structure_version();
    auto it =
        std::find_if(found_.begin(), found_.end(), [&](const Found& f) { return f.type == &type; });
    if (it == found_.end()) it = found_.insert(found_.end(), Found{&type, 0, {}});
    if (it->structure != version) {
        it->all = engine().find_components(type);
        it->structure = version;
    } else {
        // Marked for destruction since the walk: the walk would leave them out now. They are
        // freed only at the end of a frame, which moves the version.
        std::erase_if(it->all,
                      [](Component* c) { return c->game_object().marked_for_destruction(); });
    }
    return it->all;
}

void Autopilot::watch_falls() {
    const track::TriggerDetector* d = track::TriggerDetector::instance.get();
    if (!d) return;
    if (d->lives < lives_seen_) {
        record().falls += lives_seen_ - d->lives;
        located_ = false; // back at a checkpoint
    }
    lives_seen_ = d->lives;
}

void Autopilot::late_update() {
    if (!on || finished) return;
    level::GameManager* gm = level::GameManager::instance.get();
    if (!gm || !gm->active_and_enabled()) {
        phase = "waiting";
        level = -1;
        // A scene without a level (the menu, a bare gameplay scene) has nothing for it to do.
        const double now = engine().clock().real_time;
        if (waiting_since_ < 0) waiting_since_ = now;
        if (now - waiting_since_ > no_level_seconds) {
            phase = "stopped";
            finished = true;
            log::warn("Autopilot: no level to play in scene '{}': stopping",
                      engine().active_scene().name());
        }
        return;
    }
    waiting_since_ = -1;
    if (gm != game_.get()) new_level(*gm);
    watch_falls();

    // The panels, in the order a player meets them.
    if (gm->levelComplete && !recorded_) {
        recorded_ = true;
        LevelRecord& r = record();
        r.completed = true;
        r.time = gm->timer;
        r.points = gm->levelCompletionPoints;
        const track::TriggerDetector* d = track::TriggerDetector::instance.get();
        r.coins = d ? d->coinsCollected : 0;
    }
    if (shown(gm->levelCompletePanel.get())) {
        release_all();
        phase = "completed";
        if (level >= lastLevel) {
            phase = "stopped";
            finished = true;
            log::info("Autopilot: level {} completed, the last one: stopping", level);
            return;
        }
        if (GameObject* next = gm->nextBtnLevelCompletionPanel.get(); shown(next))
            click(*next);
        else
            click_panel_button(gm->levelCompletePanel.get(), "NextLevel");
        return;
    }
    if (gm->levelComplete) {
        release_all();
        phase = "finish";
        return;
    }
    if (shown(gm->levelFailedPanel.get())) {
        release_all();
        phase = "failed";
        if (record().attempts >= maxAttempts) {
            phase = "stopped";
            finished = true;
            log::warn("Autopilot: level {} failed {} times: stopping", level, record().attempts);
            return;
        }
        click_panel_button(gm->levelFailedPanel.get(), "_RestartGameBtn");
        return;
    }
    if (shown(gm->objectivePanel.get())) {
        release_all();
        phase = "objective";
        click_panel_button(gm->objectivePanel.get(), "PlayBtnObjectivePanel");
        return;
    }
    if (shown(gm->pausePanel.get())) {
        release_all();
        phase = "paused";
        click_panel_button(gm->pausePanel.get(), "_ResumeGameBtn");
        return;
    }

    if (korva(*gm)) return;
    GameObject* vehicle = gm->selectedVehicle.get();
    CarController* car = vehicle ? vehicle->get_component<CarController>() : nullptr;
    if (!car || !car->active_and_enabled() || !car->canControl || gm->pause) {
        release_all();
        phase = "intro";
        // The skip button, once a level, when it has shown for a moment as a player sees it.
        const double now = engine().clock().real_time;
        if (intro_since_ < 0) intro_since_ = now;
        if (level::SkipButtonCutScene* skip = level::SkipButtonCutScene::instance.get();
            !skipped_ && skip && skip->active_and_enabled() && now - intro_since_ > skip_delay)
            skipped_ = click_panel_button(&skip->game_object(), "SkipCutScene");
        return;
    }
    phase = "driving";
    drive(*gm, *car);
}

void Autopilot::steer_towards(CarController& car, float target) {
    targetSteer = target;
    // The controls ease the steering towards what is held and back to straight when nothing
    // is: holding a side until the wheels are there, then letting go, keeps them near the aim.
    const float now = car.steerInput;
    hold(right, now < target - steer_band);
    hold(left, now > target + steer_band);
}

void Autopilot::drive(level::GameManager& gm, CarController& car) {
    (void)gm;
    track::CentreLine* line = line_.get();
    if (line && world_.size() != line->points.size()) {
        world_.clear();
        for (size_t i = 0; i < line->points.size(); ++i)
            world_.push_back(line->world_point(i));
    }
    const std::vector<Vec3>& pts = world_;
    if (!line || pts.size() < 2) {
        release_all();
        phase = "no line";
        return;
    }
    const Transform& tf = car.transform();
    const Vec3 pos = tf.position();
    const Quat rot = tf.rotation();
    const Vec3 fwd = rot * math::forward;
    const Vec3 side = rot * math::right;
    const Vec3 up = rot * math::up;
    const Rigidbody* body = car.body();
    const Vec3 vel = body ? body->velocity() : Vec3(0);
    const float forward_mps = glm::dot(vel, fwd);
    const float kmh = forward_mps * 3.6f;
    const double now = engine().clock().game_time;

    // Where on the line the car is: near where it was, or anywhere after a jump of the car.
    float t = 0;
    size_t seg = segment < 0 ? 0 : size_t(segment);
    if (located_) {
        const size_t from = seg > 2 ? seg - 2 : 0;
        seg = nearest(pts, pos, from, 8, t);
        if (glm::length(pos - (pts[seg] + (pts[seg + 1] - pts[seg]) * t)) > lost_distance)
            located_ = false;
    }
    if (!located_) {
        seg = nearest(pts, pos, 0, 0, t);
        located_ = true;
    }
    segment = int(seg);

    // In the air nothing a finger does helps: everything let go.
    if (car.airborne()) {
        release_all();
        phase = "airborne";
        stuck_since_ = -1;
        return;
    }

    // Stuck against something or on its roof: the respawn button, when it is offered.
    const bool upside_down = up.y < 0.3f;
    const bool standing = std::abs(kmh) < 3;
    if (upside_down || standing) {
        if (stuck_since_ < 0) stuck_since_ = now;
    } else {
        stuck_since_ = -1;
    }
    if (stuck_since_ >= 0 && now - stuck_since_ > stuck_seconds &&
        now - respawned_at_ > respawn_pause) {
        if (level::Respawn* respawn = level::Respawn::instance.get();
            respawn && shown(&respawn->game_object()) &&
            click_panel_button(&respawn->game_object(), "RespawnBtn")) {
            record().respawns += 1;
            respawned_at_ = now;
            stuck_since_ = -1;
            located_ = false;
            release_all();
            phase = "respawn";
            return;
        }
    }

    // Speed: the slowest that any point ahead asks for, counting on braking to reach it.
    const float v = std::max(0.0f, forward_mps);
    float aim = car.topSpeed;
    {
        float dist = -glm::length(pts[seg + 1] - pts[seg]) * t;
        for (size_t i = seg; i < pts.size() && dist < brake_horizon; ++i) {
            if (i > seg) dist += glm::length(pts[i] - pts[i - 1]);
            const float limit = line->speed_at(i);
            if (!std::isfinite(limit)) continue;
            const float reach =
                std::sqrt(std::pow(limit / 3.6f, 2.0f) + 2 * braking * std::max(0.0f, dist)) * 3.6f;
            aim = std::min(aim, i == seg ? std::max(limit, line->speed_at(seg + 1)) : reach);
        }
    }
    targetSpeed = aim;

    // Past the line's end there is nothing to follow: straight on, and stop.
    if (seg + 2 >= pts.size() && t >= 1) {
        targetSpeed = aim = 0;
        steer_towards(car, 0);
        hold(gas, false);
        hold(nos, false);
        hold(brake, kmh > 5);
        return;
    }

    // Steering: towards a point ahead on the line, further ahead the faster it goes.
    const float look = std::clamp(6 + 0.7f * v, 8.0f, 45.0f);
    const Vec3 to = flat(along(pts, seg, t, look) - pos);
    const float lx = glm::dot(to, flat(side)), lz = glm::dot(to, flat(fwd));
    const float alpha = std::atan2(lx, lz);
    float wheelbase = 2.7f;
    if (car.wheelPositions.size() == CarController::wheel_count)
        wheelbase = std::max(1.0f, car.wheelPositions[0].z - car.wheelPositions[3].z);
    const float dist = std::max(1.0f, glm::length(to));
    const float wheel_angle = std::atan(2 * wheelbase * std::sin(alpha) / dist);
    const float lock =
        glm::radians(std::clamp(car.handling, 1.0f, 60.0f)) / (1 + std::abs(forward_mps) / 20);
    float steer = std::clamp(wheel_angle / lock, -1.0f, 1.0f);
    if (lz < 0) steer = lx >= 0 ? 1.0f : -1.0f; // the line is behind: turn round
    steer_towards(car, steer);

    // Pedals: gas below the aim, brake well above it (never into reverse).
    const bool too_fast = kmh > aim + speed_band && kmh > 5;
    const bool slow = kmh < aim;
    hold(brake, too_fast);
    hold(gas, slow && !too_fast);
    bool charge = false;
    if (track::BoostController* bc = track::BoostController::bc.get())
        if (!bc->boostFillImage.empty())
            if (const ui::Image* bar = bc->boostFillImage.front().get())
                charge = bar->fill_amount() > boost_reserve;
    hold(nos, charge && line->boost_at(seg) && kmh < aim - boost_margin && std::abs(steer) < 0.5f);
}

// {"cmd":"autopilot"} answers the state; "on": true installs and starts it, false stops it.
void add_autopilot_commands(Driver& driver) {
    driver.add_command(
        "autopilot",
        "the autopilot's state (level, segment, what it holds, its records); \"on\" switches it",
        [](const nlohmann::json& cmd) {
            Autopilot* a = Autopilot::current();
            if (cmd.contains("on")) {
                const bool on = Driver::bool_arg(cmd, "on", true);
                if (!a && on) a = &Autopilot::install(Engine::current());
                if (a) a->set_on(on);
            }
            if (!a) return nlohmann::json{{"on", false}, {"phase", "off"}};
            return a->state();
        });
}

} // namespace sky::app
