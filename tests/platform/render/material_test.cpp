// Materials in scene files: library names are shared, inline materials are a component's own,
// and bad values are refused with a message that says where and what.

#include "platform/render/mesh_renderer.h"
#include "render_fixture.h"

using namespace sky;
using namespace sky::test;

namespace {

// Each scene is JSON text with two objects. A carries the material under test, while B names the
// library's RoadArrows as the reference to compare with. Most tests load that text and then
// inspect both renderers; the refusal test parses it and reads the error instead.
// MaterialLibrary::global() is shared between tests, so one that changes a library material must
// put it back.
class MaterialTest : public RenderFixture {
protected:
    // The argument is pasted in as a complete JSON value. A library name must therefore bring its
    // own quotes, while an object or a number such as 42 goes in bare.
    std::string scene_with(const std::string& material_json) {
        return R"({"scene":"m","objects":[
            {"name":"A","components":[{"type":"MeshRenderer","fields":{"material":)" +
               material_json + R"(}}]},
            {"name":"B","components":[{"type":"MeshRenderer","fields":{"material":"RoadArrows"}}]}]})";
    }
    // Call only after load_json, with the name of an object that has a MeshRenderer, since both
    // lookups are dereferenced directly.
    MeshRenderer& renderer_of(const std::string& name) {
        return *engine.find_path(name)->get_component<MeshRenderer>();
    }
};

TEST_F(MaterialTest, LibraryMaterialsAreSharedSoScrollingOneScrollsEveryRoadThatUsesIt) {
    load_json(scene_with(R"("RoadArrows")"));
    Material& a = *renderer_of("A").material;
    // Addresses are compared because a copy with equal values would pass a comparison by value.
    ASSERT_EQ(&a, renderer_of("B").material.get());
    ASSERT_EQ(&a, MaterialLibrary::global().find("RoadArrows").get());
    a.set_texture_offset(Material::main_texture, {0.5f, 0});
    EXPECT_EQ(renderer_of("B").material->texture_offset("_MainTex"), Vec2(0.5f, 0));
    // The offset lives in the global library and outlasts this test.
    // OwnMaterialCopiesASharedOneBeforeChangingIt expects RoadArrows at zero.
    a.set_texture_offset("_MainTex", {0, 0});
}

TEST_F(MaterialTest, InlineMaterialsStartFromABaseAndBelongToTheirComponent) {
    load_json(scene_with(
        R"({"base":"CarPaint","color":"#2060e0","offsets":{"_MainTex":[0.25,0],"_Glow":[0,1]}})"));
    const Material& m = *renderer_of("A").material;
    const Material& base = *MaterialLibrary::global().find("CarPaint");
    EXPECT_NE(&m, &base);
    // Blue is the last hex pair: e0 is 224, and 224 / 255 is about 0.878.
    EXPECT_NEAR(m.color.b, 0xe0 / 255.0f, 1e-6f);
    EXPECT_EQ(m.smoothness, base.smoothness)
        << "what the inline material leaves out comes from its base";
    EXPECT_EQ(m.texture_offset("_MainTex"), Vec2(0.25f, 0));
    EXPECT_EQ(m.texture_offset("_Glow"), Vec2(0, 1))
        << "custom texture names keep their own offsets";
    EXPECT_EQ(m.texture_offset("_DetailTex"), Vec2(0, 0));
    // The field reads back as it was meant: the library one by name, an inline one in full.
    const FieldInfo* f = type_of<MeshRenderer>().find_field("material");
    EXPECT_EQ(f->dump(renderer_of("B")), "RoadArrows");
    EXPECT_EQ(f->dump(renderer_of("A"))["offsets"]["_Glow"], Json::array({0.0f, 1.0f}));
}

TEST_F(MaterialTest, OwnMaterialCopiesASharedOneBeforeChangingIt) {
    load_json(scene_with(R"("RoadArrows")"));
    Material& own = renderer_of("A").own_material();
    own.set_texture_offset("_MainTex", {0, 3});
    // Zero here needs both the copy made for A and a library material that no earlier test left
    // scrolled.
    EXPECT_EQ(renderer_of("B").material->texture_offset("_MainTex"), Vec2(0, 0));
    EXPECT_EQ(&own, &renderer_of("A").own_material()) << "copied once";
}

TEST_F(MaterialTest, BadMaterialsAreRefusedWithTheObjectFieldAndReason) {
    struct Case {
        const char* json;
        const char* says;
    } cases[] = {
        {R"("NoSuchPaint")", "no material named 'NoSuchPaint'"},
        {R"({"colour":[1,0,0]})", "unknown material property 'colour'"},
        {R"({"color":"red"})", "material property 'color'"},
        {R"({"shader":"toon"})", "material property 'shader'"},
        {R"({"texture":"nope"})", "no texture named 'nope'"},
        {R"({"base":"Nothing"})", "no material named 'Nothing' to start from"},
        {R"({"offsets":{"_MainTex":[1]}})", "'_MainTex'"},
        {R"({"offsets":[0,1]})", "material property 'offsets'"},
        {"42", "expected a material name or an inline material"},
    };
    // B's material is valid in every case, so the refusal can only come from A's.
    for (const Case& c : cases) {
        auto r = parse_scene(scene_with(c.json), "bad.json");
        // The error is read just below, so an accepted case has to end the test here.
        ASSERT_FALSE(r.ok()) << c.json;
        const std::string& msg = r.error().message;
        EXPECT_THAT(msg, ::testing::HasSubstr(c.says)) << c.json;
        EXPECT_THAT(msg, ::testing::HasSubstr("bad.json")) << msg;
        EXPECT_THAT(msg, ::testing::HasSubstr("material")) << msg;
    }
}

TEST_F(MaterialTest, TheThreeSkyboxesAreLibraryMaterialsWithDifferentSkies) {
    const MaterialRef a = MaterialLibrary::global().find("Skybox_mat1"),
                      b = MaterialLibrary::global().find("Skybox_mat2"),
                      c = MaterialLibrary::global().find("Skybox_mat3");
    // Stops before the loop dereferences a material the library did not find.
    ASSERT_TRUE(a && b && c);
    for (const MaterialRef& m : {a, b, c})
        EXPECT_EQ(m->shader, ShaderKind::skybox) << m->name;
    EXPECT_NE(a->sky_top, b->sky_top);
    EXPECT_NE(b->sky_top, c->sky_top);
    EXPECT_EQ(render_settings().skybox, a) << "the default sky";
}

} // namespace
