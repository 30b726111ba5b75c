/*
 * Refreshes the flight test's texts and victory banner on every update by polling the plane
 * detector, the ship and the trigger detector. Any widget or source may be absent: a missing
 * widget is skipped, and a missing source blanks its text or hides the banner.
 */
#include "app/flight_test_hud.h"

#include "platform/core/reflect.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/strings.h"
#include "platform/ui/text.h"
#include "spaceship/ship_controller.h"
#include "track/trigger_detector.h"
#include "track/trigger_detector_plane.h"

#include <cmath>
#include <fmt/format.h>

namespace sky::app {

namespace {
// Used to work out the lives lost: with 2 left, the text gets 2 and 1.
constexpr int plane_lives = 3; ///< the lives a plane starts with
}

void FlightTestHud::declare(TypeBuilder<FlightTestHud>& t) {
    using T = FlightTestHud;
    t.field("livesText", &T::livesText)
        .field("shipText", &T::shipText)
        .field("carsText", &T::carsText)
        .field("victoryBanner", &T::victoryBanner)
        .field("ship", &T::ship);
}

void FlightTestHud::update() {
    const track::TriggerDetectorPlane* plane = track::TriggerDetectorPlane::instance.get();
    if (Text* t = livesText.get())
        t->text =
            plane ? strings::format("flight.lives", plane->lives, plane_lives - plane->lives) : "";
    if (Text* t = carsText.get()) t->text = plane ? strings::format("flight.cars", plane->i) : "";
    if (Text* t = shipText.get()) {
        const spaceship::ShipController* s = ship.get();
        // The body pointer is tested too, since the speed below is read through it.
        if (!s || !s->active_and_enabled() || !s->rb) {
            t->text = "";
        } else {
            const float v = glm::length(s->rb->velocity());
            // Rounding NaN or infinity to a long has no defined result, so such a speed shows as
            // 0.
            t->text = strings::format(s->boosting ? "flight.ship_boost" : "flight.ship",
                                      std::isfinite(v) ? std::lround(v) : 0L);
        }
    }
    if (GameObject* banner = victoryBanner.get()) {
        const track::TriggerDetector* d = track::TriggerDetector::instance.get();
        const bool won = d && d->victoryTrigger;
        // Switches the banner only when its state differs, not on every update.
        if (banner->active_self() != won) banner->set_active(won);
    }
}

void register_flight_test_types() {
    type_of<FlightTestHud>();
}

} // namespace sky::app
