// The driver's click, press, release and text on a scene with a canvas.

#include "app/driver.h"
#include "app/game.h"
#include "platform/prefs/store.h"
#include "platform/ui/pointer_input.h"
#include "platform/ui/text.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace sky;
using namespace sky::app;
using Json = nlohmann::json;

namespace {

class DriverUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Options o;
        o.headless = true;
        o.drive = true;
        o.scene = std::string(SKYWAY_TEST_FIXTURES) + "/ui/hud.json";
        o.data_dir = dir;
        game = std::make_unique<Game>(o);
        Status s = game->boot();
        ASSERT_TRUE(s.ok()) << s.error().message;
        driver = std::make_unique<Driver>(*game);
    }
    void TearDown() override {
        ui::PointerInput::current().cancel_all();
        driver.reset();
        game.reset();
        prefs::install(nullptr);
        std::filesystem::remove_all(dir);
    }
    Json ask(const std::string& line) { return Json::parse(driver->handle_line(line)); }
    bool played() {
        return ask(R"({"cmd":"field","path":"Game","component":"ScriptedSequence","field":"finished"})")
                   ["value"] == true;
    }

    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("skyway_driver_ui_" + std::to_string(::getpid()) + "_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::unique_ptr<Game> game;
    std::unique_ptr<Driver> driver;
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
    Json none = ask(R"({"cmd":"text","path":"Canvas/Pause"})");
    EXPECT_EQ(none["ok"], false);
    EXPECT_THAT(none["error"].get<std::string>(), ::testing::HasSubstr("has no Text label"));
}

TEST_F(DriverUiTest, ClicksLandOnTheElementAsAPointerAndACoveringPanelTakesThem) {
    Json a = ask(R"({"cmd":"click","path":"Canvas/Pause/Caption"})");
    ASSERT_EQ(a["ok"], true) << a.dump();
    EXPECT_EQ(a["at"], Json::array({640.0, 360.0}));
    EXPECT_TRUE(played()) << "the caption's click reached its button";

    ask(R"({"cmd":"set","path":"Game","component":"ScriptedSequence","field":"finished","value":false})");
    game->engine().find_path("Canvas/Objective")->set_active(true);
    Json covered = ask(R"({"cmd":"click","path":"Canvas/Pause"})");
    EXPECT_EQ(covered["ok"], false);
    EXPECT_THAT(covered["error"].get<std::string>(),
                ::testing::HasSubstr("covered by 'Canvas/Objective'"));
    EXPECT_FALSE(played());

    game->engine().find_path("Canvas/Objective")->set_active(false);
    EXPECT_EQ(ask(R"({"cmd":"press","path":"Canvas/Pause"})")["ok"], true);
    EXPECT_EQ(ask(R"({"cmd":"field","path":"Canvas/Pause","component":"Button","field":"pressed"})")
                  ["value"],
              true);
    EXPECT_EQ(ask(R"({"cmd":"release","path":"Canvas/Pause"})")["ok"], true);
    EXPECT_EQ(ask(R"({"cmd":"field","path":"Canvas/Pause","component":"Button","field":"pressed"})")
                  ["value"],
              false);
    EXPECT_TRUE(played()) << "a press lifted over the button is a click";
}
