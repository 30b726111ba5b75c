// The set pieces with a course of their own in time: the spaceship pick-up on level 25 and the
// balls let loose onto the track.

#include "track/track_fixture.h"

using namespace sky;
using namespace sky::test;

namespace {

class SetPieces : public TrackFixture {
protected:
    /// Gives `obj` a component of the game's type `type`, disabled, when the game has that type.
    static Component* add_if_known(GameObject& obj, const char* type, bool enabled) {
        const TypeInfo* t = TypeRegistry::global().find(type);
        if (!t) return nullptr;
        Component& c = obj.add_component(*t);
        c.set_enabled(enabled);
        return &c;
    }
};

} // namespace

TEST_F(SetPieces, TheSpaceshipShowsItsBeamAfterOneSecondLiftsTheCarAfterFiveAndTakesIt) {
    start_driving(24, {{"PickUp", "SpaceShipTrigger", {0, 300, 0}, {1, 1, 1}, 0},
                       {"Hide", "SelectedCarHide", {0, 310, 0}, {1, 1, 1}, 0}});
    // Components of the movers, where the game has them; without one the row goes on.
    Component* fighter = add_if_known(obj("SetPieces/Fighter"), "MoveTowards", true);
    Component* lift = add_if_known(car(), "MoveUpwards", false);
    Component* away = add_if_known(obj("SetPieces/SpaceShip"), "SpaceShipMoveToSpace", false);

    td().OnTriggerEnter(volume("PickUp"));
    if (fighter) {
        EXPECT_FALSE(fighter->enabled()) << "the fighter stops where it is";
    }
    seconds(0.95);
    EXPECT_FALSE(active("SetPieces/Beam"));
    seconds(0.1);
    EXPECT_TRUE(active("SetPieces/Beam"));
    seconds(3.85);
    if (lift) {
        EXPECT_FALSE(lift->enabled());
    }
    EXPECT_TRUE(td().sequence_running("SpaceShipSpawning"));
    seconds(0.1);
    if (lift) {
        EXPECT_TRUE(lift->enabled()) << "the car rises 5 s after entry";
    }
    EXPECT_FALSE(td().sequence_running("SpaceShipSpawning"));

    td().OnTriggerEnter(volume("Hide"));
    if (lift) {
        EXPECT_FALSE(lift->enabled());
    }
    EXPECT_FALSE(active("SetPieces/Beam"));
    seconds(0.45);
    EXPECT_TRUE(car().active_self());
    seconds(0.1);
    EXPECT_FALSE(car().active_self()) << "gone 0.5 s after it reached the ship";
    if (away) {
        EXPECT_TRUE(away->enabled());
    }
}

TEST_F(SetPieces, TheBallsFallOnlyOnceTheirVolumeIsEntered) {
    start_driving(5, {{"Balls", "BallMovementTrigger", {0, 300, 0}, {1, 1, 1}, 0}});
    GameObject& ball = obj("Levels/Level5/SetPieces/Ball0");
    const float y0 = ball.transform().position().y;
    seconds(1);
    EXPECT_EQ(ball.transform().position().y, y0);
    td().OnTriggerEnter(volume("Balls"));
    for (const Ref<GameObject>& b : level_manager().balls)
        EXPECT_FALSE(b->get_component<Rigidbody>()->is_kinematic());
    seconds(0.5);
    EXPECT_LT(ball.transform().position().y, y0 - 0.5f);
    td().OnTriggerEnter(volume("Balls")); // a second entry changes nothing
    EXPECT_TRUE(volume("Balls").enabled());
}
