// The headless driver, in process and through the real executable.

#include "app/driver_fixture.h"
#include "platform/core/log.h"
#include "platform/prefs/store.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>
#include <unistd.h>

using namespace sky;
using namespace sky::app;
using namespace sky::test;
using Json = nlohmann::json;

namespace {

// Pasted unescaped into JSON texts and into shell command lines, so the path must hold no quotes,
// backslashes or spaces.
const std::string fixtures = SKYWAY_TEST_FIXTURES;

// Each test boots its own scene as its first step, so `driver` and `game` are null until `boot`
// has run.
class DriverTest : public DriverFixture {
protected:
    // Hides the base class's `boot(app::Options)`. The options it passes on name no data folder,
    // so the saves land in the test's scratch folder and no test sees another's keys.
    void boot(const std::string& scene) { DriverFixture::boot(driving(scene)); }
};

// Holds no line break: `handle_line` takes it as it is, while the test that pipes a script into
// the executable adds the newline itself.
constexpr const char* finished_field =
    R"({"cmd":"field","path":"Timer","component":"ScriptedSequence","field":"finished"})";

} // namespace

// The numbers rest on 60 frames to a game second: 2 s is 120 frames, so after 119 the sequence
// must still be running and the next frame must finish it.
TEST_F(DriverTest, SequenceOfTwoSecondsIsDoneAfter120FramesAndNeverAtTimeScaleZero) {
    boot(fixtures + "/driver/waits.json");
    ok(R"({"cmd":"step","frames":119})");
    EXPECT_EQ(ok(finished_field)["value"], false);
    EXPECT_EQ(ok(R"({"cmd":"step","frames":1})")["frame"], 120);
    EXPECT_EQ(ok(finished_field)["value"], true);

    // Again from a fresh load, paused.
    ok(R"({"cmd":"load","scene":")" + fixtures + R"(/driver/waits.json"})");
    // Set after the load, so that the pause applies to the freshly loaded scene.
    ok(R"({"cmd":"time","timeScale":0})");
    // Five times the length of the sequence, so only the zero time scale can keep it from
    // finishing. The step itself must still succeed.
    ok(R"({"cmd":"step","seconds":10})");
    EXPECT_EQ(ok(finished_field)["value"], false);
    // Without a `timeScale` argument the command only reports the current value, here the 0 set
    // above.
    EXPECT_EQ(ok(R"({"cmd":"time"})")["timeScale"], 0);
}

TEST_F(DriverTest, ObjectsPosesAndFind) {
    boot(fixtures + "/driver/waits.json");
    // An inactive object can still be looked up by its path; it shows as existing but not active.
    Json o = ok(R"({"cmd":"object","path":"Canvas/Hidden"})");
    EXPECT_EQ(o["exists"], true);
    EXPECT_EQ(o["active"], false);
    EXPECT_EQ(o["activeInHierarchy"], false);
    // A missing object is an answer and not a failure: `ok` demands success, and `exists` carries
    // the result.
    EXPECT_EQ(ok(R"({"cmd":"object","path":"Nope"})")["exists"], false);
    // `find` takes a bare name and gives full paths, inactive objects included.
    EXPECT_EQ(ok(R"({"cmd":"find","name":"Hidden"})")["paths"], Json::array({"Canvas/Hidden"}));
    Json p = ok(R"({"cmd":"pose","path":"Car"})");
    EXPECT_EQ(p["position"], Json::array({1.0, 2.0, 3.0}));
    // Rotations are listed x, y, z, w, so index 1 is y. A quarter turn about the y axis has y =
    // sin(45 degrees) = sqrt(0.5), about 0.7071.
    EXPECT_NEAR(p["rotation"][1].get<double>(), std::sqrt(0.5), 1e-6);
    EXPECT_EQ(ok(R"({"cmd":"scene"})")["name"], "Driver Fixture");
}

TEST_F(DriverTest, ClickRunsTheButtonsBindingAndInactiveElementsTakeNone) {
    boot(fixtures + "/driver/waits.json");
    // Three seconds outlast the two-second sequence, so `finished` is true before the click and
    // its change to false can only come from the button's binding.
    ok(R"({"cmd":"step","seconds":3})");
    EXPECT_EQ(ok(finished_field)["value"], true);
    ok(R"({"cmd":"click","path":"Canvas/Go"})");
    // No frame is stepped between the click and this check: the binding has run by the time the
    // click is answered.
    EXPECT_EQ(ok(finished_field)["value"], false) << "Play started a new run";
    EXPECT_NE(error(R"({"cmd":"click","path":"Canvas/Hidden"})").find("not active"),
              std::string::npos);
    // A different refusal from the one for an inactive element: the car is an object that takes no
    // pointer at all.
    EXPECT_NE(error(R"({"cmd":"click","path":"Car"})").find("no pointer input"), std::string::npos);
    // `press` and `release` are the two halves of a click. The button stays pressed across the
    // commands between them, which the two field reads show.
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
    // The sequence still has to finish first, so that a click which wrongly got through would show
    // as `finished` going back to false.
    ok(R"({"cmd":"set","component":"Button","path":"Canvas/Go","field":"interactable","value":false})");
    ok(R"({"cmd":"step","seconds":3})");
    // The click is answered with success although the button ignores it, so its answer proves
    // nothing and the sequence's state has to be read.
    ok(R"({"cmd":"click","path":"Canvas/Go"})");
    EXPECT_EQ(ok(finished_field)["value"], true)
        << "a button that is not interactable takes no click";
    // Without a path: the one live component of that type.
    ok(R"({"cmd":"call","component":"ScriptedSequence","op":"Play"})");
    EXPECT_EQ(ok(finished_field)["value"], false);
    // Leaving out the path works only while one component of the type is live. With two buttons
    // the command is refused, and the message gives the count.
    EXPECT_NE(
        error(R"({"cmd":"field","component":"Button","field":"pressed"})").find("2 live Button"),
        std::string::npos);
    // A number is not converted to a bool, so 3 is refused and not taken as true.
    EXPECT_NE(
        error(
            R"({"cmd":"set","path":"Canvas/Go","component":"Button","field":"interactable","value":3})")
            .find("expected true or false"),
        std::string::npos);
    // The component is found here, so the refusal is about the operation's name alone.
    EXPECT_NE(
        error(R"({"cmd":"call","component":"ScriptedSequence","op":"Nope"})").find("no operation"),
        std::string::npos);
}

TEST_F(DriverTest, PrefsReadAndWriteTypedKeys) {
    boot(fixtures + "/driver/waits.json");
    // Reading a key that was never written succeeds, with a null type and the value 0. The null
    // type is what tells it from a stored 0.
    Json absent = ok(R"({"cmd":"pref","key":"Level1status"})");
    EXPECT_TRUE(absent["type"].is_null());
    EXPECT_EQ(absent["value"], 0);
    Json w = ok(R"({"cmd":"pref","key":"Level1status","type":"int","set":1})");
    EXPECT_EQ(w["type"], "int");
    // Without `set` the command only reads, and it needs no type for that.
    EXPECT_EQ(ok(R"({"cmd":"pref","key":"Level1status"})")["value"], 1);
    EXPECT_EQ(
        ok(R"({"cmd":"pref","key":"LevelCompletePoints","type":"float","set":12.5})")["value"],
        12.5);
    // `error` itself checks that the command was refused, so its returned text can be dropped. 1.5
    // is not rounded to fit an int key, and `text` is not a type a key can have.
    error(R"({"cmd":"pref","key":"X","type":"int","set":1.5})");
    error(R"({"cmd":"pref","key":"X","type":"text","set":1})");
}

TEST_F(DriverTest, MalformedAndUnknownCommandsGetAnErrorAndTheSessionGoesOn) {
    boot(fixtures + "/driver/waits.json");
    // From the outside in: no JSON, JSON that is no object, a command name of the wrong kind,
    // missing or unknown, then known commands with missing, negative or unknown arguments.
    for (const char* bad :
         {"not json", "[1,2]", R"({"cmd":42})", R"({"nocmd":1})", R"({"cmd":"fly"})",
          R"({"cmd":"step"})", R"({"cmd":"step","frames":-1})", R"({"cmd":"object"})",
          R"({"cmd":"load","scene":99})", R"({"cmd":"load","scene":"Nowhere"})",
          R"({"cmd":"field","component":"Nope","field":"x"})"}) {
        Json a = ask(bad);
        EXPECT_FALSE(a["ok"].get<bool>()) << bad;
        EXPECT_FALSE(a.value("error", "").empty()) << bad;
    }
    // Two of the bad lines were loads. A load that fails must leave the running scene in place, so
    // the first scene's name is still expected.
    EXPECT_EQ(ok(R"({"cmd":"scene"})")["name"], "Driver Fixture");
}

// Bad arguments are refused with the key and what it takes, in the scene loader's words, and
// nothing of the command is carried out.
TEST_F(DriverTest, EveryNumberAndTypeIsCheckedAndTheSessionGoesOn) {
    boot(fixtures + "/driver/checks.json");
    struct Case {
        const char* line;
        const char* error;
    };
    // Many values are picked so that a careless conversion would give a plausible result. Cut to
    // 32 bits, 18446744073709551615 (2^64 - 1) becomes -1, 18446744071562067968 (2^64 - 2^31)
    // becomes -2147483648, and 4294967296 (2^32) becomes 0. 1e39 is a valid double but lies above
    // the largest float, about 3.4e38.
    const Case cases[] = {
        // Saved keys: 64-bit and unsigned whole numbers do not wrap into 32 bits, floats do not
        // become infinity.
        {R"({"cmd":"pref","key":"Bad","type":"int","set":18446744073709551615})",
         R"("set": number out of range)"},
        {R"({"cmd":"pref","key":"Bad","type":"int","set":18446744071562067968})",
         R"("set": number out of range)"},
        {R"({"cmd":"pref","key":"Bad","type":"int","set":-2147483649})",
         R"("set": number out of range)"},
        {R"({"cmd":"pref","key":"Bad","type":"int","set":"1"})",
         R"("set": expected a whole number, got a text)"},
        {R"({"cmd":"pref","key":"Bad","type":"float","set":1e39})",
         R"("set": number out of range)"},
        {R"({"cmd":"pref","key":"Bad","type":"float","set":[1]})",
         R"("set": expected a number, got a list)"},
        {R"({"cmd":"pref","key":"Bad","type":5,"set":1})",
         R"("type": expected "int" or "float", got a number)"},
        {R"({"cmd":"pref","key":"Bad","type":"text","set":1})",
         R"("type": expected "int" or "float", got "text")"},
        {R"({"cmd":"pref","key":7})", R"("key": expected a key name, got a number)"},
        // Frames: the limit holds however the count is written.
        {R"({"cmd":"step","seconds":1e18})", "at most 10000000 frames a step"},
        {R"({"cmd":"step","frames":18446744073709551615})", R"("frames": number out of range)"},
        {R"({"cmd":"step","frames":9223372036854775807})", "at most 10000000 frames a step"},
        {R"({"cmd":"step","frames":1.5})", R"("frames": expected a whole number, got 1.5)"},
        {R"({"cmd":"step","frames":"10"})", R"("frames": expected a whole number, got a text)"},
        {R"({"cmd":"step","frames":-1})", R"("frames": cannot be negative)"},
        {R"({"cmd":"step","seconds":1e39})", R"("seconds": number out of range)"},
        {R"({"cmd":"time","timeScale":"fast"})", R"("timeScale": expected a number, got a text)"},
        {R"({"cmd":"time","timeScale":1e39})", R"("timeScale": number out of range)"},
        // Wrong kinds name the key, never the JSON library's own text.
        {R"({"cmd":"load","scene":0,"async":1})",
         R"("async": expected true or false, got a number)"},
        {R"({"cmd":"load","scene":18446744073709551615})", R"("scene": number out of range)"},
        {R"({"cmd":"load","scene":true})",
         R"("scene": expected a scene index or name, got true/false)"},
        {R"({"cmd":42})", R"("cmd": expected a command name, got a number)"},
        {R"({"cmd":"object","path":5})", R"("path": expected an object path, got a number)"},
        {R"({"cmd":"field","path":"Timer","component":["ScriptedSequence"],"field":"playing"})",
         R"("component": expected a component type, got a list)"},
        {R"({"cmd":"set","path":"Volume","component":"Slider","field":"minValue","value":1e39})",
         "field 'minValue': number out of range"},
        {R"({"cmd":"set","path":"Timer","component":"ScriptedSequence","field":"stepIndex","value":4294967296})",
         "field 'stepIndex': number out of range"},
        // Operation arguments, as a binding's in a scene file.
        {R"({"cmd":"call","path":"Timer","component":"ScriptedSequence","op":"Play","arg":1})",
         "operation ScriptedSequence.Play takes no argument"},
        {R"({"cmd":"call","path":"Sparks","component":"ParticleSystem","op":"Emit","arg":4294967296})",
         R"("arg": number out of range)"},
        {R"({"cmd":"call","path":"Sparks","component":"ParticleSystem","op":"Emit","arg":2.5})",
         R"("arg": expected a whole number, got 2.5)"},
        {R"({"cmd":"call","path":"Sparks","component":"ParticleSystem","op":"Emit"})",
         R"(operation Emit needs a whole-number "arg")"},
        {R"({"cmd":"call","path":"Volume","component":"Slider","op":"SetValue","arg":1e39})",
         R"("arg": number out of range)"},
        // The subsystems' commands.
        {R"({"cmd":"axis","joystick":"Pitch","x":1e39})", R"("x": number out of range)"},
        {R"({"cmd":"key","key":"Space","down":1})",
         R"("down": expected true or false, got a number)"},
        {R"({"cmd":"screenshot","file":"shot.png\u0000.txt"})",
         R"("file": a text must not hold a NUL character)"},
        {R"({"cmd":"gravity","set":[0,1e39,0]})", R"("set": [1]: number out of range)"},
        {R"({"cmd":"raycast","from":[0,0,0],"direction":[0,-1,0],"mask":18446744073709551615})",
         R"("mask": number out of range)"},
        {R"({"cmd":"raycast","from":[0,0,0],"direction":[0,-1,0],"distance":"far"})",
         R"("distance": expected a number, got a text)"},
        {R"({"cmd":"button","name":5})",
         R"("name": expected a button's name: "Gas", "Brake", "NoS", "Left" or "Right", got a number)"},
        {R"({"cmd":"ads","playerCloses":"yes"})",
         R"("playerCloses": expected true or false, got a text)"},
        // Lines that are not JSON.
        {R"({"cmd":"step","seconds":1e400})",
         "malformed command: not valid JSON: number overflow parsing '1e400'"},
        {"not json",
         "malformed command: not valid JSON at column 2: syntax error while parsing value - "
         "invalid literal; last read: 'no'"},
    };
    for (const Case& c : cases) {
        // The whole message is compared, not a part of it, so a change of wording in the driver or
        // in a check it shares has to be made in this table too.
        EXPECT_EQ(error(c.line), c.error) << c.line;
        EXPECT_EQ(ok(R"({"cmd":"scene"})")["name"], "Driver Checks") << "after " << c.line;
    }
    // All the well-formed writes in the table use the key `Bad`, so this one read covers them
    // together. A null type means that nothing was stored.
    EXPECT_TRUE(ok(R"({"cmd":"pref","key":"Bad"})")["type"].is_null()) << "no bad write was kept";
    // Nothing in this test has stepped successfully so far, so a single frame run by any refused
    // step would show here.
    EXPECT_EQ(ok(R"({"cmd":"time"})")["frame"], 0) << "no bad step ran a frame";
    EXPECT_EQ(ok(R"({"cmd":"field","path":"Timer","component":"ScriptedSequence",)"
                 R"("field":"playing"})")["value"],
              false)
        << "Play did not run with an argument it takes none of";

    // The edges that fit are taken as they are.
    ok(R"({"cmd":"pref","key":"Max","type":"int","set":2147483647})");
    EXPECT_EQ(ok(R"({"cmd":"pref","key":"Max"})")["value"], 2147483647);
    ok(R"({"cmd":"pref","key":"Min","type":"int","set":-2147483648})");
    // The LL suffix makes the literal 64 bits wide before the minus sign applies, as 2147483648
    // does not fit an int.
    EXPECT_EQ(ok(R"({"cmd":"pref","key":"Min"})")["value"], -2147483648LL);
    // The key stores a float, so the answer is the float nearest to 3e38. It equals `3e38f` but
    // not the double 3e38.
    EXPECT_EQ(ok(R"({"cmd":"pref","key":"Big","type":"float","set":3e38})")["value"], 3e38f);
    // 2.0 is a whole number whichever way it is written and is accepted, while the table's 1.5 is
    // refused.
    EXPECT_EQ(ok(R"({"cmd":"step","frames":2.0})")["frames"], 2);
    // 4294967295 is 2^32 - 1, the largest mask that fits 32 bits, with every bit set.
    ok(R"({"cmd":"raycast","from":[0,10,0],"direction":[0,-1,0],"mask":4294967295})");
    // A null `arg` counts as none, so Play, which refuses the argument 1 above, accepts it.
    ok(R"({"cmd":"call","path":"Timer","component":"ScriptedSequence","op":"Play","arg":null})");
}

// A NUL byte inside a line used to end it there, and what came before ran.
TEST_F(DriverTest, ALineWithANulByteIsRefusedAndTheNextOneRuns) {
    boot(fixtures + "/driver/waits.json");
    // The length is given because a string built from a plain literal would end at the NUL. The
    // command is 25 characters, the NUL is the 26th, `garbage` and the newline bring it to 34.
    std::istringstream in(std::string("{\"cmd\":\"step\",\"frames\":1}\0garbage\n", 34) +
                          "{\"cmd\":\"step\",\"frames\":2}\n");
    std::ostringstream out;
    // `run` returns 0 at the end of its input, with no `quit` needed.
    EXPECT_EQ(driver->run(in, out), 0);
    std::istringstream lines(out.str());
    std::vector<Json> answers;
    for (std::string l; std::getline(lines, l);)
        answers.push_back(Json::parse(l));
    ASSERT_EQ(answers.size(), 2u) << out.str();
    EXPECT_EQ(answers[0]["ok"], false);
    EXPECT_EQ(answers[0]["error"], "malformed command: a NUL byte at column 26");
    // Had the part before the NUL run, its one frame and these two would make 3.
    EXPECT_EQ(answers[1]["frame"], 2) << "the refused line ran no frame";
}

namespace {
// The command names of docs/driver.md's command table: every "cmd":"NAME" in a row's first cell.
std::set<std::string> documented_commands() {
    // If the file cannot be opened the loop never runs and the set stays empty, so the comparison
    // with the registered commands fails and does not pass unnoticed.
    std::ifstream in(std::string(SKYWAY_DOCS) + "/driver.md");
    std::set<std::string> names;
    bool in_table = false;
    for (std::string line; std::getline(in, line);) {
        // Each second-level heading switches the table on or off. A `###` heading does not match,
        // as its third character is no space, so subsections stay inside the table.
        if (line.rfind("## ", 0) == 0) in_table = line == "## Commands";
        // Skips the header row, the separator and the prose: only rows whose first cell opens with
        // a JSON object in backticks count.
        if (!in_table || line.rfind("| `{", 0) != 0) continue;
        // The row's opening bar has no space before it, so the first match is the end of the first
        // cell. Commands mentioned in later cells are left out.
        const std::string cell = line.substr(0, line.find(" | "));
        // The raw string needs its own delimiter `re`, because the pattern contains a closing
        // parenthesis followed by a quote, which would end a plain one. Static, so it is compiled
        // once and not for each row.
        static const std::regex cmd(R"re("cmd":"([^"]+)")re");
        // One cell may show several commands, or several forms of one; the set keeps each name
        // once.
        for (std::sregex_iterator m(cell.begin(), cell.end(), cmd), end; m != end; ++m)
            names.insert((*m)[1].str());
    }
    return names;
}
} // namespace

// `help` lists the one command table that the driver runs from, and the doc's table names the
// same commands: a command registered without its row, or a row left for a command that is gone,
// fails here.
TEST_F(DriverTest, HelpListsEveryRegisteredCommandAndTheDocTableNamesTheSame) {
    boot(fixtures + "/driver/waits.json");
    const Json help = ok(R"({"cmd":"help"})")["commands"];
    std::set<std::string> registered;
    // Each listed command is also really sent, with a number as its path. One that pays no heed to
    // `path` may answer without an error, which reads as an empty text and passes.
    for (const Json& c : help) {
        const std::string name = c["name"];
        const std::string line = c["help"];
        EXPECT_TRUE(registered.insert(name).second) << name << " is listed twice";
        EXPECT_FALSE(line.empty()) << name << " has no help line";
        EXPECT_EQ(line.find('\n'), std::string::npos) << name << ": one line";
        // A path of the wrong kind is refused in words, never with the JSON library's own text.
        EXPECT_THAT(ask(R"({"cmd":")" + name + R"(","path":5})").value("error", ""),
                    ::testing::Not(::testing::HasSubstr("json.exception")))
            << name;
    }
    // The comparison below would still hold if a command vanished from both the driver and the
    // doc. These names, taken from several subsystems, would then be the ones to fail.
    for (const char* name : {"load", "step", "pref", "ads", "key", "screenshot", "raycast", "help"})
        EXPECT_TRUE(registered.count(name)) << name;
    EXPECT_EQ(documented_commands(), registered);
}

// ---- through the executable ----

TEST(SkywayExecutable, DrivesAHeadlessRunOverStdio) {
    const auto data = std::filesystem::temp_directory_path() /
                      ("skyway_exe_test_data_" + std::to_string(getpid()));
    // Five lines go in: a step, a line that is no JSON, a field read, `quit`, and one more command
    // that must go unanswered.
    ExeRun r =
        run_exe("--headless --drive --data-dir " + data.string() + " --scene " + fixtures +
                    "/driver/waits.json",
                "{\"cmd\":\"step\",\"frames\":120}\n"
                "garbage\n" +
                    std::string(finished_field) + "\n{\"cmd\":\"quit\"}\n{\"cmd\":\"scene\"}\n");
    EXPECT_EQ(r.code, 0) << r.out;
    std::istringstream lines(r.out);
    std::vector<Json> answers;
    // The output also carries the standard error and whatever else the game prints, so only lines
    // that open with a brace are taken as answers.
    for (std::string l; std::getline(lines, l);)
        if (!l.empty() && l[0] == '{') answers.push_back(Json::parse(l));
    // Step, refusal, field and `quit` make four; a fifth would be the answer to the command after
    // `quit`.
    ASSERT_EQ(answers.size(), 4u) << r.out << "nothing is read after quit";
    EXPECT_EQ(answers[0]["frame"], 120);
    EXPECT_EQ(answers[1]["ok"], false);
    EXPECT_EQ(answers[2]["value"], true);
    std::filesystem::remove_all(data);
}

TEST(SkywayExecutable, RefusesABadSceneFileWithOneClearMessage) {
    // A data folder of its own: the player's may be in use by a running game.
    const auto data = std::filesystem::temp_directory_path() /
                      ("skyway_exe_test_bad_scene_" + std::to_string(getpid()));
    // `--frames 1` bounds the run, so the test ends even if the scene were accepted.
    ExeRun r = run_exe("--headless --frames 1 --data-dir " + data.string() + " --scene " +
                       fixtures + "/driver/bad_field.json");
    // Removed before the checks, so a failed one leaves no folder behind.
    std::filesystem::remove_all(data);
    EXPECT_NE(r.code, 0);
    // The message has to lead to the mistake: the file, the object in it and the field.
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
    // Set in this process because the child started by `run_exe` inherits its environment, and
    // unset right after so that later runs do not get them.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ExeRun window = run_exe("--frames 1 --data-dir " + data.string());
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
    std::filesystem::remove_all(data);
    EXPECT_EQ(window.code, 0) << window.out;
    EXPECT_THAT(window.out, ::testing::HasSubstr("the game runs headless"));
    // A bad option value exits with 2, distinct from the 1 of a window run that cannot open its
    // module.
    ExeRun bad = run_exe("--headless --frames nope");
    EXPECT_EQ(bad.code, 2);
}

// The window, GL and sound libraries come with the window module, which only a window run opens:
// the dynamic linker's list of what it loaded shows them in a window run and never headless.
TEST(SkywayExecutable, OnlyAWindowRunLoadsTheWindowAndSoundLibraries) {
    const auto data = std::filesystem::temp_directory_path() /
                      ("skyway_exe_test_libs_" + std::to_string(getpid()));
    // Makes the dynamic linker print its library searches on standard error, which `run_exe` mixes
    // into the output by default. The variable stays set for both runs, so the two lists are made
    // the same way.
    setenv("LD_DEBUG", "libs", 1);
    ExeRun headless = run_exe("--headless --frames 2 --data-dir " + data.string());
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ExeRun window = run_exe("--frames 2 --data-dir " + data.string());
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("LD_DEBUG");
    std::filesystem::remove_all(data);
    EXPECT_EQ(headless.code, 0) << headless.out;
    EXPECT_EQ(window.code, 0) << window.out;
    // The names are cut before the version suffix, and each must be missing from one run and
    // present in the other. The window run thus proves that the search text is right.
    for (const char* lib : {"libSDL2-2.0", "libSDL2_mixer", "libepoxy", "skyway_window"}) {
        EXPECT_THAT(headless.out, ::testing::Not(::testing::HasSubstr(lib))) << lib;
        EXPECT_THAT(window.out, ::testing::HasSubstr(lib)) << lib;
    }
}

// A window run without its module (an install that lost a file) says which file it needs and
// stops; a headless run of the same executable does not need it.
TEST(SkywayExecutable, AWindowRunWithoutItsModuleSaysWhatIsMissing) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("skyway_exe_test_no_module_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto exe = dir / "skyway";
    // Only the executable is copied, so the folder it runs from has no module beside it.
    std::filesystem::copy_file(SKYWAY_BINARY, exe);
    // `run_exe` starts the built executable, so the copy needs its own runner. Reading to the end
    // comes before `pclose`, which waits for the child and gives the status its exit code is taken
    // from.
    auto run = [&](const std::string& args) {
        const std::string cmd = exe.string() + " " + args + " --data-dir " +
                                (dir / "data").string() + " </dev/null 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        std::array<char, 4096> buf;
        while (size_t k = fread(buf.data(), 1, buf.size(), p))
            out.append(buf.data(), k);
        return ExeRun{WEXITSTATUS(pclose(p)), out};
    };
    const ExeRun window = run("--frames 1");
    const ExeRun headless = run("--headless --frames 1");
    // Only after both runs, which need the copied executable and the data folder.
    std::filesystem::remove_all(dir);
    EXPECT_EQ(window.code, 1) << window.out;
    EXPECT_THAT(window.out, ::testing::HasSubstr("cannot open the window module"));
    // The full path is expected, in the folder of the executable that was started.
    EXPECT_THAT(window.out, ::testing::HasSubstr((dir / "skyway_window.so").string()));
    EXPECT_THAT(window.out, ::testing::HasSubstr("--headless"));
    EXPECT_EQ(headless.code, 0) << headless.out;
}

TEST(SkywayExecutable, RunsTheGeneratedScenesHeadless) {
    const auto data = std::filesystem::temp_directory_path() /
                      ("skyway_exe_test_data2_" + std::to_string(getpid()));
    // Scenes are given by index and by name. The inner quotes are for the shell, which would
    // otherwise split the last name into three arguments.
    for (const char* scene : {"0", "MainMenu", "Mode1", "\"Test Scene 1\""}) {
        ExeRun r = run_exe(std::string("--headless --frames 30 --data-dir ") + data.string() +
                           " --scene " + scene);
        EXPECT_EQ(r.code, 0) << scene << ": " << r.out;
        // 30 frames at 60 a second are 0.5 game seconds. The wall time and the speed differ from
        // run to run, so the pattern takes any number there.
        EXPECT_THAT(r.out, ::testing::ContainsRegex("30 frames, 0.5 game seconds in [0-9.]+ "
                                                    "wall seconds: [0-9]+ game seconds per wall "
                                                    "second"))
            << "the exit line says how fast the run went";
    }
    std::filesystem::remove_all(data);
}
