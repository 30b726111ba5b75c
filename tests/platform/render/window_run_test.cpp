// The skyway executable with a window, offscreen (SDL_VIDEODRIVER=offscreen, no display needed):
// --screenshot after N frames, and the driver's key, axis and screenshot commands; the ad
// networks' test banner drawn over the frame.

#include "platform/render/texture.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace sky;
using Json = nlohmann::json;

namespace {

// A small scene: the sky, the sun, a ground, a red car ahead, a speed label at the top left and
// an on-screen joystick.
constexpr const char* scene = R"({"scene":"window run","objects":[
  {"name":"Main Camera","tag":"MainCamera","position":[0,3,-8],"rotation":[15,0,0],"components":[{"type":"Camera"}]},
  {"name":"Sun","rotation":[50,30,0],"components":[{"type":"Light","fields":{"shadows":true}},
                                                    {"type":"SetShadowMapAsGlobalTexture"}]},
  {"name":"Ground","components":[{"type":"MeshRenderer","fields":{"mesh":"quad","size":[80,1,80],"material":"Grass"}}]},
  {"name":"Car","position":[0,0,2],"components":[{"type":"MeshRenderer",
      "fields":{"mesh":"car_body","size":[1.8,1.3,4],"material":"CarPaint"}}]},
  {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
    {"name":"Speed","components":[
       {"type":"UiRect","fields":{"anchorMin":[0,1],"anchorMax":[0,1],"pivot":[0,1],"size":[320,90]}},
       {"type":"Image","fields":{"color":[0,0,0,1]}}],
     "children":[{"name":"Label","components":[{"type":"Text","fields":{"text":"88 km/h","fontSize":56,"color":[1,1,1,1]}}]}]},
    {"name":"Pitch","components":[
       {"type":"UiRect","fields":{"anchorMin":[1,0],"anchorMax":[1,0],"pivot":[1,0],"size":[200,200]}},
       {"type":"Joystick"}]}]}
]})";

// Each test starts the real executable as a child process through the shell and judges it from
// outside: by its exit code, by what it prints and by the PNG files it leaves. SetUp prepares a
// directory and the environment, run() launches the program and collects its output, and TearDown
// clears up.
class WindowRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's files.
        dir = std::filesystem::temp_directory_path() /
              ("skyway_window_run_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "scene.json") << scene;
        // Set in this process because the child started by popen inherits the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // A ThreadSanitizer build of the game sets Mesa's own threads aside (see mesa_tsan.cpp).
        setenv("TSAN_OPTIONS", "suppressions=" SKYWAY_TSAN_SUPPRESSIONS, 1);
    }
    void TearDown() override {
        // With SKYWAY_KEEP set, the scenes, inputs and images stay behind to be looked at.
        if (!getenv("SKYWAY_KEEP")) std::filesystem::remove_all(dir);
    }

    struct Run {
        int code;
        std::string out;
    };
    // Feeds `input` to the program as its standard input and waits for it to end. An empty input
    // means an immediate end of file. Pass with_stderr as false when the output is to be parsed as
    // JSON, since log lines mixed in would break the parsing.
    Run run(const std::string& args, const std::string& input = "", bool with_stderr = true,
            std::string scene = {}) {
        std::ofstream(dir / "in.txt") << input;
        // The parameter hides the file's `scene` constant: here it is a path, and empty stands for
        // the scene SetUp wrote.
        if (scene.empty()) scene = (dir / "scene.json").string();
        const std::string cmd = std::string(SKYWAY_BINARY) + " --data-dir " +
                                (dir / "data").string() + " --scene " + scene + " " + args + " < " +
                                (dir / "in.txt").string() +
                                (with_stderr ? " 2>&1" : " 2>/dev/null");
        FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        std::array<char, 4096> buf;
        // Reads until the program closes its output, so a long output cannot fill the pipe and
        // block it.
        while (size_t n = fread(buf.data(), 1, buf.size(), p))
            out.append(buf.data(), n);
        const int status = pclose(p);
        // pclose returns a wait status, from which the exit code has to be extracted.
        return {WEXITSTATUS(status), out};
    }
    // Brightness from 0 to 255 in whole numbers, weighted 3:6:1 for red, green and blue. White
    // gives 255 and pure red (255, 0, 0) gives 76.
    static int luma(const Image& im, int x, int y) {
        const uint8_t* p = im.pixel(x, y);
        return (p[0] * 3 + p[1] * 6 + p[2]) / 10;
    }

    std::filesystem::path dir;
};

TEST_F(WindowRunTest, ScreenshotAfterTheFramesShowsTheSkyTheCarAndTheLabel) {
    const auto shot = dir / "shot.png";
    Run r = run("--frames 5 --screenshot " + shot.string());
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_THAT(r.out, ::testing::HasSubstr("offscreen"));
    auto im = read_png(shot);
    ASSERT_TRUE(im.ok()) << im.error().message;
    const Image& i = im.value();
    ASSERT_EQ(i.width, 1280);
    ASSERT_EQ(i.height, 720);
    // Far enough right to miss the label's panel, which is 320 wide.
    const uint8_t* sky = i.pixel(900, 20);
    EXPECT_GT(sky[2], sky[0] + 40) << "blue sky at the top";
    const uint8_t* car = i.pixel(640, 380);
    // Compares the channels with each other rather than with fixed values, so shading may darken
    // the paint without failing the test.
    EXPECT_GT(car[0], 2 * car[1]) << "the red car ahead of the camera";
    int white = 0, black = 0;
    // The panel is 320 by 90 at the top left, and the scan stays 5 pixels inside it. That is 310
    // by 80, or 24800 pixels, so the black asked for below is about 40 percent.
    for (int y = 5; y < 85; ++y)
        for (int x = 5; x < 315; ++x) {
            white += luma(i, x, y) > 200;
            black += luma(i, x, y) < 25;
        }
    EXPECT_GT(white, 800) << "the label's text";
    EXPECT_GT(black, 10000) << "on its black panel";
}

TEST_F(WindowRunTest, TheDriverHoldsKeysAndJoysticksAndTakesScreenshotsInTheWindow) {
    const auto shot = dir / "driven.png";
    // One command per line and one answer per command, so a[n] answers the nth line counted from
    // 0: a[2] is the unknown key, a[5] the unknown joystick, a[7] the screenshot and a[8] the
    // quit.
    const std::string lines =
        std::string(R"({"cmd":"step","frames":2})") + "\n" +
        R"({"cmd":"key","key":"X","down":true})" + "\n" + R"({"cmd":"key","key":"Hooter"})" + "\n" +
        R"({"cmd":"axis","joystick":"Pitch","x":-1,"y":0})" + "\n" +
        R"({"cmd":"field","path":"Canvas/Pitch","component":"Joystick","field":"horizontal"})" +
        "\n" + R"({"cmd":"axis","joystick":"Nope","x":1})" + "\n" + R"({"cmd":"step","frames":1})" +
        "\n" + R"({"cmd":"screenshot","file":")" + shot.string() + R"("})" + "\n" +
        R"({"cmd":"quit"})" + "\n";
    Run r = run("--drive", lines, false);
    ASSERT_EQ(r.code, 0) << r.out;
    std::vector<Json> a;
    std::istringstream in(r.out);
    for (std::string l; std::getline(in, l);)
        a.push_back(Json::parse(l));
    ASSERT_EQ(a.size(), 9u) << r.out;
    EXPECT_EQ(a[1], (Json{{"ok", true}, {"key", "X"}, {"down", true}}));
    // A command that fails is answered with an error and the run goes on, as the answers after it
    // show.
    EXPECT_FALSE(a[2]["ok"].get<bool>());
    EXPECT_THAT(a[2]["error"].get<std::string>(), ::testing::HasSubstr("no key named 'Hooter'"));
    EXPECT_TRUE(a[3]["ok"].get<bool>()) << a[3];
    EXPECT_EQ(a[3]["x"], -1.0);
    // Read back through the component's own field, so this checks that the value arrived and not
    // only that the command was accepted.
    EXPECT_EQ(a[4]["value"], -1.0) << "the joystick is held where the driver put it";
    EXPECT_THAT(a[5].value("error", ""),
                ::testing::HasSubstr("no active on-screen joystick named 'Nope'"));
    ASSERT_TRUE(a[7]["ok"].get<bool>()) << a[7];
    EXPECT_EQ(a[7]["width"], 1280);
    EXPECT_TRUE(read_png(shot).ok());
}

// The showcase track: a car with the vehicle package's controller, held on the gas by the driver.
TEST_F(WindowRunTest, ScreenshotsTakenWhileDrivingShowTheCarMovingOn) {
    const auto a = dir / "a.png", b = dir / "b.png";
    // Eight commands, with the poses at answers 3 and 6, each just before its screenshot. There is
    // no quit, so the run ends with the input.
    const std::string lines =
        std::string(R"({"cmd":"step","frames":30})") + "\n" +
        R"({"cmd":"key","key":"W","down":true})" + "\n" + R"({"cmd":"step","frames":90})" + "\n" +
        R"({"cmd":"pose","path":"Car"})" + "\n" + R"({"cmd":"screenshot","file":")" + a.string() +
        R"("})" + "\n" + R"({"cmd":"step","frames":60})" + "\n" + R"({"cmd":"pose","path":"Car"})" +
        "\n" + R"({"cmd":"screenshot","file":")" + b.string() + R"("})" + "\n";
    Run r = run("--drive", lines, false, std::string(SKYWAY_RENDER_SCENES) + "/showcase.json");
    ASSERT_EQ(r.code, 0) << r.out;
    std::vector<Json> ans;
    std::istringstream in(r.out);
    for (std::string l; std::getline(in, l);)
        ans.push_back(Json::parse(l));
    ASSERT_EQ(ans.size(), 8u) << r.out;
    for (const Json& x : ans)
        ASSERT_TRUE(x["ok"].get<bool>()) << x;
    // Element 2 of the position is z, the direction in which the car drives.
    const float z1 = ans[3]["position"][2].get<float>(), z2 = ans[6]["position"][2].get<float>();
    EXPECT_GT(z2, z1 + 10) << "a second on the gas takes the car well down the road";
    auto ia = read_png(a), ib = read_png(b);
    ASSERT_TRUE(ia.ok() && ib.ok());
    // The follow camera keeps the car in the middle while the road runs past below it.
    auto red_in_middle = [](const Image& im) {
        int red = 0;
        for (int y = 250; y < 500; ++y)
            for (int x = 560; x < 720; ++x) {
                const uint8_t* p = im.pixel(x, y);
                red += p[0] > 150 && p[1] < 70 && p[2] < 70;
            }
        return red;
    };
    EXPECT_GT(red_in_middle(ia.value()), 2000);
    EXPECT_GT(red_in_middle(ib.value()), 2000);
    // The strip has 480 by 220, or 105600, pixels, so the limit below is a change of about one
    // step of red per pixel on average. Two equal images would give 0.
    long diff = 0;
    for (int y = 500; y < 720; ++y)
        for (int x = 400; x < 880; ++x)
            diff += std::abs(ia.value().pixel(x, y)[0] - ib.value().pixel(x, y)[0]);
    EXPECT_GT(diff, 100000) << "the road under the car has moved on";
}

// The scene above with the ad service: its bottom banner comes up within the first seconds.
TEST_F(WindowRunTest, TheTestBannerIsDrawnAlongTheBottomOverTheFrame) {
    // Adds to a parsed copy of the scene, so the label's panel is still there for the last check
    // of this test.
    Json withAds = Json::parse(scene);
    withAds["objects"].push_back({{"name", "AdsManager"},
                                  {"children", {{{"name", "Cover"}, {"active", false}}}},
                                  {"components",
                                   {{{"type", "AdsManager"},
                                     {"fields",
                                      {{"bannerReferences", {{{"bannerID", "b"}}}},
                                       {"coverForInterstitial", "AdsManager/Cover"},
                                       {"isShowTestAds", true}}}}}}});
    // Goes into the test's own directory, and its path is handed to run() in place of the default
    // scene.
    std::ofstream(dir / "ads.json") << withAds.dump();
    const auto shot = dir / "banner.png";
    // 180 frames are three seconds of game time, which leaves the banner time to come up before
    // the picture is taken.
    Run r = run("--device-memory-mb 4096 --frames 180 --screenshot " + shot.string(), "", true,
                (dir / "ads.json").string());
    ASSERT_EQ(r.code, 0) << r.out;
    auto im = read_png(shot);
    ASSERT_TRUE(im.ok()) << im.error().message;
    const Image& i = im.value();
    // A 90-pixel strip over the whole width: the network's amber tag at its left, the light
    // panel with the dark label across the rest.
    auto share = [&](int x0, int x1, int y0, int y1, auto test) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += test(i.pixel(x, y));
        return static_cast<double>(n) / ((x1 - x0) * (y1 - y0));
    };
    auto amber = [](const uint8_t* p) {
        return p[0] > 200 && p[1] > 140 && p[1] < 220 && p[2] < 90;
    };
    // The high floor for blue keeps the amber tag out, as that allows less than 90.
    auto light = [](const uint8_t* p) { return p[0] > 220 && p[1] > 220 && p[2] > 210; };
    auto dark = [](const uint8_t* p) { return p[0] < 80 && p[1] < 80 && p[2] < 80; };
    // The strip starts at y 720 - 90 = 630, so rows 640 to 710 lie inside it with a margin at both
    // edges.
    EXPECT_GT(share(10, 160, 640, 710, amber), 0.6) << "the tag";
    EXPECT_GT(share(200, 1270, 640, 710, light), 0.8) << "the panel";
    EXPECT_GT(share(500, 780, 650, 700, dark), 0.03) << "the label on it";
    // These rows end 5 pixels above the strip, so a banner that is too tall or placed too high
    // would show up here.
    EXPECT_LT(share(0, 1000, 600, 625, light), 0.1) << "the frame goes on above the banner";
    EXPECT_GT(share(5, 315, 5, 85, dark), 0.5) << "the canvas is still drawn beneath";
}

TEST_F(WindowRunTest, HeadlessRunsSayScreenshotsNeedTheWindow) {
    Run r = run("--headless --drive", std::string(R"({"cmd":"screenshot","file":"x.png"})") + "\n",
                false);
    // The driver refuses the command but the run itself still succeeds. The command-line option
    // further down is different: it ends the program with code 2.
    ASSERT_EQ(r.code, 0);
    // The whole output is parsed as one value, which works because a single command gives a single
    // line.
    const Json a = Json::parse(r.out);
    EXPECT_FALSE(a["ok"].get<bool>());
    EXPECT_THAT(a["error"].get<std::string>(), ::testing::HasSubstr("headless"));
    Run direct = run("--headless --frames 1 --screenshot x.png");
    EXPECT_EQ(direct.code, 2);
    EXPECT_THAT(direct.out, ::testing::HasSubstr("--screenshot needs the window"));
}

} // namespace
