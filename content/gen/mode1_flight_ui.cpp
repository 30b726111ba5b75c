// The flight controls of the gameplay scene: the plane's stick at the bottom left with its two
// tuning sliders at the top right, the plane mode's hint, and the spaceship's stick and boost
// button. They keep above the ad banner's strip like the driving buttons.

#include "gen/mode1_flight_ui.h"

#include "gen/flight/flight.h"
#include "gen/levels/ship_section.h"
#include "gen/main_menu_ui.h"
#include "gen/mode1.h"

namespace sky::content::mode1 {

namespace {

const Json face = {{"sprite", "circle"}, {"color", {1, 1, 1, 0.35}}};
const Json shade = {{"color", {0, 0, 0, 0.55}}, {"raycastTarget", false}};

ObjectBuilder stick(const std::string& name, bool keys) {
    ObjectBuilder s = menu::rect(name, 0, 0, 40, menu::banner_space, 260, 260);
    s.component("Image", face).component("Joystick", {{"deadZone", 0.05}});
    // The plane turns away from the side its stick is pushed to; the arrow keys turn it the way
    // they point.
    if (keys) s.component("JoystickKeys", {{"invertX", true}});
    return s;
}

ObjectBuilder caption(const std::string& name, float y, const Label& text) {
    ObjectBuilder c = menu::rect(name, 0, 1, 10, y, 80, 40);
    menu::with_text(c, text, 20);
    return c;
}

} // namespace

ObjectBuilder flight_ui_root() {
    using menu::rect;
    ObjectBuilder tuning = rect("Tuning", 1, 1, -24, -224, 300, 120);
    tuning.component("Image", shade)
        .child(caption("PitchName", -8, "flight.pitch"))
        .child(rect("PitchSlider", 0, 1, 90, -14, 140, 28)
                   .component("Slider", {{"minValue", 0}, {"maxValue", 50}}))
        .child(rect("PitchValue", 0, 1, 240, -8, 60, 40)
                   .child(ObjectBuilder("Label").component(
                       "Text", {{"text", ""}, {"fontSize", 20}, {"color", {1, 1, 1, 1}}})))
        .child(caption("RollName", -64, "flight.turn"))
        .child(rect("RollSlider", 0, 1, 90, -70, 140, 28)
                   .component("Slider", {{"minValue", 0}, {"maxValue", 5}}))
        .child(rect("RollValue", 0, 1, 240, -64, 60, 40)
                   .child(ObjectBuilder("Label").component(
                       "Text", {{"text", ""}, {"fontSize", 20}, {"color", {1, 1, 1, 1}}})));
    ObjectBuilder plane_controls = menu::fill("PlaneControls");
    plane_controls.inactive().child(stick("PlaneStick", true)).child(tuning);

    ObjectBuilder hint = rect("Hint", 0.5f, 0, 0, menu::banner_space + 10, 900, 40);
    menu::with_text(hint, "flight.gates_hint", 24);
    ObjectBuilder plane_canvas = menu::fill("PlaneCanvas");
    plane_canvas.inactive().child(hint);

    ObjectBuilder boost = rect("Boost", 1, 0, -40, menu::banner_space, 170, 170);
    boost.component("Image", face)
        .component("Button", {{"onClick",
                               {{{"target", levels::ship_path().str()},
                                 {"component", "ShipController"},
                                 {"op", "OnClickBoost"}}}}});
    menu::with_text(boost, "flight.boost", 40);
    ObjectBuilder ship_controls = menu::fill("ShipControls");
    ship_controls.inactive()
        .child(stick("Pitch", false))
        .child(boost)
        .child(rect("Rotate", 1, 0, -240, menu::banner_space, 200, 30)
                   .inactive()
                   .component("Slider", {{"minValue", -1}, {"maxValue", 1}}));

    return ObjectBuilder("FlightUI")
        .component("Canvas")
        .child(plane_canvas)
        .child(plane_controls)
        .child(ship_controls);
}

void add_flight(SceneBuilder& scene) {
    scene.object(flight_ui_root());
    // Left where the plane or an asteroid blew up.
    scene.templ(flight::explosion_template("PlaneExplosion"));
}

} // namespace sky::content::mode1
