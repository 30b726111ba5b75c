// A Korva car: a garage car that the plane spawns at its landing, with the Korva trigger
// component that knows the ground and the plane's launch pad.

#include "gen/cars/cars.h"
#include "gen/flight/flight.h"
#include "gen/flight/looks.h"

namespace sky::content::flight {

ObjectBuilder korva_car(int index, const std::string& name, const Path& at, Place place,
                        const KorvaRefs& refs) {
    ObjectBuilder car = cars::gameplay_car(index, name, at);
    placed(car, place);
    car.inactive()
        .component("TriggerDetectorKorvaCars",
                   {{"planeComponents", ref(refs.planeComponents)},
                    {"planeComponentsSpawnPoint", ref(refs.launchPoint)},
                    {"AIPlane1", ref(refs.escort1)},
                    {"AIPlane2", ref(refs.escort2)}})
        // Its own chase view, under the plane's: it takes over once the plane set piece is put
        // away, and the next launch hands the picture back to the plane.
        .child(ObjectBuilder("CarCam").component("VirtualCamera", {{"priority", 15},
                                                                   {"follow", ref(at)},
                                                                   {"lookAt", ref(at)},
                                                                   {"followOffset", {0, 3.2, -8.5}},
                                                                   {"lookAtOffset", {0, 1, 0}},
                                                                   {"followSpace", "yaw"}}));
    return car;
}

} // namespace sky::content::flight
