// The scene list, loading, surviving objects, find and templates at run time.

#include "fixture.h"

#include <fstream>
#include <unistd.h>

using namespace sky;
using namespace sky::test;
using ::testing::ElementsAre;

namespace {

// Marks its own object to survive as soon as it wakes, so a test finds it under "Persistent" right
// after adding it. It writes nothing to the journal, so journal checks see only the other objects.
class Survivor : public Component {
    SKY_COMPONENT(Survivor)
public:
    void awake() override { engine().dont_destroy_on_load(game_object()); }
    Sequence Tick() {
        for (;;) {
            // Counting comes before the wait, so ticks is already 1 when start_sequence returns.
            // After that it grows by one for each 0.1 s wait that ends.
            ++ticks;
            co_await wait(0.1);
        }
    }
    int ticks = 0;
};

// Writes one scene file for the engine to read and returns its path. Writing the same name again
// replaces the old content.
std::filesystem::path write_scene(const std::string& name, const std::string& body) {
    // ctest runs each case in a process of its own, in parallel: one folder each.
    auto dir = std::filesystem::temp_directory_path() /
               ("skyway_scene_manager_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto file = dir / (name + ".json");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // anyone gets the path.
    std::ofstream(file) << body;
    return file;
}

} // namespace

class SceneManagerTest : public SceneFixture {
protected:
    SceneManagerTest() {
        // The last test names Survivor only in its JSON, with no add<Survivor> before it to
        // mention the type.
        type_of<Survivor>();
        // A scene's place in the first list is its build index: Splash 0, MainMenu 1, Mode1 2.
        // Scenes in the second list load by name only and report index -1.
        engine.set_scene_list(
            {{"Splash",
              write_scene("splash",
                          R"({"objects":[{"name":"Splash","components":[{"type":"Recorder"}]}]})")},
             {"MainMenu",
              write_scene("menu",
                          R"({"objects":[{"name":"Menu","components":[{"type":"Recorder"}]}]})")},
             {"Mode1", write_scene("mode1", R"({"objects":[{"name":"Level","tag":"Level"}]})")}},
            {{"Test Scene 1", write_scene("test1", R"({"objects":[{"name":"Track"}]})")},
             {"Broken",
              write_scene("broken",
                          R"({"objects":[{"name":"X","components":[{"type":"Nope"}]}]})")}});
    }
};

TEST_F(SceneManagerTest, LoadByIndexOrNameReplacesTheSceneAtTheEndOfTheFrame) {
    ASSERT_TRUE(engine.load_scene(1).ok());
    EXPECT_EQ(engine.active_scene().name(), "Empty") << "nothing happens before the frame ends";
    step();
    EXPECT_EQ(engine.active_scene().name(), "MainMenu");
    EXPECT_EQ(engine.active_scene().build_index(), 1);
    EXPECT_NE(engine.find("Menu"), nullptr);

    // This name is in the second list, so the load works although the scene has no index.
    ASSERT_TRUE(engine.load_scene("Test Scene 1").ok());
    step();
    EXPECT_EQ(engine.active_scene().name(), "Test Scene 1");
    EXPECT_EQ(engine.active_scene().build_index(), -1);
    EXPECT_EQ(engine.find("Menu"), nullptr) << "the old scene's objects are gone";
    ASSERT_TRUE(engine.load_scene("Mode1").ok());
    step();
    EXPECT_EQ(engine.active_scene().build_index(), 2);
}

TEST_F(SceneManagerTest, UnknownOrBrokenScenesAreRefusedAndTheCurrentSceneStays) {
    ASSERT_TRUE(engine.load_scene(1).ok());
    step();
    EXPECT_FALSE(engine.load_scene(7).ok());
    EXPECT_FALSE(engine.load_scene("Nowhere").ok());
    LogCapture log;
    // Broken is listed and its JSON is well formed; only the component type is unknown. The error
    // must come from this call and not from the later swap, so that nothing is left pending and
    // the next step keeps MainMenu.
    const Status s = engine.load_scene("Broken");
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.error().message.find("unknown component type 'Nope'"), std::string::npos);
    EXPECT_FALSE(engine.scene_change_pending());
    step();
    EXPECT_EQ(engine.active_scene().name(), "MainMenu");
}

TEST_F(SceneManagerTest, BackgroundLoadKeepsTheFramesGoingAndSwapsWhenReady) {
    ASSERT_TRUE(engine.load_scene(0).ok());
    step();
    ASSERT_TRUE(engine.load_scene_async(2).ok());
    // Waits for the worker only; the swap still belongs to the end of the next frame. Without it,
    // the step could end before the scene is ready and the Mode1 check would depend on timing.
    engine.wait_for_background_loads();
    EXPECT_EQ(engine.active_scene().name(), "Splash") << "the old scene runs until the frame ends";
    step();
    EXPECT_EQ(engine.active_scene().name(), "Mode1");
    EXPECT_NE(engine.find_with_tag("Level"), nullptr);
}

TEST_F(SceneManagerTest, AtAFixedFrameTimeABackgroundLoadLandsAtTheEndOfTheFrameItWasAskedIn) {
    // The frames of a headless run do not wait on a worker's pace: the same frames every run.
    engine.set_background_loads_wait(true);
    ASSERT_TRUE(engine.load_scene(0).ok());
    step();
    // Unlike the test above, nothing here waits for the worker, so the single step has to do so
    // itself.
    ASSERT_TRUE(engine.load_scene_async(2).ok());
    EXPECT_EQ(engine.active_scene().name(), "Splash");
    step();
    EXPECT_EQ(engine.active_scene().name(), "Mode1");
}

TEST_F(SceneManagerTest, ObjectsMarkedToSurviveOutliveLoadsWithTheirSequences) {
    ASSERT_TRUE(engine.load_scene(0).ok());
    step();
    auto& s = add<Survivor>("Ads");
    s.start_sequence(s.Tick(), "Tick");
    auto& child = object("Child", &s.game_object());
    (void)child;
    // Ads already moved in its awake, so a child attached afterwards lives in the surviving scene
    // as well.
    EXPECT_EQ(engine.find_path("Persistent/Ads/Child"), &child);
    // The Ref can be tested after the loads, while the plain reference s could not tell whether
    // its object is gone.
    Ref<Survivor> ref = &s;
    ASSERT_TRUE(engine.load_scene(1).ok());
    step();
    ASSERT_TRUE(engine.load_scene(2).ok());
    step();
    EXPECT_TRUE(ref);
    // Taken after both loads, so earlier ticks cannot satisfy the check. The 0.5 s that follow
    // leave room for several 0.1 s waits.
    const int before = ref->ticks;
    run_for(0.5);
    EXPECT_GT(ref->ticks, before) << "its sequence lives on";
}

TEST_F(SceneManagerTest, TimeScaleOutlivesScenes) {
    engine.clock().time_scale = 0.5;
    ASSERT_TRUE(engine.load_scene(1).ok());
    step();
    EXPECT_EQ(engine.clock().time_scale, 0.5);
}

TEST_F(SceneManagerTest, FindSeesActiveObjectsOnlyAndFindAllNamedSeesEveryone) {
    auto& a = object("Twin");
    auto& b = object("Twin");
    auto& tagged = object("T");
    tagged.set_tag("Coin");
    // The first twin is switched off, so find has to pass over it and return the second, while
    // find_all_named still lists both in creation order.
    a.set_active(false);
    EXPECT_EQ(engine.find("Twin"), &b);
    EXPECT_THAT(engine.find_all_named("Twin"), ElementsAre(&a, &b));
    EXPECT_EQ(engine.find_with_tag("Coin"), &tagged);
    tagged.set_active(false);
    EXPECT_EQ(engine.find_with_tag("Coin"), nullptr);
    b.set_active(false);
    EXPECT_EQ(engine.find("Twin"), nullptr);
}

TEST_F(SceneManagerTest, ReparentingKeepsTheWorldPoseAndFollowsTheNewParentsActivity) {
    auto& p = object("P");
    p.transform().local_position = {10, 0, 0};
    p.transform().set_local_euler_angles({0, 90, 0});
    auto& c = add<Recorder>("C");
    c.transform().local_position = {1, 2, 3};
    p.set_active(false);
    // Drops the entries from adding C, leaving only what the new parent causes.
    journal().clear();
    // C is still active itself but now sits under an inactive parent, hence exactly one
    // on_disable. Its local pose must be recomputed: keeping {1, 2, 3} under a parent at x = 10
    // turned by 90 degrees would put it at world x 13 or 7, not 1.
    c.game_object().set_parent(&p);
    EXPECT_THAT(journal(), ElementsAre("C.on_disable"));
    const Vec3 w = c.transform().position();
    EXPECT_NEAR(w.x, 1, 1e-4);
    EXPECT_NEAR(w.y, 2, 1e-4);
    EXPECT_NEAR(w.z, 3, 1e-4);
    EXPECT_EQ(engine.find_path("P/C"), &c.game_object());
}

TEST_F(SceneManagerTest, RootThatMovesToTheSurvivingSceneInAwakeDoesNotHideTheNextRoot) {
    // Ads leaves the scene's list of roots while its awake runs. A walk by index over that list
    // would then skip Next, which would lose its callbacks.
    load_json(R"({"objects":[{"name":"Ads","components":[{"type":"Survivor"}]},
                             {"name":"Next","components":[{"type":"Recorder"}]}]})");
    EXPECT_NE(engine.find_path("Persistent/Ads"), nullptr);
    EXPECT_THAT(journal(), ElementsAre("Next.awake", "Next.on_enable", "Next.start"));
}
