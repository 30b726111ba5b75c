// The garage: entering it, the arrows at both ends and after the not-enough-coins dialogue, the
// stat bars and their easing, buying a car, trying one by ad, and the camera's orbit.

#include "frontend/menu_fixture.h"
#include "platform/core/game_object.h"
#include "platform/ui/text.h"
#include "progress/keys.h"

namespace sky::test {
namespace {

namespace keys = progress::keys;

// The fixture has three cars. Car 0 can be played from the start, car 1 costs 1000 and car 2 costs
// 5000. Their top speeds are 150, 240 and 300, and the easing works with shares of the highest.
class Garage : public MenuFixture {
protected:
    /// The menu, its cover lifted, with the garage open on the saved car.
    MainMenuManager& in_garage() {
        // The reference belongs to this visit's controller. Another visit replaces it, so a test
        // that visits again must not keep using the old one.
        MainMenuManager& m = visit();
        seconds(2);
        m._PlayBtn();
        return m;
    }
    /// Which car models are active.
    std::vector<int> active_cars() {
        std::vector<int> out;
        for (int i = 0; i < 3; ++i)
            if (shown("Garage/Cars/Car" + std::to_string(i))) out.push_back(i);
        return out;
    }
    std::vector<bool> offers() {
        return {shown("UI/BuyBtn"), shown("UI/TryNowBtn"), shown("UI/PlayBtnVehicleSelection")};
    }
    const std::vector<bool> for_sale{true, true, false}, playable{false, false, true};
    bool orbit_on() { return frontend::GarageCamera::instance->isGarage; }
};

TEST_F(Garage, EnteringShowsTheSavedCarsStatsAtOnceAndLogsTheGarage) {
    ads_ready();
    prefs().set_int(keys::selected_vehicle, 1);
    MainMenuManager& m = in_garage();
    EXPECT_EQ(events().back(), "Garage_Panel");
    EXPECT_TRUE(shown("UI/GaragePanel"));
    EXPECT_FALSE(shown("UI/MainPanel"));
    EXPECT_EQ(offers(), for_sale);
    EXPECT_FLOAT_EQ(bar("TopSpeed"), 240);
    EXPECT_FLOAT_EQ(bar("Brake"), 24);
    EXPECT_EQ(text("UI/TopSpeedText"), "240");
    EXPECT_EQ(text("UI/HandlingText"), "30");
    EXPECT_EQ(text("UI/AcclerationText"), "80");
    EXPECT_EQ(text("UI/BrakeText"), "24");
    EXPECT_EQ(m.carPriceValue, 1000);
    EXPECT_EQ(text("UI/CarPrice"), "1000");
    // The price is shown and hidden through its Text component, so the check reads enabled() and
    // not the object's active state.
    EXPECT_TRUE(obj("UI/CarPrice").get_component<Text>()->enabled());
    EXPECT_TRUE(shown("UI/CoinsBG"));
    step(1);
    EXPECT_FLOAT_EQ(bar("Accleration"), 80) << "no easing runs: the frame keeps the values";
}

TEST_F(Garage, AtStartTheBarsGrowFromEmptyToTheSavedCarsStats) {
    visit();
    // The first frame of an easing draws its starting point, here empty bars.
    step(1);
    EXPECT_NEAR(bar("TopSpeed"), 0, 1e-3f);
    // Half the duration gives half the stats: 150 / 2 = 75 and 20 / 2 = 10. The tolerances leave
    // room for frame timing.
    seconds(menu_lerp_duration / 2);
    EXPECT_NEAR(bar("TopSpeed"), 75, 4);
    EXPECT_NEAR(bar("Handling"), 10, 0.6f);
    // This passes the end by half a duration, and the bars must rest on the stats without
    // overshooting.
    seconds(menu_lerp_duration);
    EXPECT_FLOAT_EQ(bar("TopSpeed"), 150);
    EXPECT_FLOAT_EQ(bar("Handling"), 20);
    EXPECT_FLOAT_EQ(bar("Accleration"), 50);
    EXPECT_FLOAT_EQ(bar("Brake"), 15);
}

TEST_F(Garage, TheArrowsStepThroughTheCarsAndStopAtBothEnds) {
    MainMenuManager& m = in_garage();
    m._NextBtnGaragePanel();
    EXPECT_EQ(m.currentVehicleIndex, 1);
    EXPECT_EQ(active_cars(), std::vector<int>{1});
    EXPECT_TRUE(shown("UI/PreviousButton"));
    EXPECT_TRUE(shown("UI/NextButton"));
    // Looking at a car already saves it as the selected one, although it is still for sale.
    EXPECT_EQ(prefs().get_int(keys::selected_vehicle), 1);
    EXPECT_EQ(offers(), for_sale);
    EXPECT_EQ(obj("Garage/Cars/Car1").transform().position(), Vec3(0, 0, 10)) << "on the stand";

    m._NextBtnGaragePanel();
    EXPECT_EQ(m.currentVehicleIndex, 2);
    EXPECT_FALSE(shown("UI/NextButton")) << "the last car";
    EXPECT_EQ(text("UI/CarPrice"), "5000");

    m._PreviousBtnGaragePanel();
    m._PreviousBtnGaragePanel();
    EXPECT_EQ(m.currentVehicleIndex, 0);
    EXPECT_FALSE(shown("UI/PreviousButton")) << "the first car";
    EXPECT_TRUE(shown("UI/NextButton"));
    EXPECT_EQ(offers(), playable);
    EXPECT_FALSE(obj("UI/CarPrice").get_component<Text>()->enabled());
    EXPECT_FALSE(shown("UI/CoinsBG"));

    // Pressed at the first car (the arrow hidden, pressed through the driver): the same car.
    m._PreviousBtnGaragePanel();
    EXPECT_EQ(m.currentVehicleIndex, 0);
    EXPECT_EQ(active_cars(), std::vector<int>{0});
    EXPECT_FALSE(shown("UI/PreviousButton"));
}

TEST_F(Garage, AfterTheNotEnoughCoinsDialogueBothArrowsShowAndTheEndArrowReshowsTheSameCar) {
    prefs().set_float(keys::level_complete_points, 10);
    prefs().set_int(keys::selected_vehicle, 2);
    MainMenuManager& m = in_garage();
    // The arrow is hidden because car 2 is the last one. Its return after the dialogue is what
    // leaves an arrow with no car behind it.
    ASSERT_FALSE(shown("UI/NextButton"));
    m.BuyCar();
    EXPECT_TRUE(shown("UI/NotEnoughCoinsPanel"));
    EXPECT_FALSE(shown("UI/NextButton"));
    EXPECT_FALSE(shown("UI/PreviousButton"));
    EXPECT_FALSE(shown("UI/BackBtnVehicleSelection"));
    EXPECT_FALSE(orbit_on());

    m._OkBtnNotEnoughCoinsPanel();
    EXPECT_FALSE(shown("UI/NotEnoughCoinsPanel"));
    EXPECT_TRUE(shown("UI/NextButton"));
    EXPECT_TRUE(shown("UI/PreviousButton"));
    EXPECT_TRUE(shown("UI/BackBtnVehicleSelection"));
    EXPECT_TRUE(orbit_on());

    seconds(1);
    press("UI/NextButton");
    EXPECT_EQ(m.currentVehicleIndex, 2);
    EXPECT_EQ(active_cars(), std::vector<int>{2});
    EXPECT_TRUE(shown("UI/NextButton")) << "nothing else changes: the arrow stays";
    EXPECT_EQ(m.timeElapsed, 0) << "the easing restarts";
    // Both are 300 / 300, so the bar has no way to go and reads 300 in the next frame.
    EXPECT_FLOAT_EQ(m.S_PV, m.S_CV) << "from the same car's stats";
    EXPECT_EQ(prefs().get_int(keys::selected_vehicle), 2);
    EXPECT_FLOAT_EQ(prefs().get_float(keys::level_complete_points), 10);
    EXPECT_EQ(offers(), for_sale);
    step(1);
    EXPECT_FLOAT_EQ(bar("TopSpeed"), 300);
}

TEST_F(Garage, ASecondArrowDuringTheEasingStartsFromTheShownCarsFullStats) {
    MainMenuManager& m = in_garage();
    m._NextBtnGaragePanel(); // car 0 to car 1
    seconds(menu_lerp_duration / 2);
    const float halfway = bar("TopSpeed");
    // The middle between 150 and 240 is 195. The bounds make sure that the bar is clearly between
    // the two cars when the second press comes.
    ASSERT_GT(halfway, 160);
    ASSERT_LT(halfway, 230);

    m._NextBtnGaragePanel(); // car 1 to car 2, while the bars are still on their way
    // The starting shares are car 1's stats over the highest ones, 240 / 300 = 0.8 for the top
    // speed, and not what the bar showed, about 195 / 300 = 0.65.
    EXPECT_FLOAT_EQ(m.S_PV, 240.f / 300);
    EXPECT_FLOAT_EQ(m.H_PV, 30.f / 40);
    EXPECT_FLOAT_EQ(m.A_PV, 80.f / 100);
    EXPECT_FLOAT_EQ(m.B_PV, 24.f / 30);
    EXPECT_EQ(text("UI/TopSpeedText"), "300") << "the labels show the new car at once";
    EXPECT_EQ(text("UI/BrakeText"), "30");
    step(1);
    EXPECT_NEAR(bar("TopSpeed"), 240, 1e-3f) << "the bar jumps to the old car's full stat";
    seconds(menu_lerp_duration);
    EXPECT_FLOAT_EQ(bar("TopSpeed"), 300);
    EXPECT_FLOAT_EQ(bar("Handling"), 40);
}

TEST_F(Garage, BuyingNeedsABalanceOfAtLeastThePrice) {
    struct Case {
        float balance;
        bool bought;
        const char* label; ///< the balance labels afterwards
    };
    // 1000 is exactly the price and must be enough, 999 is one short, and 1500.5 shows that the
    // fraction survives: 1500.5 - 1000 leaves 500.5. Whole balances are written without decimals.
    const Case cases[] = {{1000, true, "0"}, {999, false, "999"}, {1500.5f, true, "500.5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.balance);
        // Each case gets an empty store. Otherwise the car bought with 1000 would still be owned
        // when 999 is tried. The store has to be in place before the visit that reads it.
        prefs::install(prefs::Store::in_memory());
        prefs().set_float(keys::level_complete_points, c.balance);
        prefs().set_int(keys::selected_vehicle, 1);
        MainMenuManager& m = in_garage();
        m.BuyCar();
        EXPECT_EQ(prefs().get_int(keys::vehicle_status(1)), c.bought ? 1 : 0);
        EXPECT_FLOAT_EQ(prefs().get_float(keys::level_complete_points),
                        c.bought ? c.balance - 1000 : c.balance);
        EXPECT_EQ(shown("UI/NotEnoughCoinsPanel"), !c.bought);
        EXPECT_EQ(offers(), c.bought ? playable : for_sale) << "buy and try go together";
        for (const char* label : {"UI/Coins", "UI/CoinsTotal", "UI/CoinsModes"})
            EXPECT_EQ(text(label), c.label) << label;
        EXPECT_EQ(obj("UI/CarPrice").get_component<Text>()->enabled(), !c.bought);
        EXPECT_EQ(shown("UI/CoinsBG"), !c.bought);
        EXPECT_EQ(orbit_on(), c.bought);
    }
}

TEST_F(Garage, ACarLeftByBackIsShownForSaleAtTheNextVisit) {
    MainMenuManager& m = in_garage();
    m._NextBtnGaragePanel();
    m._BackBtn(0);
    EXPECT_EQ(prefs().get_int(keys::selected_vehicle), 1);
    visit();
    // The visit opens on the car last looked at, not on the last one that could be played.
    EXPECT_EQ(active_cars(), std::vector<int>{1});
    EXPECT_EQ(offers(), for_sale);
}

TEST_F(Garage, ATriedCarCanBePlayedUntilTheButtonsAreRecomputed) {
    ads::AdsManager& ads = ads_ready();
    prefs().set_int(keys::selected_vehicle, 1);
    MainMenuManager& m = in_garage();
    seconds(3.1); // the entry's ad cover is down

    press("UI/TryNowBtn");
    EXPECT_EQ(ads.rewardId, 1);
    EXPECT_EQ(offers(), for_sale) << "nothing changes before the ad pays";
    answer_rewarded(Answer::finished(Choice::watch));
    until([&] { return shown("UI/PlayBtnVehicleSelection"); });
    EXPECT_EQ(offers(), playable);
    // The trial is not written to the store: the status stays 0, and that is why a recompute takes
    // the play button away again.
    EXPECT_EQ(prefs().get_int(keys::vehicle_status(1)), 0) << "the car is not owned";
    EXPECT_TRUE(shown("UI/CoinsBG")) << "the price stays";
    EXPECT_EQ(prefs().get_int(keys::selected_vehicle), 1);

    // The next recompute, one step away and back, offers the car for sale again.
    m._NextBtnGaragePanel();
    m._PreviousBtnGaragePanel();
    EXPECT_EQ(offers(), for_sale);

    // And so does the next visit after trying it again.
    press("UI/TryNowBtn");
    answer_rewarded(Answer::finished(Choice::watch));
    until([&] { return shown("UI/PlayBtnVehicleSelection"); });
    visit();
    EXPECT_EQ(offers(), for_sale);
}

TEST_F(Garage, ARewardGrantedWithoutARequestReachesTheMenuOfThisVisit) {
    // The driver and tests grant reward 1 directly: it goes to the registered menu controller.
    ads::AdsManager& ads = ads_ready();
    prefs().set_int(keys::selected_vehicle, 1);
    in_garage();
    in_garage(); // a second visit: the first controller is gone
    // The try button was not pressed in this visit, so the id that it would have left is set by
    // hand.
    ads.rewardId = 1;
    ads.OnRewardedVideoComplete();
    EXPECT_EQ(offers(), playable);
}

TEST_F(Garage, AnUnpaidTryOrNoAdServiceLeavesTheOffers) {
    {
        // This part has to come before ads_ready, while there is no ad service; the try button
        // must then leave the offers as they are.
        prefs().set_int(keys::selected_vehicle, 1);
        MainMenuManager& m = in_garage();
        m.TryNowButton();
        step(2);
        EXPECT_EQ(offers(), for_sale) << "without the ad service";
    }
    ads_ready();
    in_garage();
    seconds(3.1);
    press("UI/TryNowBtn");
    answer_rewarded(Answer::finished(Choice::skip));
    step(2);
    EXPECT_EQ(offers(), for_sale);
    // The recorded end shows that the request did reach the ad service for reward 1, so the offers
    // stayed because the ad was unpaid and not because nothing ran.
    ASSERT_TRUE(ads::AdsManager::Instance->last_rewarded_end());
    EXPECT_EQ(ads::AdsManager::Instance->last_rewarded_end()->rewardId, 1);
    EXPECT_FALSE(ads::AdsManager::Instance->last_rewarded_end()->paid());
}

// ---- the orbit ----

class Orbit : public Garage {
protected:
    // Each event gets its own frame, so the camera sees the drag as several small moves. From 400
    // to 500 in 4 steps the pointer is at 425, 450, 475 and 500; the last move lands on the end,
    // and the release adds no distance.
    void drag(Vec2 from, Vec2 to, int steps = 4) {
        input().pointer({DevicePointerEvent::Kind::down, from, 0});
        step(1);
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            input().pointer({DevicePointerEvent::Kind::move, from + (to - from) * t, 0});
            step(1);
        }
        input().pointer({DevicePointerEvent::Kind::up, to, 0});
        step(1);
    }
    Transform& camera() { return obj("Garage/Camera").transform(); }
    static constexpr Vec3 stand{0, 0, 10};
};

TEST_F(Orbit, DraggingTurnsTheCameraAroundTheCarAtItsDistanceLookingAtIt) {
    visit();
    const Vec3 start = camera().position();
    drag({400, 300}, {500, 300});
    EXPECT_EQ(camera().position(), start) << "not on the main panel";
    menu()._PlayBtn();
    drag({400, 300}, {500, 300}); // 100 px at 0.5 degrees a pixel
    const Vec3 offset = camera().position() - stand;
    EXPECT_NEAR(glm::length(offset), 10, 1e-3f);
    EXPECT_NEAR(offset.y, 0, 1e-3f);
    // It started on the car's -z side (yaw 180) and turned 50 degrees.
    EXPECT_NEAR(frontend::GarageCamera::instance->yaw(), 130, 1e-2f);
    // The offset points from the car to the camera, so looking at the car means facing along its
    // negative, a dot product of 1.
    EXPECT_NEAR(glm::dot(camera().forward(), -glm::normalize(offset)), 1, 1e-4f);

    drag({500, 300}, {500, 500}); // down: the camera rises, up to the highest angle
    // The camera was level, and 200 px at the rate above would ask for 100 degrees; the pitch
    // stops at 40. At distance 10 that is a height of 10 * sin 40, about 6.4, hence the bound of 6
    // below.
    EXPECT_NEAR(frontend::GarageCamera::instance->pitch(), 40, 1e-3f);
    EXPECT_NEAR(glm::length(camera().position() - stand), 10, 1e-3f);
    EXPECT_GT(camera().position().y, 6);
}

TEST_F(Orbit, TheCameraStaysWhileTheFlagIsClearAndADragThatBeganThenDoesNotResume) {
    prefs().set_float(keys::level_complete_points, 0);
    prefs().set_int(keys::selected_vehicle, 1);
    MainMenuManager& m = in_garage();
    const Vec3 before = camera().position();
    m.BuyCar(); // not enough coins: the dialogue stops the orbit
    drag({400, 300}, {600, 200});
    EXPECT_EQ(camera().position(), before);

    // A drag held across the dialogue's close does not start turning half-way.
    input().pointer({DevicePointerEvent::Kind::down, {400, 300}, 0});
    // This frame lets the press be seen while the flag is still clear, which is what rules the
    // drag out after the close.
    step(1);
    m._OkBtnNotEnoughCoinsPanel();
    input().pointer({DevicePointerEvent::Kind::move, {450, 300}, 0});
    step(1);
    EXPECT_EQ(camera().position(), before);
    // The held drag has to be released, or the next press would not begin a new one.
    input().pointer({DevicePointerEvent::Kind::up, {450, 300}, 0});
    step(1);

    drag({400, 300}, {450, 300});
    EXPECT_NE(camera().position(), before) << "a new drag orbits again";
}

} // namespace
} // namespace sky::test
