// The renderer's scene side, headless: cameras, the null renderer's view of a frame, the shadow
// map publisher, quality settings, particles, trails and the environment.

#include "platform/render/environment.h"
#include "platform/render/particle_system.h"
#include "platform/render/trail_renderer.h"
#include "render_fixture.h"

using namespace sky;
using namespace sky::test;

namespace {

// Every test gets a 1280x720 NullRenderer hooked into the engine, so step() shows it each frame
// without a window. A test builds its objects with the fixture's helpers, steps, and then asks
// stats(), last_view(), last_ui() or global_texture() what the frame held.
class SceneStateTest : public RenderFixture {
protected:
    SceneStateTest() { engine.add_system(&renderer); }
    // This body runs while `renderer` is still alive, since members are destroyed after it, so the
    // engine is not left pointing at a dead system.
    ~SceneStateTest() override { engine.remove_system(&renderer); }
    NullRenderer renderer{{1280, 720}};
};

TEST_F(SceneStateTest, TheMainCameraIsTheOneTaggedMainCameraAndProjectsPointsOntoTheScreen) {
    // The untagged camera is made first, so picking simply the first camera would fail the check
    // on main().
    Camera& other = camera({0, 0, -50}, {0, 0, 0}, "Untagged");
    Camera& main = camera({0, 0, -10}, {0, 0, 0});
    EXPECT_EQ(Camera::main(), &main);
    main.game_object().set_active(false);
    EXPECT_EQ(Camera::main(), &other) << "with no tagged camera active, any active one";
    main.game_object().set_active(true);

    const Vec2 screen{1280, 720};
    // The camera stands 10 units from the origin and looks straight at it, so the point lands at
    // the centre, 1280/2 and 720/2, with z as its distance.
    const Vec3 ahead = main.world_to_screen({0, 0, 0}, screen);
    EXPECT_NEAR(ahead.x, 640, 1e-3f);
    EXPECT_NEAR(ahead.y, 360, 1e-3f);
    EXPECT_NEAR(ahead.z, 10, 1e-4f);
    const Vec3 right_up = main.world_to_screen({1, 1, 0}, screen);
    EXPECT_GT(right_up.x, 640) << "+X is to the right on screen";
    EXPECT_GT(right_up.y, 360) << "y counts up from the bottom";
    // The point is 10 units behind a camera at z -10. Callers have to test the sign of z, as x and
    // y alone do not tell that a point is behind.
    EXPECT_LT(main.world_to_screen({0, 0, -20}, screen).z, 0) << "behind the camera";
    // `right_up` was taken through the default lens, so this comparison needs that default to be
    // wider than 30 degrees.
    main.fieldOfView = 30;
    EXPECT_GT(main.world_to_screen({1, 1, 0}, screen).x, right_up.x) << "a narrower lens magnifies";
}

TEST_F(SceneStateTest, NullRendererKeepsWhatAFrameWouldDrawWithoutDrawingIt) {
    camera({0, 2, -10}, {0, 0, 0});
    sun();
    mesh("Ahead", "box", {1, 1, 1}, {0, 0, 0}, "Default");
    mesh("Behind", "box", {1, 1, 1}, {0, 0, -30}, "Default");
    mesh("Glass", "box", {1, 1, 1}, {2, 0, 0}, "Glass");
    mesh("Far", "box", {1, 1, 1}, {0, 0, 5000}, "Default");
    step();
    const RenderStats& s = renderer.stats();
    // Opaque and transparent items count together here: Ahead and Glass.
    EXPECT_EQ(s.drawn, 2);
    EXPECT_EQ(s.culled, 2) << "behind the camera and beyond its far plane";
    EXPECT_EQ(renderer.last_view().transparent.size(), 1u);
    EXPECT_TRUE(s.shadow_map);
    // Ahead and Behind make the two, so being culled from the view does not stop a mesh from
    // casting. Far, at z 5000, adds none.
    EXPECT_EQ(s.casters, 2)
        << "the box behind the camera still casts into the view; glass casts nothing";
    EXPECT_FALSE(renderer.draws());
    auto px = renderer.read_pixels();
    // A hard stop, because the error read next exists only if the call failed.
    ASSERT_FALSE(px.ok());
    EXPECT_THAT(px.error().message, ::testing::HasSubstr("headless"));
    EXPECT_FALSE(renderer.screenshot("/tmp/never.png").ok());
}

TEST_F(SceneStateTest, NullRendererCollectsAndLaysOutOnlyWhenAskedAndThenForTheLastFrame) {
    // Counts the calls to the UI source, which shows exactly when the renderer does a layout.
    int laid_out = 0;
    renderer.set_ui_source([&](UiDrawList& ui) {
        ++laid_out;
        ui.rect({0, 0, 10, 10}, {1, 1, 1, 1});
    });
    camera({0, 2, -10}, {0, 0, 0});
    sun();
    // The box starts behind the camera, so a view left over from the first five frames would hold
    // nothing and could not pass for the sixth.
    MeshRenderer& box = mesh("Box", "box", {1, 1, 1}, {0, 0, -30}, "Default");
    step(5);
    EXPECT_EQ(laid_out, 0) << "headless frames lay out no UI that nobody draws";
    EXPECT_TRUE(renderer.global_texture(sun_shadow_texture)) << "the sun's commands still run";

    box.transform().local_position = {0, 0, 0}; // into the view
    step();
    EXPECT_EQ(renderer.stats().frames, 6u);
    EXPECT_EQ(renderer.stats().drawn, 1) << "the last frame's view";
    ASSERT_EQ(renderer.last_view().opaque.size(), 1u);
    EXPECT_EQ(renderer.last_view().opaque[0].renderer, &box);
    EXPECT_EQ(renderer.last_ui().items.size(), 1u);
    // Several questions about the same frame came before this one, and they share a single layout.
    EXPECT_EQ(laid_out, 1) << "once for the frame, however often it is asked";

    box.transform().local_position = {0, 0, -30};
    // Two frames pass but only the second is asked about, so the count below goes from 1 to 2 and
    // not to 3.
    step(2);
    EXPECT_EQ(renderer.stats().drawn, 0) << "asked again after more frames: the newest";
    EXPECT_EQ(renderer.last_ui().items.size(), 1u);
    EXPECT_EQ(laid_out, 2);
}

TEST_F(SceneStateTest, OpaqueMeshesComeNearestSurfaceFirstAndTransparentOnesBackToFront) {
    // Above a long road: the pillar under it and the ground far below are nearer by their
    // centres, but the road hides them, so it has to be drawn first.
    camera({0, 3, 0}, {0, 1, 20});
    // Nearest surfaces from the camera at y 3: the road's top at 0.5 is 2.5 away, the car about
    // 6.1, the pillar about 11.5 and the ground 33. Sorted by centres the road would come last, at
    // about 200.
    mesh("Road", "box", {10, 1, 400}, {0, 0, 200}, "Default");
    mesh("Pillar", "box", {2, 20, 2}, {0, -10.5f, 12}, "Default");
    mesh("Ground", "quad", {3000, 1, 3000}, {0, -30, 0}, "Default");
    mesh("Car", "box", {2, 1.5f, 4}, {0, 1.25f, 8}, "Default");
    mesh("FarGlass", "box", {1, 1, 1}, {0, 1, 60}, "Glass");
    mesh("NearGlass", "box", {1, 1, 1}, {0, 1, 20}, "Glass");
    step();
    // Follows each item's renderer handle, so it may only be used while the objects of the view
    // still exist.
    auto names = [](const std::vector<FrameView::Item>& items) {
        std::vector<std::string> n;
        for (const auto& it : items)
            n.push_back(it.renderer->game_object().name());
        return n;
    };
    const FrameView& v = renderer.last_view();
    EXPECT_THAT(names(v.opaque), ::testing::ElementsAre("Road", "Car", "Pillar", "Ground"));
    // Glass blends with what is already drawn behind it, so the pane at z 60 has to come before
    // the one at z 20.
    EXPECT_THAT(names(v.transparent), ::testing::ElementsAre("FarGlass", "NearGlass"));
}

TEST_F(SceneStateTest, TheLastViewReadsWhatWasDestroyedSinceAsEmptyAndKeepsItsMeshes) {
    camera({0, 2, -10}, {0, 0, 0});
    // With a sun in the frame, the empty sun handle checked below means it was destroyed, not that
    // there never was one.
    sun();
    mesh("Box", "box", {1, 2, 3}, {0, 0, 0}, "Default");
    step();
    // A scene change between frames, as the driver makes one: the objects go, the view stays.
    engine.load_scene(std::make_shared<SceneDesc>());
    engine.apply_scene_change();
    // Nobody asked about the frame before its objects went, yet the view still has to describe it.
    const FrameView& v = renderer.last_view();
    ASSERT_EQ(v.opaque.size(), 1u);
    // The item stays in the list while its handle turns null, so whoever walks an old view must
    // check the handle before using it.
    EXPECT_EQ(v.opaque[0].renderer.get(), nullptr);
    EXPECT_EQ(v.camera.get(), nullptr);
    EXPECT_EQ(v.sun.get(), nullptr);
    ASSERT_TRUE(v.opaque[0].mesh);
    // Boxes are centred on their origin, so the upper corner is half the size: (1, 2, 3) gives
    // (0.5, 1, 1.5).
    EXPECT_EQ(v.opaque[0].mesh->bounds_max, Vec3(0.5f, 1, 1.5f)) << "the mesh is the view's own";
}

TEST_F(SceneStateTest, LevelsLoadedOneAfterAnotherLeaveOnlyTheLiveLevelsMeshes) {
    // Each level has a road piece in common with the others and a box of its own size.
    auto level = [](int n) {
        // The number is spliced in as the box's width, so level 3 has a box of size [3,1,1]. The
        // road stays the same in each level and can share one mesh, while the box needs a new one
        // every time.
        return R"({"objects":[{"name":"Main Camera","tag":"MainCamera","position":[0,2,-10],
            "components":[{"type":"Camera"}]},
            {"name":"Road","components":[{"type":"MeshRenderer","fields":{"mesh":"road",
            "size":[8,0.5,40]}}]},
            {"name":"Box","components":[{"type":"MeshRenderer","fields":{"mesh":"box",
            "size":[)" +
               std::to_string(n) + R"(,1,1]}}]}]})";
    };
    // Counting from here keeps meshes that were alive before the test out of the result.
    const size_t before = shared_mesh_count();
    std::vector<size_t> live;
    for (int n = 1; n <= 10; ++n) {
        load_json(level(n));
        step();
        // Road and Box. The question also comes before the count below, so this level's view has
        // been collected by then.
        EXPECT_EQ(renderer.stats().drawn, 2);
        live.push_back(shared_mesh_count() - before);
    }
    // One road and one box. If nothing were freed, the tenth level would stand at 11: the road and
    // ten boxes.
    EXPECT_EQ(live.front(), 2u);
    EXPECT_EQ(live.back(), live.front()) << "the meshes of the levels before were freed";
}

TEST_F(SceneStateTest, AShapeThatMakesNoMeshIsLoggedOnceWithItsReason) {
    camera({0, 2, -10}, {0, 0, 0});
    // Capturing starts before the mesh is made, so a complaint at any point from its creation to
    // the last view is counted.
    LogCapture log;
    // The curve is 8 wide, so half its width is 4, and the leading 3 in params is too small a
    // radius for that.
    mesh("Bad", "curve", {8, 1, 1}, {0, 0, 0}, "Default").params = {3, 90, 16, 0};
    step(3);
    // Headless, a shape changed after the object was enabled is built when a view is asked for.
    (void)renderer.last_view();
    (void)renderer.last_view();
    // Three frames and two requests for the view must add up to one line. The hard stop also
    // guards the read of lines[0].
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_THAT(log.lines[0], ::testing::HasSubstr("radius must exceed half the width"));
    EXPECT_EQ(renderer.stats().drawn, 0);
}

TEST_F(SceneStateTest, ShadowMapPublisherSetsItsGlobalTextureWhileEnabled) {
    camera({0, 2, -10}, {0, 0, 0});
    Light& light = sun();
    // sun() adds the publisher unless told otherwise, so the pointer followed here is not null.
    auto& pub = *light.game_object().get_component<SetShadowMapAsGlobalTexture>();
    EXPECT_EQ(pub.textureSemanticName, "_SunCascadedShadowMap");
    EXPECT_EQ(pub.lightComponent.get(), &light) << "it takes the light on its object";
    // The buffer is attached as soon as the component is enabled, before any frame has run.
    ASSERT_EQ(light.command_buffers().size(), 1u);
    // The buffer publishes whichever target is current when it runs, so it has to run at this
    // event for that target to be the shadow map.
    EXPECT_EQ(light.command_buffers()[0].first, LightEvent::after_shadow_map);
    EXPECT_FALSE(renderer.global_texture(sun_shadow_texture))
        << "nothing before the first shadow pass";
    step();
    auto t = renderer.global_texture(sun_shadow_texture);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->kind, GlobalTexture::Kind::shadow_map)
        << "the target current after the shadow pass";

    pub.set_enabled(false);
    EXPECT_TRUE(light.command_buffers().empty()) << "detached";
    EXPECT_TRUE(pub.commandBuffer->commands().empty()) << "and cleared";

    // Under another name, the shaders' name is not set.
    pub.textureSemanticName = "_OtherShadows";
    // The name was changed while the component was off, so it is enabling that has to pick up the
    // new one.
    pub.set_enabled(true);
    // `renderer` already holds a texture under the shaders' name from the earlier step. Only a
    // renderer without a past can show that the name is no longer set.
    NullRenderer fresh;
    engine.add_system(&fresh);
    step();
    // `fresh` is a local, so it has to leave the engine before the test ends. Its textures can
    // still be read afterwards.
    engine.remove_system(&fresh);
    EXPECT_TRUE(fresh.global_texture("_OtherShadows"));
    EXPECT_FALSE(fresh.global_texture(sun_shadow_texture));
}

TEST_F(SceneStateTest, ShadowMapPublisherWithoutALightLogsAndLeavesTheFrameAlone) {
    LogCapture log;
    camera({0, 2, -10}, {0, 0, 0});
    // The object has no Light beside the publisher, so there is nothing for it to attach to.
    add<SetShadowMapAsGlobalTexture>("NoLight");
    step();
    EXPECT_TRUE(log.contains("missing reference")) << ::testing::PrintToString(log.lines);
    EXPECT_FALSE(renderer.global_texture(sun_shadow_texture));
}

TEST_F(SceneStateTest, QualitySettingsClampAndLevelsSetTheirOwnValues) {
    QualitySettings& q = quality_settings();
    q.set_level(1);
    EXPECT_EQ(q.texture_mip_limit(), q.levels()[1].texture_mip_limit);
    EXPECT_EQ(q.pixel_light_count(), q.levels()[1].pixel_light_count);
    q.set_level(0);
    EXPECT_EQ(q.level(), 0);
    EXPECT_EQ(q.texture_mip_limit(), 0);
    // Single values can be changed on top of a level, and they hold until a level is set again.
    q.set_texture_mip_limit(3);
    q.set_pixel_light_count(0);
    EXPECT_EQ(q.texture_mip_limit(), 3);
    EXPECT_EQ(q.pixel_light_count(), 0);
    // Both ends are clamped: 99 comes down to max_mip_limit and -4 comes up to 0.
    q.set_texture_mip_limit(99);
    q.set_pixel_light_count(-4);
    EXPECT_EQ(q.texture_mip_limit(), QualitySettings::max_mip_limit);
    EXPECT_EQ(q.pixel_light_count(), 0);
    {
        LogCapture log;
        // Unlike the values above, a level out of range is not clamped to the nearest one. It is
        // refused and the current level stays.
        q.set_level(7);
        EXPECT_EQ(q.level(), 0);
        EXPECT_TRUE(log.contains("quality level 7 does not exist"));
    }
    q.set_level(0);
    camera({0, 0, -5}, {0, 0, 0});
    sun();
    object("Lamp").add_component<Light>().type = LightType::point;
    // The limit is lower than the number of lights, so the sun and the lamp both count as lights
    // but only one gets to be a pixel light.
    q.set_pixel_light_count(1);
    step();
    EXPECT_EQ(renderer.stats().lights, 2);
    EXPECT_EQ(renderer.stats().pixel_lights, 1);
    EXPECT_EQ(renderer.last_view().sun, renderer.last_view().lights.front())
        << "the sun comes first";
}

TEST_F(SceneStateTest, ParticleSystemsPlayStopAndEmitInGameTime) {
    ParticleSystem& ps = add<ParticleSystem>("Fire");
    // Stopping and clearing first gives an idle, empty system whatever it did when it was added,
    // so the count below starts from zero.
    ps.Stop();
    ps.Clear();
    ps.emissionRate = 60;
    ps.startLifetime = 1;
    ps.maxParticles = 50;
    EXPECT_FALSE(ps.isPlaying());
    ps.Play();
    step(30); // half a second
    // 60 a second for half a second makes 30, and with a lifetime of 1 second none has died yet.
    // The margin of 2 allows for rounding at the frame edges.
    EXPECT_NEAR(static_cast<int>(ps.particles().size()), 30, 2);
    ps.Stop();
    EXPECT_TRUE(ps.isPlaying()) << "live particles run out their lifetime";
    // 90 frames are 1.5 seconds, longer than the one-second lifetime, so even the last particle is
    // gone.
    step(90);
    EXPECT_TRUE(ps.particles().empty());
    EXPECT_FALSE(ps.isPlaying());

    // Emit works on a stopped system too, and the cap of 50 cuts the 500 asked for.
    ps.Emit(500);
    EXPECT_EQ(ps.particles().size(), 50u) << "never more than maxParticles";
    engine.clock().time_scale = 0;
    const Vec3 before = ps.particles()[0].position;
    step(10);
    EXPECT_EQ(ps.particles()[0].position, before) << "paused game time holds particles still";
    engine.clock().time_scale = 1;

    ps.game_object().set_active(false);
    EXPECT_TRUE(ps.particles().empty()) << "a hidden effect loses its particles";
}

TEST_F(SceneStateTest, ParticlesRepeatForTheSameSeedAndBurstOnPlayUntilTheDurationEnds) {
    // Both systems get the same settings and start empty, so any difference between them could
    // only come from their random numbers.
    auto make = [&](const std::string& n) -> ParticleSystem& {
        ParticleSystem& p = add<ParticleSystem>(n);
        p.Clear();
        p.looping = false;
        p.duration = 0.5f;
        p.burst = 10;
        p.startLifetime = 5;
        return p;
    };
    ParticleSystem &a = make("A"), &b = make("B");
    a.Play();
    b.Play();
    EXPECT_EQ(a.particles().size(), 10u) << "the burst comes at once";
    // One second is past the duration of 0.5 but well within the lifetime of 5, so the burst is
    // still alive to be compared.
    step(60);
    EXPECT_FALSE(a.emitting()) << "a one-shot effect stops emitting after its duration";
    // Equal sizes are required before the loop, which indexes both lists by the length of the
    // first.
    ASSERT_EQ(a.particles().size(), b.particles().size());
    for (size_t i = 0; i < a.particles().size(); ++i)
        EXPECT_EQ(a.particles()[i].velocity, b.particles()[i].velocity);
}

TEST_F(SceneStateTest, TrailsRecordPointsAsTheirObjectMovesAndForgetThemAfterTheirTime) {
    TrailRenderer& t = add<TrailRenderer>("Boost");
    t.time = 0.5f;
    t.minVertexDistance = 0.5f;
    // 20 steps of 0.25 cover 5 units, which makes about 10 points at 0.5 apart. They take a third
    // of a second, less than the trail's time, so none has expired yet.
    for (int i = 0; i < 20; ++i) {
        t.transform().local_position.z += 0.25f;
        step();
    }
    EXPECT_NEAR(static_cast<int>(t.points().size()), 10, 2) << "a point every half metre";
    EXPECT_EQ(t.points().back().position, t.transform().position())
        << "the newest point follows the object";
    // A full second is twice the trail's time, so the points laid while moving have all run out.
    step(60);
    EXPECT_LE(t.points().size(), 2u) << "standing still, the old points fade";
    t.game_object().set_active(false);
    t.game_object().set_active(true);
    EXPECT_TRUE(t.points().empty()) << "shown again, it starts afresh";
}

TEST_F(SceneStateTest, SceneEnvironmentSetsSkyAndFogAndTheNextSceneStartsFromTheDefaults) {
    load_json(R"({"scene":"dusk","objects":[{"name":"Env","components":[{"type":"Environment",
        "fields":{"skybox":"Skybox_mat2","fog":true,"fogColor":"#ff0000","fogDensity":0.01}}]}]})");
    EXPECT_EQ(render_settings().skybox, MaterialLibrary::global().find("Skybox_mat2"));
    EXPECT_TRUE(render_settings().fog);
    // The colour text gives no alpha, and it is read as fully opaque.
    EXPECT_EQ(render_settings().fog_color, (Color{1, 0, 0, 1}));
    // This scene has no Environment of its own, so the sky and fog set by the one before must be
    // undone by the load itself.
    load_json(R"({"scene":"plain","objects":[]})");
    EXPECT_EQ(render_settings().skybox, MaterialLibrary::global().find("Skybox_mat1"));
    EXPECT_FALSE(render_settings().fog);
}

TEST_F(SceneStateTest, UnknownMeshAndLightKindsAreRefusedWhenTheSceneIsReadAndBadSizesWhenDrawn) {
    // Parsing alone has to fail here, before any object is made, and the message has to name both
    // the bad kind and the object that has it.
    auto r =
        parse_scene(R"({"scene":"s","objects":[{"name":"Pot","components":[{"type":"MeshRenderer",
        "fields":{"mesh":"teapot"}}]}]})",
                    "pot.json");
    ASSERT_FALSE(r.ok());
    EXPECT_THAT(r.error().message, ::testing::HasSubstr("unknown mesh kind 'teapot'"));
    EXPECT_THAT(r.error().message, ::testing::HasSubstr("Pot"));
    auto light = parse_scene(R"({"scene":"s","objects":[{"name":"Sun","components":[{"type":"Light",
        "fields":{"type":"sun"}}]}]})",
                             "sun.json");
    ASSERT_FALSE(light.ok());
    EXPECT_THAT(light.error().message,
                ::testing::HasSubstr(R"(expected "directional" or "point", got "sun")"));

    LogCapture log;
    camera({0, 0, -5}, {0, 0, 0});
    // A height of 0 is a valid number to a reader, so this mistake shows only once a mesh is to be
    // built from it.
    MeshRenderer& flat = mesh("Flat", "box", {1, 0, 1}, {0, 0, 0}, "Default");
    step(3);
    EXPECT_EQ(renderer.stats().drawn, 0);
    EXPECT_EQ(log.lines.size(), 1u) << "said once, not every frame";
    // The size is changed on the live component, and the next frame has to notice it without the
    // object being enabled again.
    flat.size.y = 1;
    step();
    EXPECT_EQ(renderer.stats().drawn, 1) << "a fixed size draws again";
}

} // namespace
