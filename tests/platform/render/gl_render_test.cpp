// The GL renderer draws a known scene offscreen; its pixels are checked, so a broken renderer
// fails here.

#include "platform/core/log.h"
#include "platform/render/gl/font.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/gl/program_cache.h"
#include "platform/render/gl/shaders.h"
#include "platform/render/particle_system.h"
#include "platform/render/static_batches.h"
#include "platform/render/trail_renderer.h"
#include "platform/ui/strings.h"
#include "render_fixture.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

using namespace sky;
using namespace sky::test;

namespace {

struct Rgb {
    int r, g, b;
    // Whole-number brightness with weights 3, 6 and 1 out of 10: white gives 255, while pure red
    // gives only 765 / 10 = 76. The thresholds in the tests are on this scale.
    int luma() const { return (r * 3 + g * 6 + b) / 10; }
};

class GlRenderTest : public RenderFixture {
protected:
    void SetUp() override {
        // Has to come before the window is opened, because the choice of video output applies to
        // windows made after it.
        use_offscreen_video();
        WindowSettings ws;
        ws.width = 320;
        ws.height = 180;
        ws.vsync = false;
        auto w = Window::open(ws);
        ASSERT_TRUE(w.ok()) << w.error().message;
        window = std::move(w).value();
        GlRenderer::Settings s;
        s.present = false;
        auto r = GlRenderer::create(*window, s);
        ASSERT_TRUE(r.ok()) << r.error().message;
        renderer = std::move(r).value();
        engine.add_system(renderer.get());
    }
    // The engine is given a plain pointer, so the renderer is taken out of it before the fixture's
    // members are destroyed.
    void TearDown() override { engine.remove_system(renderer.get()); }

    /// Renders one frame and reads it back.
    Image frame(const std::string& save_as = "") {
        step();
        auto im = renderer->read_pixels();
        EXPECT_TRUE(im.ok()) << im.error().message;
        if (!im.ok()) return {};
        if (!image_dir().empty() && !save_as.empty()) {
            const auto file = std::filesystem::path(image_dir()) / (save_as + ".png");
            EXPECT_TRUE(write_png(file, im.value()).ok()) << file;
        }
        return std::move(im).value();
    }
    static Rgb at(const Image& im, Vec2 p) {
        const uint8_t* px = im.pixel(std::clamp(static_cast<int>(p.x), 0, im.width - 1),
                                     std::clamp(static_cast<int>(p.y), 0, im.height - 1));
        return {px[0], px[1], px[2]};
    }
    /// An orange particle system on `o` that emits nothing by itself; its particles stand still
    /// where they are emitted and keep their size and colour for `lifetime` seconds.
    static ParticleSystem& still_fire(GameObject& o, float size, float lifetime) {
        ParticleSystem& ps = o.add_component<ParticleSystem>();
        ps.Stop();
        ps.startSpeed = 0;
        ps.startSize = size;
        ps.startLifetime = lifetime;
        ps.startColor = ps.endColor = {1, 0.5f, 0, 1};
        return ps;
    }
    /// Bright (glyph) and dark (panel) pixels inside the label drawn at 10, 10, 140 x 40.
    struct LabelPixels {
        int white = 0, black = 0;
    };
    static LabelPixels label_pixels(const Image& im) {
        LabelPixels n;
        for (int y = 12; y < 48; ++y)
            for (int x = 12; x < 148; ++x) {
                const int l = at(im, {static_cast<float>(x), static_cast<float>(y)}).luma();
                n.white += l > 200;
                n.black += l < 30;
            }
        return n;
    }
    /// The image pixel (y down) where a world point shows.
    Vec2 where(const Camera& cam, Vec3 world) const {
        const Vec3 s = cam.world_to_screen(world, renderer->screen_size());
        return {s.x, renderer->screen_size().y - s.y};
    }
    /// A test track in miniature: a ground, a red car, the sun, the sky.
    Camera& known_scene(bool publish_shadows = true) {
        Camera& cam = camera({0, 3, -8}, {0, 0.5f, 0});
        sun({0.5f, -1, 0.3f}, publish_shadows);
        mesh("Ground", "quad", {60, 1, 60}, {0, 0, 0}, "Ground");
        mesh("Car", "car_body", {1.8f, 1.3f, 4}, {0, 0, 0}, "CarPaint");
        return cam;
    }

    // Members are destroyed in reverse order, so the renderer goes before the window it draws to.
    // Keep them in this order.
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;
};

TEST_F(GlRenderTest, KnownSceneShowsSkyAtTheTopTheCarWhereItStandsAndTextWhereTheLabelIs) {
    Camera& cam = known_scene();
    const Vec4 label{10, 10, 140, 40};
    renderer->set_ui_source([&](UiDrawList& ui) {
        ui.rect(label, {0, 0, 0, 1});
        ui.text(label, "SPEED 88", 28, {1, 1, 1, 1}, 0.5f, true);
    });
    const Image im = frame("known_scene");
    ASSERT_EQ(im.width, 320);

    const Material& sky = *MaterialLibrary::global().find("Skybox_mat1");
    const Rgb top = at(im, {160, 40}); // above the label, below nothing
    EXPECT_GT(top.b, top.r + 40) << "the top of the view is sky blue";
    EXPECT_NEAR(top.b, sky.sky_top.b * 255, 60);

    const Rgb car = at(im, where(cam, {0, 0.9f, -1.0f}));
    EXPECT_GT(car.r, 90) << "the car's red paint shows where the car stands";
    EXPECT_GT(car.r, car.g * 2);
    EXPECT_GT(car.r, car.b * 2);

    const auto [white, black] = label_pixels(im);
    EXPECT_GT(white, 150) << "the label's glyphs are drawn";
    EXPECT_GT(black, 1500) << "on the label's panel";
}

// The game starts packing the glyph atlas before its window opens and hands the packing to the
// renderer. A packing of the fonts draws the label as the renderer's own does; one of a folder
// without them leaves the label's panel without glyphs, says so once, and the frames go on.
TEST_F(GlRenderTest, AnAtlasPackedBeforeTheRendererDrawsTheLabelAndAMissingFontOnlyLosesText) {
    const auto no_fonts =
        std::filesystem::temp_directory_path() / ("skyway_no_fonts_" + std::to_string(getpid()));
    std::filesystem::create_directories(no_fonts);
    const Vec4 label{10, 10, 140, 40};
    for (bool fonts : {true, false}) {
        SCOPED_TRACE(fonts ? "fonts" : "no fonts");
        auto packing = GlRenderer::pack_font(
            fonts ? std::filesystem::path(SKYWAY_FONT_DIR_FOR_TESTS) : no_fonts);
        engine.remove_system(renderer.get());
        GlRenderer::Settings s;
        s.present = false;
        auto r = GlRenderer::create(*window, s, std::move(packing));
        ASSERT_TRUE(r.ok()) << r.error().message;
        renderer = std::move(r).value();
        engine.add_system(renderer.get());
        renderer->set_ui_source([&](UiDrawList& ui) {
            ui.rect(label, {0, 0, 0, 1});
            ui.text(label, "SPEED 88", 28, {1, 1, 1, 1}, 0.5f, true);
        });
        int warnings = 0;
        log::set_sink([&](log::Level level, std::string_view line) {
            warnings += level == log::Level::warn && line.find("text is not drawn") != line.npos;
        });
        frame();
        const Image im = frame();
        log::set_sink(nullptr);
        const auto [white, black] = label_pixels(im);
        EXPECT_GT(black, 1500) << "the label's panel is drawn";
        if (fonts) {
            EXPECT_GT(white, 150) << "the label's glyphs are drawn";
            EXPECT_EQ(warnings, 0);
        } else {
            EXPECT_EQ(white, 0) << "no glyphs without a font";
            EXPECT_EQ(warnings, 1);
        }
    }
    std::filesystem::remove_all(no_fonts);
}

class GlShadowTest : public GlRenderTest, public ::testing::WithParamInterface<bool> {};

// Runs the same scene with and without a published shadow map and compares two ground points. The
// last check ties the picture to its cause: the texture must be set under the shader's name
// exactly when it was published.
TEST_P(GlShadowTest, ShadowsAppearOnlyWhereTheShadowMapIsPublishedUnderTheShadersName) {
    const bool publish = GetParam();
    Camera& cam = camera({0, 6, -10}, {0, 0, 0});
    sun({0, -1, 0.001f}, publish).intensity = 0.5f; // straight down: the shadow lies under the box
    mesh("Ground", "quad", {60, 1, 60}, {0, 0, 0}, "Default");
    mesh("Box", "box", {2, 0.4f, 2}, {0, 2, 0}, "Default");
    const Image im = frame(publish ? "shadow_published" : "shadow_unpublished");
    // The box spans -1 to 1 in x and z, so with light from straight above this point is in shadow.
    // The camera still sees it: its line of sight passes the box's height of 2 at about z = -3.7,
    // in front of the box.
    const Rgb under = at(im, where(cam, {0, 0, -0.6f}));
    // Same z but x = 3, two units outside the box's edge, so the two points differ in shadow and
    // hardly in distance.
    const Rgb open = at(im, where(cam, {3, 0, -0.6f}));
    if (publish)
        EXPECT_LT(under.luma() + 40, open.luma()) << "the box's shadow darkens the ground under it";
    else
        EXPECT_NEAR(under.luma(), open.luma(), 12) << "no published shadow map, no shadow";
    EXPECT_EQ(renderer->global_texture(sun_shadow_texture).has_value(), publish);
}
// Bool() supplies false and true, so the test runs once for each.
INSTANTIATE_TEST_SUITE_P(PublishedOrNot, GlShadowTest, ::testing::Bool());

TEST_F(GlRenderTest, GroundBeyondTheShadowMapsReachIsLitLikeOpenGroundNearBy) {
    Camera& cam = camera({0, 4, -10}, {0, 0, 20});
    sun({0.3f, -1, 0.2f}, true).intensity = 0.8f;
    MeshRenderer& ground = mesh("Ground", "quad", {800, 1, 800}, {0, 0, 0}, "Default");
    // The ground only receives shadows here, so nothing but the box can darken it.
    ground.castShadows = false;
    mesh("Box", "box", {2, 2, 2}, {0, 1, 0}, "Default");
    const Image im = frame("shadow_reach");
    // The reference point is near the camera's side of the scene and clear of the box and its
    // shadow; the distant points are held to within 20 of it.
    const int open = at(im, where(cam, {4, 0, -4})).luma();
    // Well past the map's 30 m reach round its focus, in every direction the camera sees.
    for (Vec3 far : {Vec3(0, 0, 120), Vec3(-60, 0, 90), Vec3(60, 0, 90)})
        EXPECT_NEAR(at(im, where(cam, far)).luma(), open, 20) << far.x << " " << far.z;
}

// A detail texture at its material's main offset is baked into the main texture (one lookup a
// pixel); at an offset of its own it is looked up on its own. Both must look the same.
TEST_F(GlRenderTest, DetailTexturesLookTheSameBakedOrLookedUpOnTheirOwnAndMoveWithTheirOffset) {
    Camera& cam = camera({0, 0, -3}, {0, 0, 0});
    MeshRenderer& board = mesh("Board", "box", {2, 2, 0.1f}, {0, 0, 0}, "Checker");
    Material& m = board.own_material();
    // Unlit, so brightness comes from the two textures alone and no sun is needed.
    m.shader = ShaderKind::unlit;
    m.texture = "stripes";
    m.detail = "checker";
    m.tiling = {1, 1};
    // Takes 21 by 21 = 441 brightness samples, three pixels apart, round the centre of the board's
    // front face, which lies at z = -0.05 because the board is 0.1 thick.
    auto region = [&](const Image& im) {
        std::vector<int> v;
        const Vec2 c = where(cam, {0, 0, -0.05f});
        for (int dy = -30; dy <= 30; dy += 3)
            for (int dx = -30; dx <= 30; dx += 3)
                v.push_back(at(im, {c.x + dx, c.y + dy}).luma());
        return v;
    };
    // The largest difference at one sample, not an average, so a single misplaced square is enough
    // to show. The two lists come from the same grid and have the same length.
    auto difference = [](const std::vector<int>& a, const std::vector<int>& b) {
        int d = 0;
        for (size_t i = 0; i < a.size(); ++i)
            d = std::max(d, std::abs(a[i] - b[i]));
        return d;
    };
    const std::vector<int> baked = region(frame("detail_baked"));
    m.set_texture_offset(Material::detail_texture, {1, 0}); // a whole turn: the same look
    const std::vector<int> own = region(frame("detail_own"));
    m.set_texture_offset(Material::detail_texture, {0.125f, 0}); // the checker slides by a square
    const std::vector<int> moved = region(frame("detail_moved"));
    EXPECT_LE(difference(baked, own), 24);
    EXPECT_GT(difference(baked, moved), 150) << "the detail texture's offset moves it";
    // Guards against a board with no detail at all: the baked and separate versions could then
    // match while both were wrong.
    int dark = 0;
    for (int v : baked)
        dark += v < 60;
    EXPECT_GT(dark, 20) << "the checker's dark squares show through the stripes";
}

TEST_F(GlRenderTest, EachSkyboxGivesItsOwnSkyAndCanBeSwitchedBetweenFrames) {
    camera({0, 1, 0}, {0, 1.5f, 10});
    std::vector<Rgb> seen;
    for (const char* name : {"Skybox_mat1", "Skybox_mat2", "Skybox_mat3"}) {
        // Changed between frames of one renderer, so a sky kept from the previous frame would give
        // the wrong colour here.
        render_settings().skybox = MaterialLibrary::global().find(name);
        const Image im = frame(name);
        seen.push_back(at(im, {160, 20}));
        const Material& m = *render_settings().skybox;
        const Color c = m.sky_top;
        // Near the top of the view the sky is between its zenith and horizon colours.
        const Color h = m.sky_horizon;
        // Either colour may have more blue, so min and max set the range, with 25 levels of slack
        // at each end for the renderer's rounding and blending.
        EXPECT_GE(seen.back().b, std::min(c.b, h.b) * 255 - 25) << name;
        EXPECT_LE(seen.back().b, std::max(c.b, h.b) * 255 + 25) << name;
    }
    // Adds up the differences of the three channels. All three pairs are compared, since the first
    // sky could differ from the second and still equal the third.
    auto differ = [](Rgb a, Rgb b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60;
    };
    EXPECT_TRUE(differ(seen[0], seen[1]));
    EXPECT_TRUE(differ(seen[1], seen[2]));
    EXPECT_TRUE(differ(seen[0], seen[2]));
}

TEST_F(GlRenderTest, TheSunShowsAsABrightDiscWhereItStandsInTheSkyAndNowhereElse) {
    const Vec3 towards_sun = glm::normalize(Vec3(0.3f, 0.5f, 1));
    // The camera looks straight at the sun, so the disc should land in the middle of the view. The
    // light itself shines the opposite way, hence the minus sign on the next line.
    Camera& cam = camera({0, 1, 0}, Vec3(0, 1, 0) + towards_sun);
    sun(-towards_sun, false);
    const Image im = frame("sun");
    // The sky has no distance of its own, so any point along the sun's direction projects to the
    // disc; 100 units is merely a convenient one.
    const Vec2 disc = where(cam, cam.transform().position() + towards_sun * 100.0f);
    const Rgb centre = at(im, disc);
    EXPECT_GT(centre.luma(), 240) << "the disc, white hot";
    // Beyond its glow the sky has its own colour, the same on both sides of the sun.
    const Rgb left = at(im, disc - Vec2(140, 0)), right = at(im, disc + Vec2(140, 0));
    EXPECT_LT(left.luma(), centre.luma() - 30);
    EXPECT_NEAR(left.luma(), right.luma(), 12);
    // Without the sun (a sky of its own), the same pixel is sky.
    render_settings().skybox = MaterialLibrary::global().find("Skybox_mat1");
    // The camera does not move, so the same pixel can be compared with and without a sun.
    engine.destroy(*engine.find("Sun"));
    const Image none = frame();
    EXPECT_LT(at(none, disc).luma(), centre.luma() - 30);
}

TEST_F(GlRenderTest, PerPixelLightCountZeroTakesAwayTheSunsHighlight) {
    Camera& cam = camera({0, 0, -4}, {0, 0, 0});
    // The light travels in the direction the camera looks, so a highlight falls on the side of the
    // ball that faces the viewer.
    Light& l = sun({0, 0, 1}, false); // from behind the camera
    l.shadows = false;
    MeshRenderer& ball = mesh("Ball", "sphere", {2, 2, 2}, {0, 0, 0}, "CarPaintBlue");
    ball.params.x = 48;
    // Takes the brightest pixel of a 61 by 61 square round the ball's centre, so the highlight's
    // exact place does not matter.
    auto brightest = [&](const Image& im) {
        int best = 0;
        const Vec2 c = where(cam, {0, 0, 0});
        for (int dy = -30; dy <= 30; ++dy)
            for (int dx = -30; dx <= 30; ++dx)
                best = std::max(best, at(im, {c.x + dx, c.y + dy}).luma());
        return best;
    };
    quality_settings().set_pixel_light_count(1);
    const int per_pixel = brightest(frame("pixel_lights_1"));
    // Only the light count changes between the two frames. The drop of more than 40 in the
    // brightest pixel must therefore come from how the light is applied.
    quality_settings().set_pixel_light_count(0);
    const int per_vertex = brightest(frame("pixel_lights_0"));
    EXPECT_GT(per_pixel, 200) << "a glossy ball lit per pixel has a highlight";
    EXPECT_LT(per_vertex + 40, per_pixel) << "lit per vertex it has none";
}

TEST_F(GlRenderTest, MipLimitBlursTexturesAndFogHidesDistantThings) {
    Camera& cam = camera({0, 0, -3}, {0, 0, 0});
    Light& l = sun({0, 0, 1}, false);
    l.shadows = false;
    MeshRenderer& board = mesh("Board", "box", {2, 2, 0.1f}, {0, 0, 0}, "Checker");
    board.own_material().shader = ShaderKind::unlit;
    board.own_material().tiling = {4, 4};
    // The gap between the darkest and brightest pixel near the board's centre. A sharp checker
    // comes close to the full 255, and blurring draws both ends towards grey.
    auto contrast = [&](const Image& im) {
        int lo = 255, hi = 0;
        const Vec2 c = where(cam, {0, 0, -0.05f});
        for (int dy = -20; dy <= 20; ++dy)
            for (int dx = -20; dx <= 20; ++dx) {
                const int v = at(im, {c.x + dx, c.y + dy}).luma();
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        return hi - lo;
    };
    quality_settings().set_texture_mip_limit(0);
    const int sharp = contrast(frame("mip_0"));
    // Each step of the limit halves the texture, so 3 leaves an eighth of its width and 6 a
    // sixty-fourth. The eighth may still look sharp, so it only has to be no sharper than the full
    // texture.
    quality_settings().set_texture_mip_limit(3);
    const int eighth = contrast(frame("mip_3"));
    quality_settings().set_texture_mip_limit(6);
    const int blurred = contrast(frame("mip_6"));
    EXPECT_GT(sharp, 180);
    EXPECT_LT(blurred, sharp / 3) << "a 4x4 texel level of a checker is nearly grey";
    EXPECT_LE(eighth, sharp);

    // Fog: a far white box fades to the fog colour, a near one does not.
    quality_settings().set_texture_mip_limit(0);
    // The board stands at the origin, in front of both boxes, and would hide what the fog test
    // samples.
    board.game_object().set_active(false);
    RenderSettings& rs = render_settings();
    rs.skybox = nullptr;
    rs.fog = true;
    rs.fog_color = {1, 0, 0, 1};
    rs.fog_density = 0.02f;
    MeshRenderer& near_box = mesh("Near", "box", {1, 1, 1}, {-1.5f, 0, 2}, "Lamp");
    MeshRenderer& far_box = mesh("Far", "box", {40, 40, 1}, {0, 0, 200}, "Lamp");
    (void)near_box;
    (void)far_box;
    const Image im = frame("fog");
    // The near box is 1 deep and centred at z = 2, so its front face is at 1.5, only 4.5 in front
    // of the camera. The far sample is about 202 away.
    const Rgb n = at(im, where(cam, {-1.5f, 0, 1.5f}));
    const Rgb f = at(im, where(cam, {5, 5, 199}));
    EXPECT_GT(n.g, 180) << "the near lamp keeps its colour";
    EXPECT_GT(f.r, 200);
    // Green is the telling channel: the fog has none, so a white box loses its green as the fog
    // takes over while its red stays high.
    EXPECT_LT(f.g, 60) << "the far one is lost in red fog";
}

TEST_F(GlRenderTest, LevelsLoadedOneAfterAnotherKeepBuffersForTheLiveLevelsMeshesOnly) {
    // Each level: a road piece in common, and a red box as wide as the level's number.
    auto level = [](int n) {
        // Only the box's width changes with the level number, so the road is the same mesh in each
        // level while the box is a new one.
        return R"({"objects":[{"name":"Main Camera","tag":"MainCamera","position":[0,0,-8],
            "components":[{"type":"Camera"}]},
            {"name":"Sun","rotation":[50,20,0],"components":[{"type":"Light"}]},
            {"name":"Road","position":[0,-3,0],"components":[{"type":"MeshRenderer",
            "fields":{"mesh":"road","size":[8,0.5,40]}}]},
            {"name":"Box","components":[{"type":"MeshRenderer","fields":{"mesh":"box",
            "size":[)" +
               std::to_string(n) + R"(,1,1],"material":"CarPaint"}}]}]})";
    };
    std::vector<size_t> buffers;
    std::vector<Rgb> beside; // 3 m right of the box's centre
    for (int n = 1; n <= 10; ++n) {
        load_json(level(n));
        const Image im = frame();
        // Read after the frame has been drawn, when the buffers for the level's meshes have been
        // made.
        buffers.push_back(renderer->mesh_buffer_count());
        // The box is n wide and centred on x = 0, so it reaches n / 2 to the right. Level 1 stops
        // at 0.5 and shows sky at x = 3, while level 10 reaches 5 and covers the point.
        beside.push_back(at(im, where(*Camera::main(), {3, 0, -0.5f})));
    }
    // One buffer for the road and one for the box. If old boxes were kept, the count would climb
    // with each level and the last check would not equal the first.
    EXPECT_EQ(buffers.front(), 2u);
    EXPECT_EQ(buffers.back(), buffers.front()) << "the buffers of the levels before were freed";
    EXPECT_LT(beside.front().r, beside.front().b) << "level 1's box is narrow: sky beside it";
    EXPECT_GT(beside.back().r, beside.back().b + 40) << "level 10's box reaches there";
}

TEST_F(GlRenderTest, LevelsLoadedOneAfterAnotherKeepTheShadersAndTexturesOfTheLastTwoOnly) {
    // A level of grass, and one of a shiny red box on the road: textures and lit variants of
    // their own.
    const std::string head = R"({"objects":[{"name":"Main Camera","tag":"MainCamera",
        "position":[0,0,-8],"components":[{"type":"Camera"}]},
        {"name":"Sun","rotation":[50,20,0],"components":[{"type":"Light"}]},)";
    const std::string grass = head + R"({"name":"Ground","position":[0,-2,0],"components":[
        {"type":"MeshRenderer","fields":{"mesh":"quad","size":[40,1,40],"material":"Grass"}}]}]})";
    const std::string road = head + R"({"name":"Road","position":[0,-3,0],"components":[
        {"type":"MeshRenderer","fields":{"mesh":"road","size":[8,0.5,40],"material":"Road"}}]},
        {"name":"Box","components":[{"type":"MeshRenderer","fields":{"mesh":"box",
        "size":[2,1,1],"material":"CarPaint"}}]}]})";
    struct Held {
        size_t programs, textures;
        bool operator==(const Held&) const = default;
    };
    auto held = [&] { return Held{renderer->lit_program_count(), renderer->texture_count()}; };
    const Vec2 ground = where(*(load_json(grass), Camera::main()), {0, -2, 4});
    const Rgb green = at(frame(), ground);
    const Held grass_alone = held();
    load_json(road);
    frame();
    const Held both = held();
    EXPECT_GT(both.programs, grass_alone.programs);
    EXPECT_GT(both.textures, grass_alone.textures);
    // The road level goes: what only the grass level drew with goes with it, and comes back
    // when the grass is drawn again. A level that went without drawing a frame takes nothing.
    load_json(grass);
    const Held road_alone = held();
    EXPECT_LT(road_alone.textures, both.textures);
    load_json(grass);
    EXPECT_EQ(held(), road_alone) << "a level that drew nothing went: all kept";
    const Rgb again = at(frame(), ground);
    EXPECT_EQ(held(), both);
    EXPECT_EQ(again.g, green.g);
    // The grass level goes after a frame of its own: the road's are deleted.
    load_json(grass);
    const Rgb last = at(frame(), ground);
    EXPECT_EQ(held(), grass_alone) << "the road level's shaders and textures were deleted";
    EXPECT_EQ(last.g, green.g);
    EXPECT_GT(last.g, last.b + 30);
}

TEST_F(GlRenderTest, MergedStaticPiecesDrawTheSamePixelsAndShadowsAsEachOnItsOwn) {
    Camera& cam = camera({0, 6, -12}, {0, 0, 20});
    sun({0.5f, -1, 0.3f});
    mesh("Ground", "quad", {200, 1, 200}, {0, -6, 0}, "Grass");
    for (int i = 0; i < 6; ++i) {
        MeshRenderer& road = mesh("Road", i % 2 ? "ramp" : "road", {8, 1, 12},
                                  {0, 0, 12.0f * static_cast<float>(i)}, "Road");
        road.transform().local_rotation = math::euler(0, 4.0f * static_cast<float>(i), 0);
        mesh("Pillar", "cylinder", {1.5f, 6, 1.5f}, {0, -3, 12.0f * static_cast<float>(i) + 6},
             "Pillar");
        mesh("Rail", "box", {0.4f, 1, 12}, {4.2f, 0.5f, 12.0f * static_cast<float>(i) + 6},
             "Metal");
    }
    MeshRenderer& car = mesh("Car", "car_body", {1.8f, 1.3f, 4}, {0, 0.1f, 4}, "CarPaint");
    const Image alone = frame("static_alone");
    ASSERT_EQ(renderer->static_batches().batch_count(), 0u);
    for (int i = 0; i < static_cast<int>(StaticBatches::settle_frames) + 2; ++i)
        frame();
    const Image merged = frame("static_merged");
    ASSERT_GT(renderer->static_batches().batched_count(), 10u);
    ASSERT_EQ(alone.rgba.size(), merged.rgba.size());
    int off = 0;
    for (size_t i = 0; i < alone.rgba.size(); ++i)
        off += std::abs(alone.rgba[i] - merged.rgba[i]) > 8;
    EXPECT_LE(off, 20) << "pixels that changed when the pieces were merged";

    // A piece moved after it was merged shows where it went, with its shadow.
    const Rgb before = at(merged, where(cam, {-6, 0.8f, 4}));
    car.transform().local_position.x = -6;
    const Image moved = frame("static_moved");
    const Rgb after = at(moved, where(cam, {-6, 0.8f, 4}));
    EXPECT_GT(after.r, before.r + 60) << "the red car is drawn where it moved to";
}

// A renderer that swaps its frames onto the window leaves nothing readable behind the swap: a
// screenshot draws the last frame once more (its merged pieces, shadow map, particles and UI)
// and shows exactly what a renderer that never swaps reads back, whatever the back buffer held.
TEST_F(GlRenderTest, AScreenshotAfterTheSwapShowsTheLastFrameAsItWasDrawn) {
    camera({0, 6, -12}, {0, 0, 20});
    sun({0.5f, -1, 0.3f});
    mesh("Ground", "quad", {200, 1, 200}, {0, -6, 0}, "Grass");
    for (int i = 0; i < 4; ++i)
        mesh("Road", "road", {8, 1, 12}, {0, 0, 12.0f * static_cast<float>(i)}, "Road");
    mesh("Car", "car_body", {1.8f, 1.3f, 4}, {0, 0.1f, 4}, "CarPaint");
    ParticleSystem& ps = still_fire(object("Fire"), 1.5f, 100);
    ps.Emit(3);
    auto label = [](UiDrawList& ui) {
        ui.rect({10, 10, 140, 40}, {0, 0, 0, 1});
        ui.text({10, 10, 140, 40}, "SPEED 88", 28, {1, 1, 1, 1}, 0.5f, true);
    };
    renderer->set_ui_source(label);

    GlRenderer::Settings s;
    s.present = true;
    auto made = GlRenderer::create(*window, s);
    ASSERT_TRUE(made.ok()) << made.error().message;
    GlRenderer& swapping = *made.value();
    swapping.set_ui_source(label);
    engine.remove_system(renderer.get());
    engine.add_system(&swapping);
    for (int i = 0; i < static_cast<int>(StaticBatches::settle_frames) + 3; ++i)
        step();
    engine.remove_system(&swapping);
    engine.add_system(renderer.get());
    ASSERT_GT(swapping.static_batches().batched_count(), 3u);
    const uint64_t frames = swapping.stats().frames;
    const int draws = swapping.mesh_draws();

    // The same moment drawn by the renderer that keeps its frames; then a magenta screen over
    // everything in the back buffer.
    renderer->render();
    auto kept = renderer->read_pixels();
    ASSERT_TRUE(kept.ok()) << kept.error().message;
    renderer->set_ui_source([](UiDrawList& ui) { ui.rect({0, 0, 320, 180}, {1, 0, 1, 1}); });
    renderer->render();

    for (int shot = 0; shot < 2; ++shot) {
        auto read = swapping.read_pixels();
        ASSERT_TRUE(read.ok()) << read.error().message;
        ASSERT_EQ(read.value().rgba.size(), kept.value().rgba.size());
        int off = 0, magenta = 0;
        for (size_t i = 0; i < read.value().rgba.size(); i += 4) {
            const uint8_t* a = &read.value().rgba[i];
            const uint8_t* b = &kept.value().rgba[i];
            off += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 0;
            magenta += a[0] > 240 && a[1] < 15 && a[2] > 240;
        }
        EXPECT_EQ(off, 0) << "pixels of screenshot " << shot << " unlike the frame";
        EXPECT_EQ(magenta, 0);
    }
    EXPECT_EQ(swapping.stats().frames, frames) << "a screenshot is not a frame";
    EXPECT_EQ(swapping.mesh_draws(), draws);
    engine.remove_system(renderer.get()); // the second renderer goes first: no frame left to it
    engine.add_system(renderer.get());
}

TEST_F(GlRenderTest, ParticlesGlowAndScreenshotsAreReadablePngs) {
    Camera& cam = camera({0, 0, -5}, {0, 0, 0});
    GameObject& fire = object("Fire");
    ParticleSystem& ps = still_fire(fire, 1.5f, 10);
    const Image before = frame();
    const Vec2 c = where(cam, {0, 0, 0});
    ps.Emit(5);
    const Image after = frame("particles");
    EXPECT_GT(at(after, c).r, at(before, c).r + 60) << "glowing particles brighten the view";

    const auto file = std::filesystem::temp_directory_path() / "skyway_render_test_shot.png";
    ASSERT_TRUE(renderer->screenshot(file).ok());
    auto back = read_png(file);
    ASSERT_TRUE(back.ok()) << back.error().message;
    EXPECT_EQ(back.value().width, 320);
    EXPECT_EQ(back.value().height, 180);
    EXPECT_EQ(at(back.value(), c).r, at(after, c).r);
    std::filesystem::remove(file);
    EXPECT_FALSE(renderer->screenshot("/nonexistent-dir/shot.png").ok());
}

// A black material that glows shows its emission alone, whether it is lit or not and whether it
// has a texture (which the glow is not multiplied by) or not: the emission must be added once.
TEST_F(GlRenderTest, AGlowingBlackMaterialShowsItsEmissionTexturedOrNotLitOrNot) {
    Camera& cam = camera({0, 0, -4}, {0, 0, 0});
    sun({0.3f, -1, 0.5f}, false);
    render_settings().skybox = nullptr;
    struct Case {
        const char* texture;
        ShaderKind shader;
    };
    const Case cases[] = {{"", ShaderKind::standard},
                          {"checker", ShaderKind::standard},
                          {"", ShaderKind::unlit},
                          {"checker", ShaderKind::unlit}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("texture '") + c.texture + "', " +
                     (c.shader == ShaderKind::unlit ? "unlit" : "lit"));
        MeshRenderer& board = mesh("Board", "box", {3, 3, 0.1f}, {0, 0, 0}, "Checker");
        Material& m = board.own_material();
        m.shader = c.shader;
        m.texture = c.texture;
        m.detail.clear();
        m.color = {0, 0, 0, 1};
        m.emission = {0.6f, 0.3f, 0.1f, 1};
        step(); // the board starts
        const Rgb px = at(frame(), where(cam, {0.4f, 0.3f, -0.05f}));
        EXPECT_NEAR(px.r, 153, 4);
        EXPECT_NEAR(px.g, 77, 4);
        EXPECT_NEAR(px.b, 26, 4);
        board.game_object().set_active(false);
    }
}

// The renderer lets the GL driver's shader compiler go once no program has been linked for a
// while; a glow first drawn after that is linked all the same.
TEST_F(GlRenderTest, AShaderFirstNeededLongAfterTheLastLinkIsLinkedAndDrawn) {
    Camera& cam = camera({0, 0, -4}, {0, 0, 0});
    sun({0.3f, -1, 0.5f}, false);
    mesh("Ground", "quad", {60, 1, 60}, {0, -2, 0}, "Ground");
    for (int i = 0; i < 150; ++i)
        step();
    const size_t before = renderer->lit_program_count();
    MeshRenderer& board = mesh("Board", "box", {3, 3, 0.1f}, {0, 0, 0}, "Checker");
    Material& m = board.own_material();
    m.color = {0, 0, 0, 1};
    m.emission = {0.6f, 0.3f, 0.1f, 1};
    step();
    const Rgb px = at(frame(), where(cam, {0.4f, 0.3f, -0.05f}));
    EXPECT_GT(renderer->lit_program_count(), before);
    EXPECT_NEAR(px.r, 153, 4);
    EXPECT_NEAR(px.g, 77, 4);
    EXPECT_NEAR(px.b, 26, 4);
}

// Fog is taken at the vertices for small triangles and at the pixels for long ones: both must
// hide a sunlit face by exp(-(distance * density)^2) of the fog's colour.
TEST_F(GlRenderTest, FogHidesASunlitFaceByItsDistanceWhateverTheLengthOfItsTriangles) {
    Camera& cam = camera({0, 0, -10}, {0, 0, 0});
    sun({0.3f, -0.5f, 1}, true);
    RenderSettings& rs = render_settings();
    rs.skybox = nullptr;
    struct Case {
        const char* what;
        Vec3 size; // a box whose front face is at z = 29.5
    };
    const Case cases[] = {{"short triangles", {4, 4, 1}}, {"long triangles", {400, 400, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeshRenderer& box = mesh("Wall", "box", c.size, {0, 0, 30}, "Checker");
        Material& m = box.own_material();
        m.texture.clear();
        m.detail.clear();
        m.color = {0.45f, 0.4f, 0.1f, 1}; // lit below white
        rs.fog = false;
        step(); // the wall starts
        const Vec2 p = where(cam, {0, 0, 29.5f});
        const Rgb clear = at(frame(), p);
        rs.fog = true;
        rs.fog_color = {0.1f, 0.2f, 0.9f, 1};
        rs.fog_density = 0.02f;
        const Rgb fogged = at(frame(std::string("fog_") + c.what), p);
        const float seen = std::exp(-std::pow(39.5f * 0.02f, 2.0f)); // 39.5 m from the eye
        EXPECT_NEAR(fogged.r, clear.r * seen + 0.1f * 255 * (1 - seen), 5);
        EXPECT_NEAR(fogged.g, clear.g * seen + 0.2f * 255 * (1 - seen), 5);
        EXPECT_NEAR(fogged.b, clear.b * seen + 0.9f * 255 * (1 - seen), 5);
        box.game_object().set_active(false);
    }
}

// Trails and particles share one program: each must still be drawn where it is, the trail along
// its points and a particle as a square round its centre, whichever comes first in the frame.
TEST_F(GlRenderTest, ATrailAndParticlesInOneFrameEachShowWhereTheyAre) {
    Camera& cam = camera({0, 0, -6}, {0, 0, 0});
    render_settings().skybox = nullptr;
    render_settings().fog_color = {0, 0, 0, 1};
    GameObject& fire = object("Fire");
    fire.transform().local_position = {1.5f, 0, 0};
    ParticleSystem& ps = still_fire(fire, 1.0f, 10);
    ps.Emit(5);
    GameObject& boost = object("Boost");
    boost.transform().local_position = {-2, -1, 0};
    TrailRenderer& trail = boost.add_component<TrailRenderer>();
    trail.time = 100;
    trail.startWidth = trail.endWidth = 0.4f;
    trail.startColor = trail.endColor = {0, 1, 0, 1};
    step();
    for (int i = 1; i <= 8; ++i) {
        boost.transform().local_position = {-2, -1 + 0.25f * static_cast<float>(i), 0};
        step();
    }
    const Image im = frame("trail_and_particles");
    const Rgb on_trail = at(im, where(cam, {-2, 0, 0}));
    const Rgb beside_trail = at(im, where(cam, {-1.65f, 0.95f, 0}));
    const Rgb on_fire = at(im, where(cam, {1.5f, 0, 0}));
    const Rgb beside_fire = at(im, where(cam, {1.5f, 0.9f, 0}));
    const Rgb between = at(im, where(cam, {0, 0, 0}));
    EXPECT_GT(on_trail.g, 150) << "the trail is drawn along its points";
    EXPECT_LT(on_trail.r, 60);
    EXPECT_LT(beside_trail.g, 60) << "as wide as it is";
    EXPECT_GT(on_fire.r, 150) << "the particles are drawn round their centre";
    EXPECT_LT(beside_fire.r, 60) << "no further out than their size";
    EXPECT_LT(between.luma(), 40) << "and nothing is drawn between them";
}

// ---- the shader program cache ----

std::filesystem::path fresh_dir(const std::string& name) {
    // The process id keeps test runs at the same time apart, and leftovers under that name are
    // cleared. The folder itself is not created here, so the cache has to make it.
    auto d = std::filesystem::temp_directory_path() /
             ("skyway_program_cache_" + name + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(d);
    return d;
}

TEST_F(GlRenderTest, ProgramsFromTheShaderCacheDrawTheSamePixelsAsCompiledOnes) {
    known_scene();
    // Text too: the glyph atlas, packed on a worker, is waited for by the first frame with text.
    auto label = [](UiDrawList& ui) {
        ui.rect({10, 10, 140, 40}, {0, 0, 0, 1});
        ui.text({10, 10, 140, 40}, "SPEED 88", 28, {1, 1, 1, 1}, 0.5f, true);
    };
    renderer->set_ui_source(label);
    // The fixture's renderer was given no cache folder, so this picture is the reference for both
    // passes below.
    const Image compiled = frame();
    const auto dir = fresh_dir("pixels");
    for (const char* pass : {"writes the cache", "reads it"}) {
        SCOPED_TRACE(pass);
        // The old renderer leaves the engine first, then is destroyed, and only then is the new
        // one made on the same window. The engine would otherwise hold a pointer to a dead
        // renderer.
        engine.remove_system(renderer.get());
        renderer.reset();
        GlRenderer::Settings s;
        s.present = false;
        s.program_cache_dir = dir;
        auto r = GlRenderer::create(*window, s);
        ASSERT_TRUE(r.ok()) << r.error().message;
        renderer = std::move(r).value();
        renderer->set_ui_source(label);
        engine.add_system(renderer.get());
        const Image im = frame();
        // No tolerance: with four bytes a pixel, 320 by 180 means 230400 bytes must be equal. A
        // program loaded from the cache has to behave exactly like a compiled one.
        EXPECT_TRUE(im.rgba == compiled.rgba);
        EXPECT_FALSE(std::filesystem::is_empty(dir));
    }
    std::filesystem::remove_all(dir);
}

// One way to spoil a cache entry. The second path is an intact entry for a different program; the
// functions are plain pointers, so the lambdas in the table cannot capture anything.
struct Damage {
    const char* what;
    void (*apply)(const std::filesystem::path& entry, const std::filesystem::path& other);
};

TEST_F(GlRenderTest, ADamagedOrForeignShaderCacheEntryIsCompiledAgainAndRewritten) {
    // The two prefixes differ only in the STARS value. The same shader sources therefore give two
    // programs with an entry each, and one can be passed off as the other.
    const std::string sky = "#version 330 core\n#define STARS 0\n";
    const std::string stars = "#version 330 core\n#define STARS 1\n";
    const Damage cases[] = {
        {"not ours", [](auto& e, auto&) { std::ofstream(e, std::ios::trunc) << "nope"; }},
        {"empty", [](auto& e, auto&) { std::ofstream(e, std::ios::trunc); }},
        {"cut short",
         [](auto& e, auto&) {
             std::filesystem::resize_file(e, std::filesystem::file_size(e) / 2);
         }},
        {"a byte flipped",
         [](auto& e, auto&) {
             std::fstream f(e, std::ios::in | std::ios::out | std::ios::binary);
             f.seekg(static_cast<std::streamoff>(std::filesystem::file_size(e) / 2));
             const char c = static_cast<char>(f.get());
             // Reading moved the position on by one, and a file stream needs a seek between a read
             // and a write, so it goes back to the same byte. The exclusive or with a non-zero
             // value is certain to change it.
             f.seekp(static_cast<std::streamoff>(std::filesystem::file_size(e) / 2));
             f.put(static_cast<char>(c ^ 0x5a));
         }},
        {"refused by the driver", // whole and checked, but not a program this driver made
         [](auto& e, auto&) {
             std::ifstream in(e, std::ios::binary);
             std::vector<char> b{std::istreambuf_iterator<char>(in), {}};
             in.close();
             // An entry is a 24-byte header, the program's bytes and an 8-byte checksum, so a
             // 1000-byte file holds 968 program bytes. Entries shorter than 32 bytes would make
             // this wrap round; the one used here was just written whole.
             const size_t header = 24, n = b.size() - header - 8;
             uint64_t h = 0xcbf29ce484222325ull; // FNV-1a of the garbled bytes
             for (size_t i = header; i < header + n; ++i) {
                 // The checksum is worked out again over the garbled bytes and stored in its
                 // place, so the entry passes the cache's own check and only the driver can turn
                 // it down. The header stays as it was because the length is unchanged.
                 b[i] = static_cast<char>(i * 31);
                 h = (h ^ static_cast<unsigned char>(b[i])) * 0x100000001b3ull;
             }
             std::memcpy(&b[header + n], &h, 8);
             std::ofstream(e, std::ios::binary | std::ios::trunc).write(b.data(), b.size());
         }},
        {"another program's",
         [](auto& e, auto& other) {
             // This entry is whole and would load without complaint, so it is caught only if the
             // cache checks which program an entry belongs to.
             std::filesystem::copy_file(other, e,
                                        std::filesystem::copy_options::overwrite_existing);
         }},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        // A fresh folder for each kind of damage keeps one case's files and counts out of the
        // next.
        const auto dir = fresh_dir("damage");
        {
            gl::ProgramCache first(dir);
            ASSERT_TRUE(first.link(gl::sky_vs, gl::sky_fs, sky, "sky").ok());
            ASSERT_TRUE(first.link(gl::sky_vs, gl::sky_fs, stars, "sky").ok());
            EXPECT_EQ(first.stats().compiled, 2);
            EXPECT_EQ(first.stats().written, 2);
        }
        // A short-lived cache object is used only to work out the file's path; the same call with
        // the other prefix finds the intact entry below.
        const auto entry = gl::ProgramCache(dir).entry(gl::sky_vs, gl::sky_fs, sky);
        ASSERT_TRUE(std::filesystem::exists(entry));
        d.apply(entry, gl::ProgramCache(dir).entry(gl::sky_vs, gl::sky_fs, stars));

        // A new cache object starts with its counts at zero and has only the files to go on, as a
        // second run of the game would.
        gl::ProgramCache second(dir);
        auto p = second.link(gl::sky_vs, gl::sky_fs, sky, "sky");
        ASSERT_TRUE(p.ok()) << p.error().message;
        // The three counts together describe the recovery: the bad entry is turned down once, the
        // program compiled once, and a good entry put back.
        EXPECT_EQ(second.stats().rejected, 1);
        EXPECT_EQ(second.stats().compiled, 1);
        EXPECT_EQ(second.stats().written, 1) << "written again";

        // A renderer meeting the damage starts (its set-up fails on any GL error left behind).
        d.apply(entry, gl::ProgramCache(dir).entry(gl::sky_vs, gl::sky_fs, stars));
        GlRenderer::Settings rs;
        rs.present = false;
        rs.program_cache_dir = dir;
        auto r = GlRenderer::create(*window, rs);
        EXPECT_TRUE(r.ok()) << r.error().message;

        gl::ProgramCache third(dir);
        ASSERT_TRUE(third.link(gl::sky_vs, gl::sky_fs, sky, "sky").ok());
        // Loading succeeds only if the renderer replaced the entry damaged a second time. This
        // also ties the sky prefix above to the one the renderer uses: if they differed, the
        // renderer would leave this file damaged.
        EXPECT_EQ(third.stats().loaded, 1) << "the rewritten entry serves the next run";
        EXPECT_EQ(third.stats().compiled, 0);
        std::filesystem::remove_all(dir);
    }
}

} // namespace

TEST(FontAtlasTest, EveryLetterThePseudoLanguageWritesHasItsOwnGlyph) {
    auto atlas = FontAtlas::load(SKYWAY_FONT_DIR_FOR_TESTS);
    ASSERT_TRUE(atlas.ok()) << atlas.error().message;
    const FontAtlas& f = *atlas.value();
    auto uv_of = [&](std::string_view glyph, bool bold) {
        const auto quads = f.layout(glyph, {0, 0, 100, 100}, 40, 0, 0, bold);
        return quads.empty() ? Vec4{} : quads.front().uv;
    };
    const std::string letters =
        strings::pseudo("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    for (bool bold : {false, true}) {
        const Vec4 unknown = uv_of("?", bold);
        for (uint32_t cp : decode_utf8(letters)) {
            if (cp < 0x80) continue; // the brackets and padding
            std::string one;
            if (cp < 0x800) {
                one = {char(0xC0 | (cp >> 6)), char(0x80 | (cp & 0x3F))};
            } else {
                one = {char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3F)),
                       char(0x80 | (cp & 0x3F))};
            }
            EXPECT_NE(uv_of(one, bold), unknown) << "U+" << std::hex << cp << " shows as '?'";
        }
    }
}

TEST(FontAtlasTest, ALabelTooWideForItsRectangleIsFittedDownToHalfItsSize) {
    auto atlas = FontAtlas::load(SKYWAY_FONT_DIR_FOR_TESTS);
    ASSERT_TRUE(atlas.ok()) << atlas.error().message;
    const FontAtlas& f = *atlas.value();
    const std::string text = strings::pseudo("RESET TO DEFAULTS");
    const float natural = f.measure(text, 24, false);
    struct Case {
        float width;
        float expect; ///< the size fit_size gives
    };
    const Case cases[] = {
        {natural * 2, 24},     // room to spare: as it is
        {natural, 24},         // just fits
        {natural * 0.75f, 18}, // a quarter too long: three quarters the size
        {natural * 0.2f, 12},  // far too long: half, and cut
        {0, 24},               // no width to fit (a label sized by its text)
    };
    for (const Case& c : cases) {
        const float size = f.fit_size(text, 24, c.width, false);
        EXPECT_NEAR(size, c.expect, 0.01f) << c.width;
        if (c.expect < 24 && c.expect > 12) {
            EXPECT_LE(f.measure(text, size, false), c.width + 0.5f) << c.width;
        }
    }
    // Two lines fit by the wider one.
    EXPECT_NEAR(f.fit_size("I\n" + text, 24, natural / 1.5f, false), 16, 0.01f);
}
