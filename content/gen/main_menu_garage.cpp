// The garage: its panel over the showroom, and the showroom itself, where the shown car stands on
// a slowly turning stand under a key light and a rim light. Every car model stands on the same
// spot of the turntable, authored inactive; the controller keeps the shown one active.

#include "gen/cars/cars.h"
#include "gen/garage_cars.h"
#include "gen/main_menu.h"

#include <cmath>
#include <string>

namespace sky::content::menu {

namespace {

// The cars stand with their wheels on the turntable's top.
constexpr float car_lift = 0.06f + cars::ride_height;

// One stat row: its name, its number, and its bar over the stat's whole scale.
ObjectBuilder stat_row(const std::string& name, const std::string& title, float max, float y) {
    // The row is 44 high: name and number share the top 26, and the bar takes 14 starting 2 above
    // the bottom edge. `max` is the stat's value at a full bar, so with 300 a value of 150 fills
    // half. The bar is for display only, with no handle and no interaction. Number and bar both
    // start at 0 and nothing here ties one to the other, so a change of stat has to set both.
    ObjectBuilder row = rect(name, 0, 1, 22, y, 376, 44);
    row.child(text_box("Name", 0, 1, 0, 0, 260, 26, title, type::small, color::muted, "left"))
        .child(rect("Value", 1, 1, 0, 0, 110, 26)
                   .component("Text", {{"text", "0"},
                                       {"fontSize", type::body},
                                       {"color", color::text},
                                       {"alignment", "right"}}))
        .child(rect("Bar", 0, 0, 0, 2, 376, 14)
                   .component("Slider", {{"minValue", 0},
                                         {"maxValue", max},
                                         {"value", 0},
                                         {"interactable", false},
                                         {"showHandle", false},
                                         {"backgroundColor", color::track},
                                         {"fillColor", color::primary}}));
    return row;
}

// Builds car `i` of the showroom. The one index picks the row of `garage_cars`, the body, the
// wheels and the object's name, so the table's order must agree with the order the `cars`
// functions use. `i` must be below `garage_cars.size()`, as the access has no check.
ObjectBuilder car_model(size_t i) {
    const GarageCar& c = garage_cars[i];
    ObjectBuilder car("Car" + std::to_string(i));
    // Nose towards the camera, a little turned; the turntable does the rest.
    car.inactive()
        .position(0, car_lift, 0)
        .rotation(0, 215, 0)
        .child(cars::car_body(static_cast<int>(i)));
    // The stats sit on the same object as the model, so a car found through its path gives its
    // price and figures as well as its looks.
    car.component("CarStats", {{"vehicleName", c.name},
                               {"vechicleClass", c.carClass},
                               {"topSpeed", c.topSpeed},
                               {"handling", c.handling},
                               {"accleration", c.accleration},
                               {"nitro", c.nitro},
                               {"carPrice", c.price}});
    // Body and wheels are all children of the car object, so switching that one object on or off
    // shows or hides the whole car.
    for (int w = 0; w < 4; ++w)
        car.child(cars::car_wheel(static_cast<int>(i), w));
    return car;
}

// One looping state that turns its object once round the y axis in `seconds`. Each key is a time
// followed by three angles. The last key is 360 rather than 0: both are the same pose, so the loop
// restarts without a jump, while 0 would leave nothing to turn through. With 30 seconds the stand
// averages 12 degrees a second.
Json spin(float seconds) {
    return Json::array({{{"name", "Spin"},
                         {"loop", true},
                         {"length", seconds},
                         {"curves",
                          {{{"path", ""},
                            {"property", "localRotation"},
                            {"keys", {{0, 0, 0, 0}, {seconds, 0, 360, 0}}}}}}}});
}

} // namespace

// The paths are put together from names, without looking at the scene: index 2 gives
// Showroom/Stand/Turntable/Cars/Car2. The names must therefore match those given in `car_model`
// and `add_showroom`, and a rename in one place needs the same rename here. Position in the result
// is the car's index in `garage_cars`.
std::vector<Path> garage_car_paths() {
    std::vector<Path> out;
    for (size_t i = 0; i < garage_cars.size(); ++i)
        out.push_back(turntable / "Cars" / ("Car" + std::to_string(i)));
    return out;
}

// Adds three root objects: the environment, the sun and the showroom. The showroom is put together
// from the inside out, cars into turntable, turntable into stand, stand into room, so each part is
// complete when it is handed to its parent. The names Showroom, Stand and Turntable make up the
// `turntable` path in the header and must stay in step with it.
void add_showroom(SceneBuilder& scene) {
    scene.object(ObjectBuilder("Environment")
                     .component("Environment", {{"skybox", "Skybox_mat2"},
                                                {"fog", true},
                                                {"fogColor", "#2a2440"},
                                                {"fogDensity", 0.035},
                                                {"ambient", "#3a4460"}}));
    // The one light here that asks for shadows; the showroom's two point lights leave that setting
    // out.
    scene.object(ObjectBuilder("Sun")
                     .rotation(55, -30, 0)
                     .component("Light", {{"shadows", true}, {"intensity", 0.75}}));

    // The parts are stacked by height. The base reaches from 0 to 0.24, and the turntable, 0.12
    // thick and centred at 0.3, from 0.24 to 0.36. Its top is thus 0.06 above its own centre,
    // which is the 0.06 in `car_lift`; a change of thickness must change that too. The stripes,
    // 0.01 thick at 0.065, lie directly on this top.
    ObjectBuilder turning("Turntable");
    turning.position(0, 0.3f, 0)
        .component("MeshRenderer", {{"mesh", "cylinder"},
                                    {"size", {5.2, 0.12, 5.2}},
                                    {"params", {48, 0, 0, 0}},
                                    {"material", {{"base", "Default"}, {"color", "#59627a"}}}})
        .component("Animator", {{"states", spin(30)}})
        .child(ObjectBuilder("CarSpot").position(0, car_lift, 0));
    // Stripes on the turntable, so that it is seen to turn even while the car is hidden.
    for (int i = 0; i < 4; ++i)
        turning.child(
            ObjectBuilder("Stripe" + std::to_string(i))
                .position(0, 0.065f, 0)
                .rotation(0, 45.f * float(i), 0)
                .component("MeshRenderer",
                           {{"mesh", "box"}, {"size", {0.12, 0.01, 5.0}}, {"material", "Lamp"}}));
    // This parent keeps position and rotation at their defaults, so the cars' `car_lift` counts
    // from the turntable's centre, as `CarSpot`'s does. Being under the turntable, they turn with
    // it.
    ObjectBuilder cars("Cars");
    for (size_t i = 0; i < garage_cars.size(); ++i)
        cars.child(car_model(i));
    turning.child(cars);

    // Only the turntable carries the animator, so base and glow stay still. The glow disc is 5.6
    // wide between a 6 wide base and a 5.2 wide turntable, which leaves a lit ring 0.2 wide
    // showing around the turntable.
    ObjectBuilder stand("Stand");
    stand.position(0, 0, 0)
        .child(ObjectBuilder("Base")
                   .position(0, 0.12f, 0)
                   .component("MeshRenderer",
                              {{"mesh", "cylinder"},
                               {"size", {6, 0.24, 6}},
                               {"params", {48, 0, 0, 0}},
                               {"material", {{"base", "Default"}, {"color", "#1d2232"}}}}))
        .child(ObjectBuilder("Glow")
                   .position(0, 0.245f, 0)
                   .component("MeshRenderer",
                              {{"mesh", "cylinder"},
                               {"size", {5.6, 0.02, 5.6}},
                               {"params", {48, 0, 0, 0}},
                               {"material", {{"base", "Lamp"}, {"color", "#ff8a1f"}}}}))
        .child(turning);

    ObjectBuilder room("Showroom");
    room.child(ObjectBuilder("Floor").component(
                   "MeshRenderer",
                   {{"mesh", "quad"},
                    {"size", {80, 1, 80}},
                    {"material", {{"base", "Ground"}, {"color", "#262c3d"}, {"texture", "grid"}}}}))
        .child(stand)
        // A key light warm from the front right, a cool rim light from behind on the left.
        .child(
            ObjectBuilder("KeyLight")
                .position(3.5f, 4.5f, -3.5f)
                .component(
                    "Light",
                    {{"type", "point"}, {"color", "#ffe2c0"}, {"intensity", 2.2}, {"range", 16}}))
        .child(
            ObjectBuilder("RimLight")
                .position(-4, 3, 4)
                .component(
                    "Light",
                    {{"type", "point"}, {"color", "#7fa8ff"}, {"intensity", 1.8}, {"range", 14}}));
    // Light columns round the back of the stand.
    for (int i = 0; i < 6; ++i) {
        // The angles run from 27 to 153 degrees in steps of 25.2, evenly about 90, so the arc is
        // the same on both sides. That puts x between about -8 and 8 and z between about 8.3 and
        // 10.9, well behind the stand's radius of 3. Another column count needs a new step to keep
        // the symmetry.
        const float a = 3.14159265f * (0.15f + 0.14f * float(i));
        room.child(
            ObjectBuilder("Column" + std::to_string(i))
                .position(9 * std::cos(a), 2.5f, 6 + 5 * std::sin(a))
                .component(
                    "MeshRenderer",
                    {{"mesh", "box"},
                     {"size", {0.25, 5, 0.25}},
                     {"material", {{"base", "Lamp"}, {"color", i % 2 ? "#ff8a1f" : "#7fa8ff"}}}}));
    }
    scene.object(room);
}

// Lays out the panel with starting values only: the texts read 0, the bars are empty, and the
// arrows, Buy and TryNow are inactive, leaving Play as the one button of the lower bar that starts
// active.
ObjectBuilder garage_panel() {
    ObjectBuilder panel = fill("GaragePanel");
    panel.inactive();

    // The 0 is this panel's `_BackBtn` route; the level lists pass 6, 7 and 8 to the same
    // operation.
    ObjectBuilder top = top_bar("garage.title", "garage.subtitle", on_manager("_BackBtn", 0));
    panel.child(top);

    // The offset from the bottom clears the banner and the lower bar by 14, and the price tag uses
    // the same sum so that both cards stand on one line. Inside, the rows step by 46 for a height
    // of 44; the last ends 230 down in a card of 238, so a fifth row needs a taller card.
    ObjectBuilder stats = rect("Stats", 0, 0, 24, banner_space + footer_height + 14, 420, 238);
    paint(stats, color::card)
        .child(text_box("Heading", 0, 1, 22, -14, 376, 34, "garage.performance", type::body,
                        color::text, "left"))
        .child(stat_row("TopSpeed", "garage.top_speed", 300, -48))
        .child(stat_row("Handling", "garage.handling", 40, -94))
        .child(stat_row("Acceleration", "garage.acceleration", 100, -140))
        .child(stat_row("Nitro", "garage.nitro", 30, -186));
    panel.child(stats);

    panel
        .child(button("PreviousCar", 0.5f, 0.5f, -330, 150, 84, 110, "<", color::secondary,
                      on_manager("_PreviousBtnGaragePanel"), type::logo)
                   .inactive())
        .child(button("NextCar", 0.5f, 0.5f, 330, 150, 84, 110, ">", color::secondary,
                      on_manager("_NextBtnGaragePanel"), type::logo)
                   .inactive());

    ObjectBuilder price = rect("PriceTag", 1, 0, -24, banner_space + footer_height + 14, 250, 60);
    paint(price, color::card)
        .child(coin_icon("Coin", 0, 0.5f, 16, 0, 34))
        .child(rect("Price", 0, 0.5f, 60, 0, 176, 50)
                   .component("Text", {{"text", "0"},
                                       {"fontSize", type::heading},
                                       {"color", color::gold},
                                       {"alignment", "left"}}));
    panel.child(price);

    // Buy and Play share one place and size, so only one of them should be active at a time.
    // TryNow ends 284 from the right edge, 20 clear of their left edge at 264, and can be shown
    // beside either.
    ObjectBuilder bottom = bottom_strip("BottomBar");
    paint(bottom, color::bar)
        .child(coin_icon("Coin", 0, 0.5f, 28, 0, 40))
        .child(rect("Balance", 0, 0.5f, 80, 0, 220, 44)
                   .component("Text", {{"text", "0"},
                                       {"fontSize", type::heading},
                                       {"color", color::gold},
                                       {"alignment", "left"}}))
        .child(
            text_box("Hint", 0.5f, 0.5f, -60, 0, 360, 30, "garage.hint", type::small, color::muted))
        .child(button("TryNow", 1, 0, -284, 8, 250, 64, "garage.try", color::ad,
                      on_manager("TryNowButton"), type::body)
                   .inactive())
        .child(button("Buy", 1, 0, -24, 8, 240, 64, "garage.buy", color::good, on_manager("BuyCar"))
                   .inactive())
        .child(button("Play", 1, 0, -24, 8, 240, 64, "garage.play", color::primary,
                      on_manager("_ModeSelectionBtn")));
    panel.child(bottom);
    return panel;
}

// A dimmed layer over the whole canvas with the card in its middle. It starts inactive, and its
// only button calls `_OkBtnNotEnoughCoinsPanel`.
ObjectBuilder not_enough_coins_panel() {
    ObjectBuilder panel = fill("NotEnoughCoinsPanel");
    paint(panel, color::dim).inactive();
    // The 320 of height is nearly used up: the body text ends 220 down and the button begins at
    // 230, so longer text needs a taller card.
    ObjectBuilder card = rect("Card", 0.5f, 0.5f, 0, 0, 620, 320);
    paint(card, color::card)
        .child(coin_icon("Coin", 0.5f, 1, 0, -28, 64))
        .child(text_box("Title", 0.5f, 1, 0, -104, 560, 50, "garage.no_coins.title", type::heading))
        .child(text_box("Body", 0.5f, 1, 0, -160, 560, 60, "garage.no_coins.body", type::body,
                        color::muted))
        .child(button("Ok", 0.5f, 0, 0, 26, 220, 64, "garage.no_coins.ok", color::primary,
                      on_manager("_OkBtnNotEnoughCoinsPanel")));
    return panel.child(card);
}

} // namespace sky::content::menu
