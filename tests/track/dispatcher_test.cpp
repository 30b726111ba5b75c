// The trigger dispatcher on the player vehicle: a car driven through real volumes for one row of
// each kind, and every other row by its tag against what it changes.

#include "platform/render/particle_system.h"
#include "platform/sound/audio_source.h"
#include "track/rotation_adjuster.h"
#include "track/track_fixture.h"

#include <algorithm>
#include <map>

using namespace sky;
using namespace sky::test;

namespace {

// Two kinds of test share this fixture. Some drive the car through real volumes and wait for each
// effect; the others call the dispatcher's enter and exit handlers directly and compare snapshots
// of the level. A snapshot covers flags, counters, set pieces, sounds, animators, objects and
// physics settings, so an effect that a row should not have shows up as an extra change. Something
// the snapshot does not list goes unnoticed, so a new kind of effect needs an entry in observe().
class Dispatcher : public TrackFixture {
protected:
    /// Everything a row may change, as text, so that two snapshots compare.
    std::map<std::string, std::string> observe() {
        // An ordered map, so changes() reports differences in key order and the expected lists can
        // be compared as plain vectors.
        std::map<std::string, std::string> s;
        TriggerDetector& d = td();
        const std::pair<const char*, bool> flags[] = {
            {"isReduceTimeScale", d.isReduceTimeScale},
            {"fwdFlip", d.fwdFlip},
            {"fokerPlaneCamView", d.fokerPlaneCamView},
            {"stealthCamViewLeft", d.stealthCamViewLeft},
            {"stealthCamViewUp", d.stealthCamViewUp},
            {"fighterPlaneCamView", d.fighterPlaneCamView},
            {"dualFokerTrigger", d.dualFokerTrigger},
            {"not_Bounce", d.not_Bounce},
            {"drag", d.drag},
            {"sharpTurn", d.sharpTurn},
            {"turnAround", d.turnAround},
            {"once", d.once},
            {"boost", boost().boostEffectOnOff},
            {"levelCompleted", game().levelCompleted},
            {"levelComplete", game().levelComplete},
            {"fire", level_manager().isCalledFireParticles},
            {"fireworks", level_manager().isCalledEndFireWorks},
        };
        for (auto [name, on] : flags)
            s[name] = on ? "on" : "off";
        s["coins"] = std::to_string(d.coinsCollected);
        s["lives"] = std::to_string(d.lives);
        s["checkpoint"] = d.checkPoint ? "set" : "none";
        for (const std::string& f : set_piece_fields())
            s["piece " + f] = piece_shown(f) ? "shown" : "hidden";
        // A silent source gets no key at all. One that starts therefore appears as a new "playing"
        // entry, and one that stops would be reported as "gone".
        for (const EffectSource& e : effect_sources())
            if (obj(std::string("Sound/") + e.object).get_component<AudioSource>()->isPlaying())
                s[std::string("sound ") + e.field] = "playing";
        const Animator& anim = body_animator();
        // A disabled animator reads as "rest" whatever state it last played, which is how the end
        // of a flip becomes "body=rest".
        s["body"] = anim.enabled() ? anim.currentState : "rest";
        for (const char* a : {"SetPieces/heli", "SetPieces/HeliCutScene", "Cars/Car0/IntroRig"})
            s[std::string("animator ") + a] =
                obj(a).get_component<Animator>()->enabled() ? "on" : "off";
        for (const char* o :
             {"SetPieces/PlaneComponents", "SetPieces/AIplane1", "SetPieces/AIplane2",
              "SetPieces/Beam", "UI/DrivingCanvas", "Cameras/Follow", "Cars/Car0",
              "Cars/Car0/IntroRig", "UI/HUD/PauseBtn", "UI/HUD/CheckPoint"})
            s[std::string("object ") + o] = active(o) ? "shown" : "hidden";
        // Only the number of balls still kinematic is kept. Releasing them must bring it to 0; a
        // single ball left behind would give 1 and fail the row.
        int kinematic = 0;
        for (const Ref<GameObject>& b : level_manager().balls)
            kinematic += b->get_component<Rigidbody>()->is_kinematic() ? 1 : 0;
        s["kinematic balls"] = std::to_string(kinematic);
        s["adjuster"] = car().get_component<track::RotationAdjuster>()->enabled() ? "on" : "off";
        // std::to_string prints a float with six decimals, hence "body drag=1.000000" in the
        // Ground row.
        s["body drag"] = std::to_string(body().get_drag());
        return s;
    }
    /// What changed between two snapshots, as "key=new value".
    static std::vector<std::string> changes(const std::map<std::string, std::string>& before,
                                            const std::map<std::string, std::string>& after) {
        std::vector<std::string> out;
        for (const auto& [k, v] : after) {
            // A key that is new in `after` counts as a change just like one with a different
            // value; sounds that start depend on this.
            auto it = before.find(k);
            if (it == before.end() || it->second != v) out.push_back(k + "=" + v);
        }
        // Vanished keys are added after the others, so a result that contains one is no longer in
        // overall key order.
        for (const auto& [k, v] : before)
            if (!after.count(k)) out.push_back(k + "=gone");
        return out;
    }
    /// What entering (or leaving) the volume changes at once.
    std::vector<std::string> enter(const std::string& name) {
        // No frame runs between the two snapshots. Only what the handler does itself is reported,
        // not what later steps make of it, such as the camera's movement.
        auto before = observe();
        td().OnTriggerEnter(volume(name));
        return changes(before, observe());
    }
    std::vector<std::string> leave(const std::string& name) {
        auto before = observe();
        td().OnTriggerExit(volume(name));
        return changes(before, observe());
    }

    /// One volume of each tag, far above the track where the car never meets it.
    static std::vector<LevelVolume> every_tag(const std::vector<std::string>& tags) {
        std::vector<LevelVolume> v;
        // The tag doubles as the object's name, so the tests can pass a tag straight to volume().
        for (const std::string& t : tags)
            v.push_back({t, t, {0, 500, 0}, {1, 1, 1}, 0});
        return v;
    }
};

using Changes = std::vector<std::string>;

} // namespace

// ---- a car driven into the volumes ----

TEST_F(Dispatcher, CoinsACheckpointAndTheFinishAlongADrivenTrack) {
    const int level = 5;
    // The volumes stand in driving order at 10, 16, 24 and 45, so each wait below can rely on the
    // earlier ones having been crossed.
    start_driving(level, {across(level, "Coin1", "Coins", 10, {12, 4, 2}),
                          across(level, "Coin2", "Coins", 16, {12, 4, 2}),
                          across(level, "Gate", "CheckPoint", 24, {12, 4, 2}),
                          across(level, "Finish", "LevelComplete", 45, {12, 4, 2})});
    // Copied before the drive, because the coin no longer exists by the time the burst's place
    // could be compared with it.
    const Vec3 coin_at = obj("Track/Coin1").transform().position();
    ASSERT_TRUE(drive_until([&] { return td().coinsCollected == 1; }));
    EXPECT_TRUE(obj("Sound/Coin").get_component<AudioSource>()->isPlaying());
    EXPECT_LT(glm::distance(obj("CoinBurst").transform().position(), coin_at), 1e-4f);
    EXPECT_TRUE(obj("CoinBurst").get_component<ParticleSystem>()->emitting());
    step(1);
    EXPECT_EQ(engine.find_path("Track/Coin1"), nullptr) << "the coin is taken away";

    ASSERT_TRUE(drive_until([&] { return td().checkPoint.has_value(); }));
    // The second coin, at 16, comes before the gate at 24, so both are counted by now.
    EXPECT_EQ(td().coinsCollected, 2);
    const Transform& gate = obj("Track/Gate").transform();
    expect_pose(gate, *td().checkPoint, *td().vehicleRotation);
    EXPECT_FALSE(active("UI/HUD/PauseBtn"));
    EXPECT_TRUE(active("UI/HUD/CheckPoint"));
    EXPECT_TRUE(obj("UI/HUD/CheckPoint").get_component<Animator>()->enabled());
    EXPECT_TRUE(obj("Sound/CheckPoint").get_component<AudioSource>()->isPlaying());

    // The car is through the 2 m gate well within the banner's second; the pause button comes
    // back a second after it left.
    ASSERT_TRUE(drive_until([&] { return !volume("Gate").enabled(); }, 60));
    // The gate's volume is disabled as the car leaves it, so this is the moment of the exit, from
    // which the pause button's second is measured.
    const double left_at = engine.clock().game_time;
    EXPECT_TRUE(active("UI/HUD/CheckPoint"));
    // The limit of 70 frames is a little over a second at 60 frames a second, so a banner that
    // stays too long fails here.
    ASSERT_TRUE(drive_until([&] { return !active("UI/HUD/CheckPoint"); }, 70));
    EXPECT_FALSE(obj("UI/HUD/CheckPoint").get_component<Animator>()->enabled());
    ASSERT_TRUE(drive_until([&] { return active("UI/HUD/PauseBtn"); }, 70));
    // The wait is checked once a frame, so the time is only known to within a frame or so; 0.05 s
    // allows three.
    EXPECT_NEAR(engine.clock().game_time - left_at, 1.0, 0.05);

    ASSERT_TRUE(drive_until([&] { return game().levelComplete; }));
    EXPECT_TRUE(obj("Sound/Win").get_component<AudioSource>()->isPlaying());
    // The 2 stands for the two coins picked up on the way.
    EXPECT_EQ(game().levelCompletionPoints, game().timeBonusPoints + 2);
}

TEST_F(Dispatcher, AJumpRunsInSlowMotionWithTheCameraPulledBackAndEndsAtRest) {
    const int level = 7; // also brings the level-8 fighter pair
    start_driving(level, {across(level, "Jump", "Jump", 14, {12, 4, 6})});
    ASSERT_TRUE(drive_until([&] { return td().fwdFlip; }));
    EXPECT_TRUE(td().isReduceTimeScale);
    EXPECT_EQ(body_animator().currentState, "Rotation");
    EXPECT_TRUE(body_animator().enabled());
    EXPECT_TRUE(piece_shown("fighterPlane1lvl8"));
    EXPECT_TRUE(piece_shown("fighterPlane2lvl8"));
    EXPECT_TRUE(obj("Sound/Wow").get_component<AudioSource>()->isPlaying());
    // One frame's near stop (the frame of the entry), then half speed.
    EXPECT_LT(time_scale(), 0.02);
    step(1);
    EXPECT_EQ(time_scale(), 0.5);

    float farthest = 0;
    // The condition runs as the drive goes on, so it also records the peak. Reading the camera
    // only after the exit could miss it, since the view starts back towards rest once the flag
    // drops.
    ASSERT_TRUE(drive_until([&] {
        farthest = std::max(farthest, camera().distance);
        return !td().fwdFlip;
    }));
    // Rest is 6 and the view moves out by about 0.05 a frame, so passing 6.5 takes more than ten
    // frames with the flag on.
    EXPECT_GT(farthest, 6.5f);
    EXPECT_FALSE(volume("Jump").enabled());
    EXPECT_FALSE(body_animator().enabled());
    EXPECT_EQ(obj("Cars/Car0/Body").transform().local_scale, Vec3(1)) << "the rest pose";
    // Time for the camera to step back. The checks after it are exact because the return ends on
    // the rest values themselves, not near them.
    seconds(3);
    EXPECT_GE(time_scale(), 1.0);
    EXPECT_EQ(camera().distance, 6.0f);
    EXPECT_EQ(camera().horizontalOffset, 0.0f);
    EXPECT_EQ(camera().offset.x, 0.0f);
}

TEST_F(Dispatcher, AStealthFlyByOnLevelNineRaisesTheCameraWithTheBoostLook) {
    const int level = 8;
    start_driving(level, {across(level, "Stealth", "StealthCamViewUp", 14, {12, 4, 6})});
    ASSERT_TRUE(drive_until([&] { return td().stealthCamViewUp; }));
    EXPECT_TRUE(boost().boostEffectOnOff);
    EXPECT_TRUE(td().isReduceTimeScale);
    // The level index picks the set piece for this tag: index 8 shows heliLvl9, while stealthlvl5
    // belongs to index 4.
    EXPECT_TRUE(piece_shown("heliLvl9"));
    EXPECT_FALSE(piece_shown("stealthlvl5"));
    float highest = 0, widest = 0;
    ASSERT_TRUE(drive_until([&] {
        highest = std::max(highest, camera().height);
        widest = std::max(widest, camera().fieldOfView);
        return !td().stealthCamViewUp;
    }));
    // From rest at 1.5 and 60, steps of 0.125 a frame pass 2.0 and 60.5 only after more than four
    // frames, so one stray frame of the flag would not be enough.
    EXPECT_GT(highest, 2.0f);
    EXPECT_GT(widest, 60.5f);
    EXPECT_FALSE(boost().boostEffectOnOff);
    EXPECT_FALSE(volume("Stealth").enabled());
    seconds(4);
    EXPECT_EQ(camera().height, 1.5f);
    EXPECT_EQ(camera().distance, 6.0f);
    EXPECT_EQ(camera().fieldOfView, 60.0f);
}

// ---- every row by its tag ----

TEST_F(Dispatcher, EachEntryRowChangesWhatItsTagSaysAndNothingElse) {
    struct Case {
        std::string tag;
        int level;
        Changes expected;
    };
    // Shared by the Jump, FwdFlip and SideFlipTrigger rows; each adds its own animation and planes
    // through with().
    const Changes stunt = {"isReduceTimeScale=on", "sound wowSound=playing"};
    // Takes the first list by value, so `stunt` stays as it is for the next row.
    auto with = [](Changes a, const Changes& b) {
        a.insert(a.end(), b.begin(), b.end());
        std::sort(a.begin(), a.end());
        return a;
    };
    // Levels are indices counted from 0. A tag listed twice depends on the level: Jump brings the
    // fighter pair at index 7 but not at 6. An empty list means that entering must change nothing
    // in the snapshot.
    const std::vector<Case> cases = {
        {"Effects", 5, {}},
        {"Unlisted", 5, {}},
        {"coins", 5, {}}, // tags are case-sensitive
        {"CheckPoint ", 5, {}},
        {"FighterPlaneTriggerLevel7", 5, {}}, // only an exit row
        {"End",
         0,
         {"animator SetPieces/heli=on", "fireworks=on", "isReduceTimeScale=on", "levelCompleted=on",
          "sound crowdApplauseSound=playing"}},
        {"End",
         5,
         {"fireworks=on", "isReduceTimeScale=on", "levelCompleted=on",
          "sound crowdApplauseSound=playing"}},
        {"Jump", 7,
         with(stunt, {"body=Rotation", "fwdFlip=on", "piece fighterPlane1lvl8=shown",
                      "piece fighterPlane2lvl8=shown"})},
        {"Jump", 6, with(stunt, {"body=Rotation", "fwdFlip=on"})},
        {"FwdFlip", 1,
         with(stunt,
              {"body=FwdFlip", "fwdFlip=on", "piece stealth=shown", "sound stealthSound=playing"})},
        {"FwdFlip", 6, with(stunt, {"body=FwdFlip", "fwdFlip=on", "piece helilLvl7=shown"})},
        {"FwdFlip", 7, with(stunt, {"body=FwdFlip", "fwdFlip=on"})},
        {"SideFlipTrigger", 5, with(stunt, {"body=SideFlip"})},
        {"Fire", 5, {"fire=on"}},
        {"UserControlOn", 5, {}}, // the rig is already put away: nothing to see
        {"CheckPoint1", 5, {"checkpoint=set"}},
        {"Ground", 5, {"body drag=1.000000", "not_Bounce=on"}},
        {"DragTrigger", 5, {"drag=on"}},
        {"SharpTurnSpeedLimiter", 5, {"sharpTurn=on"}},
        {"FighterPlane",
         5,
         {"boost=on", "isReduceTimeScale=on", "piece fighterPlane1=shown",
          "piece fighterPlane2=shown"}},
        {"FighterPlaneTriggerLevel1",
         5,
         {"isReduceTimeScale=on", "piece fighterPlane1Lvl1=shown",
          "piece fighterPlane2Lvl1=shown"}},
        {"DualFokerTrigger",
         5,
         {"isReduceTimeScale=on", "piece dualFoker1=shown", "piece dualFoker2=shown"}},
        {"FokerPlane",
         5,
         {"boost=on", "fokerPlaneCamView=on", "isReduceTimeScale=on", "piece fokerPlane=shown"}},
        {"MesPlaneTriggerLevel9", 5, {"isReduceTimeScale=on", "piece mesPlane1Lvl9=shown"}},
        {"MesPlaneTriggerLevel11",
         5,
         {"fokerPlaneCamView=on", "isReduceTimeScale=on", "piece mesPlane1Lvl11=shown",
          "piece mesPlane2Lvl11=shown"}},
        {"StealthCamViewUp",
         4,
         {"boost=on", "isReduceTimeScale=on", "piece stealthlvl5=shown", "stealthCamViewUp=on"}},
        {"StealthCamViewUp",
         8,
         {"boost=on", "isReduceTimeScale=on", "piece heliLvl9=shown", "stealthCamViewUp=on"}},
        {"StealthCamViewUp", 5, {"boost=on", "isReduceTimeScale=on", "stealthCamViewUp=on"}},
        {"StealthCamViewLeft",
         8,
         {"isReduceTimeScale=on", "piece heliLvl9=shown", "stealthCamViewLeft=on"}},
        {"StealthCamViewLeft", 4, {"isReduceTimeScale=on", "stealthCamViewLeft=on"}},
        {"StealthTriggerLevel7", 5, {"piece StealthLvl7=shown"}},
        {"StealthSpawn", 5, {"piece stealthsecondlvl5=shown"}},
        {"HeliBackDoor", 5, {"animator SetPieces/HeliCutScene=on"}},
        {"BallMovementTrigger", 5, {"kinematic balls=0"}},
        {"RotateAdjustmentOn", 5, {"adjuster=on"}},
        {"RotateAdjustmentOff", 5, {"turnAround=on"}},
        {"PlaneComponentsOn",
         5,
         {"object Cameras/Follow=hidden", "object Cars/Car0=hidden",
          "object SetPieces/AIplane1=shown", "object SetPieces/AIplane2=shown",
          "object SetPieces/PlaneComponents=shown", "object UI/DrivingCanvas=hidden"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag + " on level index " + std::to_string(c.level));
        // Loading again for every row keeps flags and shown planes of the previous one out of the
        // first snapshot, where they would hide a change.
        load(c.level, every_tag({c.tag}));
        // The follow camera and the car as the player has them once the intro is over.
        obj("Cameras/Follow").set_active(true);
        Changes expected = c.expected;
        // Puts the hand-written list in the same order as the snapshot's keys. The whole lists are
        // then compared, so an extra change fails as surely as a missing one.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(enter(c.tag), expected);
    }
}

TEST_F(Dispatcher, EachExitRowUndoesItsEntryAndDisablesTheVolumesThatFireOnce) {
    struct Case {
        std::string tag;
        Changes expected; ///< leaving, after entering
        bool disabled;    ///< the volume never fires again
    };
    // Leaving undoes the flags, not the scenery: FighterPlane's entry shows two planes, yet its
    // exit lists only the boost and the slow motion, so the planes stay shown.
    const std::vector<Case> cases = {
        {"FwdFlip", {"body=rest", "fwdFlip=off", "isReduceTimeScale=off"}, true},
        {"SideFlipTrigger", {"body=rest", "isReduceTimeScale=off"}, true},
        {"Jump", {"body=rest", "fwdFlip=off", "isReduceTimeScale=off"}, true},
        {"End", {"isReduceTimeScale=off", "levelCompleted=off"}, true},
        {"FighterPlane", {"boost=off", "isReduceTimeScale=off"}, true},
        {"FokerPlane", {"boost=off", "fokerPlaneCamView=off", "isReduceTimeScale=off"}, true},
        {"StealthCamViewLeft", {"isReduceTimeScale=off", "stealthCamViewLeft=off"}, true},
        {"StealthCamViewUp", {"boost=off", "isReduceTimeScale=off", "stealthCamViewUp=off"}, true},
        {"DualFokerTrigger", {"isReduceTimeScale=off"}, true},
        {"MesPlaneTriggerLevel9", {"isReduceTimeScale=off"}, false},
        {"MesPlaneTriggerLevel11", {"fokerPlaneCamView=off", "isReduceTimeScale=off"}, false},
        {"FighterPlaneTriggerLevel1", {"isReduceTimeScale=off"}, false},
        {"RotateAdjustmentOff", {"adjuster=on", "turnAround=off"}, false},
        {"Coins", {}, false},
        {"Ground", {}, false},
        {"DragTrigger", {}, false},
        {"SharpTurnSpeedLimiter", {}, false},
        {"CheckPoint1", {}, false},
        {"Effects", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        load(5, every_tag({c.tag}));
        if (c.tag != "Coins") td().OnTriggerEnter(volume(c.tag)); // a coin would be taken
        // These lists are not sorted first, unlike the entry rows, so a new row must be written in
        // key order.
        EXPECT_EQ(leave(c.tag), c.expected);
        // Checked both ways: a volume outside the fire-once group has to stay enabled after the
        // car leaves.
        EXPECT_EQ(volume(c.tag).enabled(), !c.disabled);
    }
}

TEST_F(Dispatcher, LeavingTheLevelSevenFighterVolumeEndsABoostItDidNotStart) {
    load(5, every_tag({"FighterPlaneTriggerLevel7"}));
    // Switched on by hand, because this tag has no entry row that could have started it.
    boost().boostEffectOnOff = true;
    EXPECT_EQ(leave("FighterPlaneTriggerLevel7"), Changes{"boost=off"});
    EXPECT_TRUE(volume("FighterPlaneTriggerLevel7").enabled());
}

TEST_F(Dispatcher, TheIntroRigIsPutAwayAtRestWhenThePlayerTakesOver) {
    load(5, every_tag({"UserControlOn"}));
    GameObject& rig = obj("Cars/Car0/IntroRig");
    // After loading, the rig is already put away and the row would change nothing visible, so it
    // is brought back and set playing first.
    rig.set_active(true);
    Animator& a = *rig.get_component<Animator>();
    a.set_enabled(true);
    a.Play("Ride");
    td().OnTriggerEnter(volume("UserControlOn"));
    EXPECT_FALSE(rig.active_self());
    EXPECT_FALSE(a.enabled());
    EXPECT_EQ(a.stateTime, 0) << "rebound to its start";
}

TEST_F(Dispatcher, AMissingReferenceStopsTheRowWhereItIs) {
    // No boost controller: the row stops before its slow motion and its planes.
    load(5, every_tag({"FighterPlane"}));
    obj("Boost").set_active(false);
    engine.destroy(obj("Boost"));
    // Lets the destruction take effect, so that the dispatcher really finds no boost controller.
    step(1);
    EXPECT_THROW(td().OnTriggerEnter(volume("FighterPlane")), MissingReference);
    // The boost comes first in this row, so the exception leaves the slow motion off and the
    // planes hidden. Moving the boost behind them would leave the game in slow motion after the
    // failure.
    EXPECT_FALSE(td().isReduceTimeScale);
    EXPECT_FALSE(piece_shown("fighterPlane1"));
}
