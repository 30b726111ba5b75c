// The fixture menu driven from outside through the headless driver: the controller's fields and
// operations by their names, an operation with an object argument, and the labels it writes.

#include "app/driver_fixture.h"
#include "frontend/menu_scene.h"

#include <fstream>

namespace sky::test {
namespace {

class DrivenMenu : public DriverFixture {
protected:
    // Both files have to exist before boot, which is handed the path of menu.json.
    void SetUp() override {
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "MainMenu.json") << content::SceneBuilder("MainMenu").text();
        std::ofstream(dir / "menu.json") << menu_scene().dump();
        boot(driving((dir / "menu.json").string()));
    }
    Json field(const std::string& name) {
        return ok(R"({"cmd":"field","component":"MainMenuManager","field":")" + name +
                  R"("})")["value"];
    }
    // The argument is pasted in as raw JSON: an object path brings its own quotes, while 12 goes
    // as a number. Left empty, the "arg" key is omitted altogether.
    void call(const std::string& op, const std::string& arg = "") {
        ok(R"({"cmd":"call","component":"MainMenuManager","op":")" + op + "\"" +
           (arg.empty() ? "" : ",\"arg\":" + arg) + "}");
    }
    bool shown(const std::string& path) {
        return ok(R"({"cmd":"object","path":")" + path + R"("})")["active"].get<bool>();
    }
};

TEST_F(DrivenMenu, TheControllersNamesAreReachableFromOutside) {
    // The commands below need a driver, so the test ends here when boot left none.
    if (!driver) return;
    ok(R"({"cmd":"step","frames":2})");
    EXPECT_EQ(field("currentVehicleIndex"), 0);
    EXPECT_EQ(field("selectedVehicle"), "Garage/Cars/Car0");
    ok(R"({"cmd":"set","component":"MainMenuManager","field":"lerpDuration","value":2})");
    EXPECT_EQ(field("lerpDuration"), 2);

    call("_PlayBtn");
    call("_NextBtnGaragePanel");
    EXPECT_EQ(field("currentVehicleIndex"), 1);
    // The easing starts from car 0: its top speed of 150 over the highest, 300, is 0.5.
    EXPECT_NEAR(field("S_PV").get<double>(), 0.5, 1e-6);
    EXPECT_EQ(ok(R"({"cmd":"text","path":"UI/TopSpeedText"})")["text"], "240");
    EXPECT_EQ(ok(R"({"cmd":"pref","key":"SelectedVehicle"})")["value"], 1);

    call("_LockedMode", R"("UI/Message1")");
    EXPECT_TRUE(shown("UI/Message1"));
    EXPECT_EQ(field("msgBox"), "UI/Message1");
    // The message takes itself down within these 2.1 s of stepped time.
    ok(R"({"cmd":"step","seconds":2.1})");
    EXPECT_FALSE(shown("UI/Message1"));

    call("_BackBtn", "12"); // an unknown route: only the click
    EXPECT_TRUE(shown("UI/GaragePanel"));
    // _BackBtn takes a route number, so a call without one has to come back as an error instead of
    // running with a default.
    EXPECT_NE(error(R"({"cmd":"call","component":"MainMenuManager","op":"_BackBtn"})"), "");
}

} // namespace
} // namespace sky::test
