// The driver's `ads` and `events` commands on the whole game, with the service in a scene of its
// own and the networks on the "always" profile.

#include "app/driver_fixture.h"
#include "builder/scene_builder.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace sky;
using namespace sky::app;

namespace {

// Boots the whole game on a small scene written by the fixture, with one banner, one rectangle and
// one interstitial, so the expected counts follow from this file alone.
class DriverAds : public test::DriverFixture {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir);
        using namespace sky::content;
        SceneBuilder scene("Splash");
        scene.object(
            ObjectBuilder("AdsManager")
                .child(ObjectBuilder("Cover").inactive())
                .component("AdsManager", {{"bannerReferences", {{{"bannerID", "b"}}}},
                                          {"rectBannerReference", {{{"rectBannerID", "r"}}}},
                                          {"interstitialReferences", {{{"interstitialId", "i"}}}},
                                          {"secondaryGameId", "game"},
                                          {"coverForInterstitial", ref("AdsManager/Cover")},
                                          {"isShowTestAds", true}}));
        // The temporary stream closes at the end of the statement, so the scene is fully on disk
        // before a test boots from it.
        std::ofstream(dir / "splash.json") << scene.text();
    }
    // Hides the base fixture's boot, hence the qualified call below. The memory size and ad
    // profile are fixed here so that each test starts from the same device and the same network
    // behaviour.
    void boot(std::optional<std::filesystem::path> settings = std::nullopt) {
        Options o = driving((dir / "splash.json").string());
        o.device_memory_mb = 4096;
        o.ads_profile = "always";
        o.settings_file = settings;
        DriverFixture::boot(o);
    }
};

} // namespace

TEST_F(DriverAds, ReadsTheServiceAndRunsARewardedAdToItsEnd) {
    boot();
    // Three seconds leave time for both networks to initialise and for the first loads to be
    // answered; the 3 fills checked below are one for each unit in the scene.
    ok(R"({"cmd":"step","seconds":3})");
    Json a = ok(R"({"cmd":"ads"})");
    EXPECT_EQ(a["profile"], "always");
    EXPECT_EQ(a["service"]["path"], "Persistent/AdsManager");
    EXPECT_EQ(a["service"]["rewarded"], "idle");
    EXPECT_EQ(a["service"]["fields"]["_primaryInitialized"], true);
    EXPECT_EQ(a["service"]["chainRequests"]["interstitial"], Json::array({1}));
    EXPECT_EQ(a["primary"]["fills"], 3);

    // The reward is chosen before the ad is asked for, because the request carries the id: it
    // shows up as rewardId 4 in the request and again in lastEnd.
    ok(R"({"cmd":"set","component":"AdsManager","field":"rewardId","value":4})");
    ok(R"({"cmd":"call","component":"AdsManager","op":"ShowRewardedVideoAd"})");
    a = ok(R"({"cmd":"ads"})");
    EXPECT_EQ(a["service"]["rewarded"], "waiting");
    // No level here: the request is nobody's, and its reward will go nowhere.
    EXPECT_EQ(a["service"]["request"],
              (Json{{"id", 1}, {"rewardId", 4}, {"requester", nullptr}, {"showing", false}}));
    EXPECT_TRUE(a["service"]["lastEnd"].is_null());
    ok(R"({"cmd":"step","seconds":2})");
    a = ok(R"({"cmd":"ads"})");
    EXPECT_EQ(a["service"]["rewarded"], "showing");
    ASSERT_FALSE(a["onScreen"].empty());
    EXPECT_EQ(a["onScreen"].back()["kind"], "rewarded");
    // Together with the 2 s above this outlasts the ad's countdown, after which the profile closes
    // the ad without a command.
    ok(R"({"cmd":"step","seconds":11})");
    a = ok(R"({"cmd":"ads"})");
    EXPECT_EQ(a["service"]["rewarded"], "idle");
    EXPECT_EQ(a["service"]["cover"], false);
    EXPECT_EQ(a["secondary"]["completed"], 1);
    EXPECT_TRUE(a["service"]["request"].is_null());
    // "paid" describes how the ad ended, not who received the reward, so it is true even though
    // the request had no requester.
    EXPECT_EQ(a["service"]["lastEnd"],
              (Json{{"id", 1}, {"rewardId", 4}, {"outcome", "paid"}, {"paid", true}}));

    EXPECT_EQ(ok(R"({"cmd":"ads","profile":"never"})")["profile"], "never");
    // Sent straight to the driver and parsed here, since this reply is expected to report a
    // failure.
    Json bad = Json::parse(driver->handle_line(R"({"cmd":"ads","profile":"manual"})"));
    EXPECT_FALSE(bad["ok"].get<bool>());
}

TEST_F(DriverAds, ListsTheEventsLoggedSoFarAndWritesThemAsJsonLines) {
    boot();
    ok(R"({"cmd":"step","frames":2})"); // the start-up's dependency check answers
    ok(R"({"cmd":"call","component":"AdsManager","op":"LogEvent","arg":"Main_Menu"})");
    ok(R"({"cmd":"call","component":"AdsManager","op":"LogEvent","arg":"Garage_Panel"})");
    EXPECT_EQ(ok(R"({"cmd":"events"})")["events"], Json::array({"Main_Menu", "Garage_Panel"}));
    // Read while the game is still running, so the events have to reach the file as they are
    // logged and not only at shutdown.
    std::ifstream in(dir / "data" / "analytics.jsonl");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    const Json first = Json::parse(line);
    EXPECT_EQ(first["name"], "Main_Menu");
    // Session and time differ from run to run, so only their type is checked.
    EXPECT_TRUE(first["session"].is_string());
    EXPECT_TRUE(first["time"].is_string());
}

TEST_F(DriverAds, ASettingsFileWithAnUnknownKeyIsRefused) {
    // The key differs from the service's field rewardedVideoAdID only in the case of its last
    // letter; such a near miss must stop the boot instead of being ignored.
    std::ofstream(dir / "settings.json") << R"({"ads": {"rewardedVideoAdId": "typo"}})";
    Options o;
    o.headless = true;
    o.scene = (dir / "splash.json").string();
    o.data_dir = dir / "data";
    o.settings_file = dir / "settings.json";
    // The game is built directly, not through the fixture's boot, so that the failed status can be
    // inspected.
    Game g(o);
    Status s = g.boot();
    ASSERT_FALSE(s.ok());
    // The message has to give the section as well as the key, so that the entry can be found in
    // the file.
    EXPECT_NE(s.error().message.find("ads.rewardedVideoAdId"), std::string::npos);
}

TEST_F(DriverAds, TheSettingsMakeTheAnalyticsClientThrowAndTheGameGoesOn) {
    std::ofstream(dir / "settings.json") << R"({"analytics": {"logThrows": true}})";
    boot(dir / "settings.json");
    // The same two frames as in the events test, which lets start-up finish; the empty list below
    // then comes from the throw and not from logging too early.
    ok(R"({"cmd":"step","frames":2})");
    Json a = ok(R"({"cmd":"call","component":"AdsManager","op":"LogEvent","arg":"Main_Menu"})");
    // The exception must stop inside the service: the call reports no throw, and the event that
    // failed is not listed.
    EXPECT_EQ(a["threw"], false);
    EXPECT_TRUE(ok(R"({"cmd":"events"})")["events"].empty());
}

TEST_F(DriverAds, ClosesTheFullScreenAdWithItsCloseButtonAsThePlayerWould) {
    boot();
    // Sends a line that must be refused and returns its error text, or an empty string if the
    // reply has none, which then fails the caller's search.
    auto error = [&](const std::string& line) {
        Json a = Json::parse(driver->handle_line(line));
        EXPECT_FALSE(a["ok"].get<bool>()) << line << " -> " << a.dump();
        return a.value("error", "");
    };
    ok(R"({"cmd":"step","seconds":3})");
    EXPECT_EQ(ok(R"({"cmd":"ads"})")["playerCloses"], false) << "driven: the profile closes ads";
    EXPECT_NE(error(R"({"cmd":"ads","close":true})").find("no full-screen ad is up"),
              std::string::npos);
    EXPECT_NE(error(R"({"cmd":"ads","close":false})").find("\"close\": expected true, got false"),
              std::string::npos);
    EXPECT_NE(error(R"({"cmd":"ads","playerCloses":1})").find("\"playerCloses\""),
              std::string::npos);

    // From here the ad waits for a close command, where the rewarded test above saw it end by
    // itself.
    EXPECT_EQ(ok(R"({"cmd":"ads","playerCloses":true})")["playerCloses"], true);
    ok(R"({"cmd":"set","component":"AdsManager","field":"rewardId","value":4})");
    ok(R"({"cmd":"call","component":"AdsManager","op":"ShowRewardedVideoAd"})");
    ok(R"({"cmd":"step","seconds":2})");
    // The ad is up after 2 s but its countdown is still running, so closing is refused for a
    // different reason than when nothing was on screen.
    EXPECT_NE(error(R"({"cmd":"ads","close":true})").find("no close button yet"),
              std::string::npos);
    // Twelve seconds in all, past the countdown; secondsLeft stops at 0 and does not go negative
    // while the ad waits.
    ok(R"({"cmd":"step","seconds":10})");
    Json a = ok(R"({"cmd":"ads"})");
    EXPECT_EQ(a["service"]["rewarded"], "showing") << "past its countdown it waits for the player";
    EXPECT_EQ(a["onScreen"].back()["secondsLeft"], 0.0);

    a = ok(R"({"cmd":"ads","close":true})");
    EXPECT_EQ(a["closed"], (Json{{"network", "secondary"},
                                 {"kind", "rewarded"},
                                 {"at", Json::array({1240.0, 40.0})}}));
    // The close is handled by the service in the next frame, so the state is read after one step.
    ok(R"({"cmd":"step","frames":1})");
    a = ok(R"({"cmd":"ads"})");
    EXPECT_EQ(a["service"]["rewarded"], "idle");
    EXPECT_EQ(a["secondary"]["completed"], 1) << "closed after the countdown: watched to the end";
}
