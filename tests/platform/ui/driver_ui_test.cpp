// The driver's click, press, release and text on a scene with a canvas.

#include "app/driver_fixture.h"
#include "platform/ui/pointer_input.h"
#include "platform/ui/text.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace sky;
using namespace sky::app;

namespace {

// Sends JSON commands to a booted game and checks both the replies and their effect on the scene.
// Each test starts from the HUD scene, and some steps change the scene directly through the engine
// to set up a case. A sequence's `finished` field, read back through the driver, shows whether a
// button's click took effect. Pointers are cancelled before the base fixture tears down, so no
// press is carried into the next test.
class DriverUiTest : public test::DriverFixture {
protected:
    void SetUp() override { boot(driving(std::string(SKYWAY_TEST_FIXTURES) + "/ui/hud.json")); }
    void TearDown() override {
        ui::PointerInput::current().cancel_all();
        DriverFixture::TearDown();
    }
    bool played() {
        return ask(R"({"cmd":"field","path":"Game","component":"ScriptedSequence","field":"finished"})")
                   ["value"] == true;
    }
};

} // namespace

TEST_F(DriverUiTest, TextReadsALabelAndSaysWhetherItShows) {
    Json a = ask(R"({"cmd":"text","path":"Canvas/Speed"})");
    EXPECT_EQ(a["ok"], true) << a.dump();
    EXPECT_EQ(a["text"], "0 km/h");
    EXPECT_EQ(a["visible"], true);
    ask(R"({"cmd":"set","path":"Canvas/Speed","component":"Text","field":"text","value":"88 km/h"})");
    EXPECT_EQ(ask(R"({"cmd":"text","path":"Canvas/Pause/Caption"})")["text"], "Pause");
    EXPECT_EQ(ask(R"({"cmd":"text","path":"Canvas/Speed"})")["text"], "88 km/h");
    game->engine().find_path("Canvas/Speed")->get_component<Text>()->set_enabled(false);
    EXPECT_EQ(ask(R"({"cmd":"text","path":"Canvas/Speed"})")["visible"], false);
    // The button's label sits on its Caption child, and the command does not look into children.
    Json none = ask(R"({"cmd":"text","path":"Canvas/Pause"})");
    EXPECT_EQ(none["ok"], false);
    EXPECT_THAT(none["error"].get<std::string>(), ::testing::HasSubstr("has no Text label"));
}

TEST_F(DriverUiTest, ClicksLandOnTheElementAsAPointerAndACoveringPanelTakesThem) {
    Json a = ask(R"({"cmd":"click","path":"Canvas/Pause/Caption"})");
    ASSERT_EQ(a["ok"], true) << a.dump();
    EXPECT_EQ(a["at"], Json::array({640.0, 360.0}));
    EXPECT_TRUE(played()) << "the caption's click reached its button";

    // The first click left the flag true, so it is cleared to let the next checks see a new click.
    ask(R"({"cmd":"set","path":"Game","component":"ScriptedSequence","field":"finished","value":false})");
    game->engine().find_path("Canvas/Objective")->set_active(true);
    Json covered = ask(R"({"cmd":"click","path":"Canvas/Pause"})");
    EXPECT_EQ(covered["ok"], false);
    EXPECT_THAT(covered["error"].get<std::string>(),
                ::testing::HasSubstr("covered by 'Canvas/Objective'"));
    EXPECT_FALSE(played());

    game->engine().find_path("Canvas/Objective")->set_active(false);
    // The press stays down between commands: the separate field request that follows still reads
    // `pressed` as true.
    EXPECT_EQ(ask(R"({"cmd":"press","path":"Canvas/Pause"})")["ok"], true);
    EXPECT_EQ(ask(R"({"cmd":"field","path":"Canvas/Pause","component":"Button","field":"pressed"})")
                  ["value"],
              true);
    EXPECT_EQ(ask(R"({"cmd":"release","path":"Canvas/Pause"})")["ok"], true);
    EXPECT_EQ(ask(R"({"cmd":"field","path":"Canvas/Pause","component":"Button","field":"pressed"})")
                  ["value"],
              false);
    // The flag was still false after the covered click, so only this press and release can have
    // set it.
    EXPECT_TRUE(played()) << "a press lifted over the button is a click";
}
