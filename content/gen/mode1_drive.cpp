// The driving canvas of the gameplay scene: steering at the bottom left, gas and brake at the
// bottom right with the boost button over them, a ring round the boost button that shows the
// boost bar again, and the speed-warp streaks of a boost under everything. The buttons keep above
// the ad banner's strip along the bottom. The level controller shows "Controls" only while the
// player can drive; the plane set piece hides the whole canvas.

#include "gen/main_menu_ui.h"
#include "gen/mode1.h"

namespace sky::content::mode1 {

ObjectBuilder driving_canvas() {
    using namespace menu;
    const float y = banner_space;
    const Json face = {{"sprite", "circle"}, {"color", {1, 1, 1, 0.35}}};
    // Round the boost button, under it; it drains with the bar at the top.
    ObjectBuilder ring = rect("BoostRing", 1, 0, -28, y + 146, 136, 136);
    ring.component("Image", {{"sprite", "circle"},
                             {"color", palette::sky},
                             {"fillMethod", "radial"},
                             {"fillAmount", 1},
                             {"raycastTarget", false}});
    ObjectBuilder controls = fill("Controls");
    controls.inactive().component("DrivingControls").child(ring);
    struct Role {
        const char* name;
        float ax, x, y, size;
        const char* text;
        float font;
    };
    for (const Role r :
         {Role{"Left", 0, 28, y, 136, "<", 72}, Role{"Right", 0, 184, y, 136, ">", 72},
          Role{"Brake", 1, -184, y, 136, "track.brake", 26},
          Role{"Gas", 1, -28, y, 136, "track.gas", 32},
          Role{"NoS", 1, -40, y + 158, 112, "track.nos", 28}}) {
        ObjectBuilder b = rect(r.name, r.ax, 0, r.x, r.y, r.size, r.size);
        b.component("Image", face).component("DrivingButton");
        with_text(b, r.text, r.font);
        controls.child(b);
    }
    ObjectBuilder warp = fill("SpeedWarp");
    warp.inactive().component(
        "Image",
        {{"sprite", "stripes"}, {"color", {0.75, 0.9, 1, 0.09}}, {"raycastTarget", false}});
    return ObjectBuilder("DrivingCanvas").component("Canvas").child(warp).child(controls);
}

} // namespace sky::content::mode1
