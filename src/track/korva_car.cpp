#include "track/korva_car.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/rigidbody.h"

namespace sky::track {

Rigidbody* korva_car_body(const Engine& engine) {
    const TypeInfo* type = TypeRegistry::global().find("TriggerDetectorKorvaCars");
    if (!type) return nullptr;
    // A Korva car joins play when the plane activates it and leaves it when it is hidden, so
    // there is one at a time; should two overlap, the later one in the scene is taken.
    const std::vector<Component*> cars = engine.find_components(*type);
    for (auto it = cars.rbegin(); it != cars.rend(); ++it)
        if ((*it)->game_object().active_in_hierarchy())
            return (*it)->game_object().get_component<Rigidbody>();
    return nullptr;
}

} // namespace sky::track
