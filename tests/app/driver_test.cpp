// The headless driver, in process and through the real executable.

#include "app/driver_fixture.h"
#include "platform/core/log.h"
#include "platform/prefs/store.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

using namespace sky;
using namespace sky::app;
using namespace sky::test;
using Json = nlohmann::json;

namespace {

const std::string fixtures = SKYWAY_TEST_FIXTURES;

class DriverTest : public DriverFixture {
protected:
    void boot(const std::string& scene) { DriverFixture::boot(driving(scene)); }
};

constexpr const char* finished_field =
    R"({"cmd":"field","path":"Timer","component":"ScriptedSequence","field":"finished"})";

} // namespace

TEST_F(DriverTest, SequenceOfTwoSecondsIsDoneAfter120FramesAndNeverAtTimeScaleZero) {
    boot(fixtures + "/driver/waits.json");
    ok(R"({"cmd":"step","frames":119})");
    EXPECT_EQ(ok(finished_field)["value"], false);
    EXPECT_EQ(ok(R"({"cmd":"step","frames":1})")["frame"], 120);
    EXPECT_EQ(ok(finished_field)["value"], true);

    // Again from a fresh load, paused.
    ok(R"({"cmd":"load","scene":")" + fixtures + R"(/driver/waits.json"})");
    ok(R"({"cmd":"time","timeScale":0})");
    ok(R"({"cmd":"step","seconds":10})");
    EXPECT_EQ(ok(finished_field)["value"], false);
    EXPECT_EQ(ok(R"({"cmd":"time"})")["timeScale"], 0);
}

TEST_F(DriverTest, ObjectsPosesAndFind) {
    boot(fixtures + "/driver/waits.json");
    Json o = ok(R"({"cmd":"object","path":"Canvas/Hidden"})");
    EXPECT_EQ(o["exists"], true);
    EXPECT_EQ(o["active"], false);
    EXPECT_EQ(o["activeInHierarchy"], false);
    EXPECT_EQ(ok(R"({"cmd":"object","path":"Nope"})")["exists"], false);
    EXPECT_EQ(ok(R"({"cmd":"find","name":"Hidden"})")["paths"], Json::array({"Canvas/Hidden"}));
    Json p = ok(R"({"cmd":"pose","path":"Car"})");
    EXPECT_EQ(p["position"], Json::array({1.0, 2.0, 3.0}));
    EXPECT_NEAR(p["rotation"][1].get<double>(), std::sqrt(0.5), 1e-6);
    EXPECT_EQ(ok(R"({"cmd":"scene"})")["name"], "Driver Fixture");
}

TEST_F(DriverTest, ClickRunsTheButtonsBindingAndInactiveElementsTakeNone) {
    boot(fixtures + "/driver/waits.json");
    ok(R"({"cmd":"step","seconds":3})");
    EXPECT_EQ(ok(finished_field)["value"], true);
    ok(R"({"cmd":"click","path":"Canvas/Go"})");
    EXPECT_EQ(ok(finished_field)["value"], false) << "Play started a new run";
    EXPECT_NE(error(R"({"cmd":"click","path":"Canvas/Hidden"})").find("not active"),
              std::string::npos);
    EXPECT_NE(error(R"({"cmd":"click","path":"Car"})").find("no pointer input"), std::string::npos);
    ok(R"({"cmd":"press","path":"Canvas/Go"})");
    EXPECT_EQ(
        ok(R"({"cmd":"field","path":"Canvas/Go","component":"Button","field":"pressed"})")["value"],
        true);
    ok(R"({"cmd":"release","path":"Canvas/Go"})");
    EXPECT_EQ(
        ok(R"({"cmd":"field","component":"Button","path":"Canvas/Go","field":"pressed"})")["value"],
        false);
}

TEST_F(DriverTest, SetAndCallActOnDeclaredFieldsAndOperations) {
    boot(fixtures + "/driver/waits.json");
    ok(R"({"cmd":"set","component":"Button","path":"Canvas/Go","field":"interactable","value":false})");
    ok(R"({"cmd":"step","seconds":3})");
    ok(R"({"cmd":"click","path":"Canvas/Go"})");
    EXPECT_EQ(ok(finished_field)["value"], true)
        << "a button that is not interactable takes no click";
    // Without a path: the one live component of that type.
    ok(R"({"cmd":"call","component":"ScriptedSequence","op":"Play"})");
    EXPECT_EQ(ok(finished_field)["value"], false);
    EXPECT_NE(
        error(R"({"cmd":"field","component":"Button","field":"pressed"})").find("2 live Button"),
        std::string::npos);
    EXPECT_NE(
        error(
            R"({"cmd":"set","path":"Canvas/Go","component":"Button","field":"interactable","value":3})")
            .find("expected true or false"),
        std::string::npos);
    EXPECT_NE(
        error(R"({"cmd":"call","component":"ScriptedSequence","op":"Nope"})").find("no operation"),
        std::string::npos);
}

TEST_F(DriverTest, PrefsReadAndWriteTypedKeys) {
    boot(fixtures + "/driver/waits.json");
    Json absent = ok(R"({"cmd":"pref","key":"Level1status"})");
    EXPECT_TRUE(absent["type"].is_null());
    EXPECT_EQ(absent["value"], 0);
    Json w = ok(R"({"cmd":"pref","key":"Level1status","type":"int","set":1})");
    EXPECT_EQ(w["type"], "int");
    EXPECT_EQ(ok(R"({"cmd":"pref","key":"Level1status"})")["value"], 1);
    EXPECT_EQ(
        ok(R"({"cmd":"pref","key":"LevelCompletePoints","type":"float","set":12.5})")["value"],
        12.5);
    error(R"({"cmd":"pref","key":"X","type":"int","set":1.5})");
    error(R"({"cmd":"pref","key":"X","type":"text","set":1})");
}

TEST_F(DriverTest, MalformedAndUnknownCommandsGetAnErrorAndTheSessionGoesOn) {
    boot(fixtures + "/driver/waits.json");
    for (const char* bad :
         {"not json", "[1,2]", R"({"cmd":42})", R"({"nocmd":1})", R"({"cmd":"fly"})",
          R"({"cmd":"step"})", R"({"cmd":"step","frames":-1})", R"({"cmd":"object"})",
          R"({"cmd":"load","scene":99})", R"({"cmd":"load","scene":"Nowhere"})",
          R"({"cmd":"field","component":"Nope","field":"x"})"}) {
        Json a = ask(bad);
        EXPECT_FALSE(a["ok"].get<bool>()) << bad;
        EXPECT_FALSE(a.value("error", "").empty()) << bad;
    }
    EXPECT_EQ(ok(R"({"cmd":"scene"})")["name"], "Driver Fixture");
}

// ---- through the executable ----

TEST(SkywayExecutable, DrivesAHeadlessRunOverStdio) {
    const auto data = std::filesystem::temp_directory_path() /
                      ("skyway_exe_test_data_" + std::to_string(getpid()));
    ExeRun r =
        run_exe("--headless --drive --data-dir " + data.string() + " --scene " + fixtures +
                    "/driver/waits.json",
                "{\"cmd\":\"step\",\"frames\":120}\n"
                "garbage\n" +
                    std::string(finished_field) + "\n{\"cmd\":\"quit\"}\n{\"cmd\":\"scene\"}\n");
    EXPECT_EQ(r.code, 0) << r.out;
    std::istringstream lines(r.out);
    std::vector<Json> answers;
    for (std::string l; std::getline(lines, l);)
        if (!l.empty() && l[0] == '{') answers.push_back(Json::parse(l));
    ASSERT_EQ(answers.size(), 4u) << r.out << "nothing is read after quit";
    EXPECT_EQ(answers[0]["frame"], 120);
    EXPECT_EQ(answers[1]["ok"], false);
    EXPECT_EQ(answers[2]["value"], true);
    std::filesystem::remove_all(data);
}

TEST(SkywayExecutable, RefusesABadSceneFileWithOneClearMessage) {
    ExeRun r = run_exe("--headless --frames 1 --scene " + fixtures + "/driver/bad_field.json");
    EXPECT_NE(r.code, 0);
    EXPECT_THAT(r.out, ::testing::HasSubstr("bad_field.json"));
    EXPECT_THAT(r.out, ::testing::HasSubstr("object 'Canvas/Go'"));
    EXPECT_THAT(r.out, ::testing::HasSubstr("field 'interactable'"));
}

TEST(SkywayExecutable, HelpListsTheOptionsAndAWindowRunSaysWhatItNeeds) {
    ExeRun help = run_exe("--help");
    EXPECT_EQ(help.code, 0);
    for (const char* opt :
         {"--headless", "--drive", "--data-dir", "--device-memory-mb", "--offline", "--ads",
          "--seed", "--scene", "--frames", "--autopilot", "--screenshot"})
        EXPECT_THAT(help.out, ::testing::HasSubstr(opt));
    // Without a display (SDL's dummy video has no GL) a window run says so and goes on headless.
    const auto data = std::filesystem::temp_directory_path() /
                      ("skyway_exe_test_window_" + std::to_string(getpid()));
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ExeRun window = run_exe("--frames 1 --data-dir " + data.string());
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
    std::filesystem::remove_all(data);
    EXPECT_EQ(window.code, 0) << window.out;
    EXPECT_THAT(window.out, ::testing::HasSubstr("the game runs headless"));
    ExeRun bad = run_exe("--headless --frames nope");
    EXPECT_EQ(bad.code, 2);
}

TEST(SkywayExecutable, RunsTheGeneratedScenesHeadless) {
    const auto data = std::filesystem::temp_directory_path() /
                      ("skyway_exe_test_data2_" + std::to_string(getpid()));
    for (const char* scene : {"0", "MainMenu", "Mode1", "\"Test Scene 1\""}) {
        ExeRun r = run_exe(std::string("--headless --frames 30 --data-dir ") + data.string() +
                           " --scene " + scene);
        EXPECT_EQ(r.code, 0) << scene << ": " << r.out;
    }
    std::filesystem::remove_all(data);
}
