// The local analytics client: the JSON-lines log, the collection switch, and its settings.

#include "platform/telemetry/client.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace sky;
using namespace sky::telemetry;

// Drives the analytics client through its log file, its dependency check and its settings parser.
// Events reach the log only after collection is switched on, one JSON object to a line. A check's
// answer is delivered through a callback while the client is advanced, not as a return value.
TEST(TelemetryClient, LogsEventsAsJsonLinesOnlyWhileCollecting) {
    const auto file =
        std::filesystem::temp_directory_path() / "skyway_telemetry_test" / "analytics.jsonl";
    // A log left by an earlier run would upset the line count.
    std::filesystem::remove_all(file.parent_path());
    {
        // The inner block destroys the client before its file is read back.
        Client c(Settings{}, file);
        c.log_event("dropped");
        c.set_collection_enabled(true);
        c.log_event("Main_Menu");
        c.log_event("quote\" and \n newline");
        EXPECT_EQ(c.events(), (std::vector<std::string>{"Main_Menu", "quote\" and \n newline"}));
    }
    std::ifstream in(file);
    std::vector<nlohmann::json> lines;
    // Reading line by line works only if the newline inside the event name was written escaped.
    for (std::string l; std::getline(in, l);)
        lines.push_back(nlohmann::json::parse(l));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["name"], "quote\" and \n newline");
    EXPECT_EQ(lines[0]["session"], lines[1]["session"]);
    EXPECT_EQ(lines[0]["time"].get<std::string>().back(), 'Z');
    std::filesystem::remove_all(file.parent_path());
}

TEST(TelemetryClient, AChecksAnswerWaitsForItsTimeAndTheFrame) {
    Settings s;
    s.dependency_status = 2;
    s.check_seconds = 0.5;
    Client c(s);
    // -1 stands for no answer yet and differs from the configured status 2.
    int got = -1;
    c.check_dependencies([&](int code) { got = code; });
    c.advance(0.4);
    EXPECT_EQ(got, -1);
    c.advance(0.5);
    EXPECT_EQ(got, 2);
    EXPECT_EQ(c.pending_checks(), 0u);
}

TEST(TelemetryClient, SettingsAreCheckedKeyByKey) {
    EXPECT_TRUE(parse_settings(nlohmann::json{{"dependencyStatus", 3}, {"logThrows", true}}).ok());
    // In order: a string for a number, a key in the wrong case, a negative duration, and a list in
    // place of an object.
    for (const char* bad : {R"({"dependencyStatus": "0"})", R"({"logthrows": true})",
                            R"({"checkSeconds": -1})", "[]"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parse_settings(nlohmann::json::parse(bad)).ok());
    }
}
