#include "platform/render/renderer.h"

#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_settings.h"
#include "platform/render/trail_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace sky {

namespace {

// A sphere around the mesh bounds, in world space.
struct Sphere {
    Vec3 centre;
    float radius;
};

Sphere bounding_sphere(const Mesh& m, const Mat4& model) {
    const Vec3 c = (m.bounds_min + m.bounds_max) * 0.5f;
    const float r = glm::length(m.bounds_max - m.bounds_min) * 0.5f;
    const float s = std::max(
        {glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
    return {Vec3(model * Vec4(c, 1)), r * s};
}

// How far a point is from the nearest point of a mesh's bounding box in the world (0 inside).
float nearest_distance(const Mesh& m, const Mat4& model, Vec3 point) {
    const Vec3 half = (m.bounds_max - m.bounds_min) * 0.5f;
    const Vec3 centre = Vec3(model * Vec4((m.bounds_min + m.bounds_max) * 0.5f, 1));
    const glm::mat3 axes(model);
    const Vec3 extent =
        glm::abs(axes[0]) * half.x + glm::abs(axes[1]) * half.y + glm::abs(axes[2]) * half.z;
    return glm::length(glm::max(glm::abs(point - centre) - extent, Vec3(0)));
}

// The six planes of a view-projection matrix, pointing inwards.
std::array<Vec4, 6> frustum_planes(const Mat4& vp) {
    const Mat4 m = glm::transpose(vp);
    std::array<Vec4, 6> p = {m[3] + m[0], m[3] - m[0], m[3] + m[1],
                             m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    for (Vec4& q : p)
        q /= glm::length(Vec3(q));
    return p;
}

bool inside(const std::array<Vec4, 6>& planes, const Sphere& s) {
    for (const Vec4& p : planes)
        if (glm::dot(Vec3(p), s.centre) + p.w < -s.radius) return false;
    return true;
}

Mat4 object_matrix(const Transform& t) {
    return t.world_matrix();
}

// The main camera, the lights (the sun first) and whether the sun's shadow map is rendered: all
// that a frame needs to run the sun's after-shadow-map commands.
void collect_lights(FrameView& v) {
    Camera* camera = Camera::main();
    v.camera = camera;
    // Sorted as pointers, which this frame may hold: the sun first (the brightest directional
    // light), then by intensity.
    std::vector<Light*> lights = Light::all_active();
    std::stable_sort(lights.begin(), lights.end(), [](const Light* a, const Light* b) {
        if (a->directional() != b->directional()) return a->directional();
        return a->intensity > b->intensity;
    });
    v.lights.assign(lights.begin(), lights.end());
    Light* sun = !lights.empty() && lights.front()->directional() ? lights.front() : nullptr;
    v.sun = sun;
    v.shadows = camera && sun && sun->shadows && quality_settings().current().shadows;
}

} // namespace

FrameView Renderer::collect(Vec2 screen) {
    FrameView v;
    v.screen = screen;
    v.skybox = render_settings().skybox;
    collect_lights(v);
    Camera* camera = v.camera.get();
    Light* sun = v.sun.get();
    if (!camera) return v;

    v.view = camera->view_matrix();
    v.projection = camera->projection_matrix(screen.x / std::max(screen.y, 1.0f));
    v.eye = camera->transform().position();
    const auto planes = frustum_planes(v.projection * v.view);

    // The shadow map covers a box around the part of the view nearest the camera.
    const QualityLevel& ql = quality_settings().current();
    std::array<Vec4, 6> shadow_planes{};
    if (v.shadows) {
        const float radius = ql.shadow_distance * 0.5f;
        const Vec3 fwd = camera->transform().forward();
        Vec3 focus = v.eye + fwd * (radius * 0.8f);
        const Vec3 dir = glm::normalize(sun->transform().forward());
        const Vec3 up = std::fabs(dir.y) > 0.99f ? math::forward : math::up;
        Mat4 light_view = glm::lookAt(focus - dir * (radius * 3), focus, up);
        // Move in whole shadow texels so that edges do not crawl as the camera moves.
        const float texel = 2 * radius / static_cast<float>(ql.shadow_resolution);
        Vec4 o = light_view * Vec4(0, 0, 0, 1);
        const Vec2 snap{std::fmod(o.x, texel), std::fmod(o.y, texel)};
        light_view = glm::translate(Mat4(1), Vec3(-snap.x, -snap.y, 0)) * light_view;
        const Mat4 light_proj = glm::ortho(-radius, radius, -radius, radius, 0.1f, radius * 6);
        v.shadow_matrix = light_proj * light_view;
        shadow_planes = frustum_planes(v.shadow_matrix);
    }

    const MaterialRef fallback = MaterialLibrary::global().find("Default");
    for (MeshRenderer* r : MeshRenderer::all_active()) {
        const std::shared_ptr<const Mesh>& mesh = r->mesh_data();
        if (!mesh) continue;
        FrameView::Item item;
        item.renderer = r;
        item.mesh = mesh;
        item.model = object_matrix(r->transform());
        item.material = r->material ? r->material : fallback;
        const Sphere s = bounding_sphere(*mesh, item.model);
        const bool transparent = item.material && item.material->shader == ShaderKind::transparent;
        // Opaque meshes go nearest surface first, so that what hides others (the road under the
        // camera) is drawn before what it hides (the pillars under the road, the ground), whose
        // pixels then fail the depth test instead of being shaded and drawn over. Transparent
        // ones blend back to front by the far side of their bounds.
        item.distance = transparent ? glm::distance(s.centre, v.eye) + s.radius
                                    : nearest_distance(*mesh, item.model, v.eye);
        if (v.shadows && r->castShadows && !transparent && item.material &&
            item.material->cast_shadows && inside(shadow_planes, s))
            v.casters.push_back(item);
        if (!inside(planes, s)) {
            ++v.culled;
            continue;
        }
        (transparent ? v.transparent : v.opaque).push_back(std::move(item));
    }
    std::sort(v.opaque.begin(), v.opaque.end(),
              [](auto& a, auto& b) { return a.distance < b.distance; });
    std::sort(v.transparent.begin(), v.transparent.end(),
              [](auto& a, auto& b) { return a.distance > b.distance; });
    for (ParticleSystem* p : ParticleSystem::all_active())
        if (!p->particles().empty()) v.particles.push_back(p);
    for (TrailRenderer* t : TrailRenderer::all_active())
        if (t->points().size() >= 2) v.trails.push_back(t);
    return v;
}

void Renderer::render() {
    screen_ = current_size();
    if (!draws()) {
        // Nothing is drawn, so nothing is collected or laid out for drawing: the frame only runs
        // the sun's commands, which publish the shadow map to everyone. The view, the UI list and
        // the figures are built when someone asks for them (tests, the driver).
        FrameView lights;
        collect_lights(lights);
        if (const Light* sun = lights.sun.get(); sun && lights.shadows)
            run_light_commands(*sun, render_shadow_map(lights));
        stats_.frames += 1;
        stale_ = true;
        return;
    }
    view_ = collect(screen_);
    if (view_.shadows) {
        const GlobalTexture target = render_shadow_map(view_);
        if (const Light* sun = view_.sun.get()) run_light_commands(*sun, target);
    }
    build_ui();
    draw(view_, ui_);
    stats_.frames += 1;
    count();
}

void Renderer::refresh() const {
    if (!stale_) return;
    stale_ = false;
    view_ = collect(screen_);
    build_ui();
    count();
}

void Renderer::build_ui() const {
    ui_.items.clear();
    ui_.screen = screen_;
    if (ui_source_) ui_source_(ui_);
}

void Renderer::count() const {
    const QualitySettings& q = quality_settings();
    stats_.drawn = static_cast<int>(view_.opaque.size() + view_.transparent.size());
    stats_.culled = view_.culled;
    stats_.casters = static_cast<int>(view_.casters.size());
    stats_.lights = static_cast<int>(view_.lights.size());
    stats_.pixel_lights = std::min(stats_.lights, q.pixel_light_count());
    stats_.particles = 0;
    for (const auto& p : view_.particles)
        if (const ParticleSystem* ps = p.get())
            stats_.particles += static_cast<int>(ps->particles().size());
    stats_.trail_points = 0;
    for (const auto& t : view_.trails)
        if (const TrailRenderer* tr = t.get())
            stats_.trail_points += static_cast<int>(tr->points().size());
    stats_.ui_items = static_cast<int>(ui_.items.size());
    stats_.shadow_map = view_.shadows;
}

void Renderer::run_light_commands(const Light& light, GlobalTexture current) {
    for (auto& [event, cb] : light.command_buffers()) {
        if (event != LightEvent::after_shadow_map || !cb) continue;
        for (auto& c : cb->commands())
            globals_[c.name] = current;
    }
}

void Renderer::scene_unloading(Scene&) {
    // A view not built yet is built of the last frame's scene before its objects go.
    refresh();
    render_settings().reset();
}

std::optional<GlobalTexture> Renderer::global_texture(std::string_view name) const {
    auto it = globals_.find(name);
    if (it == globals_.end()) return std::nullopt;
    return it->second;
}

Result<Image> Renderer::read_pixels() {
    return Error{
        "this run draws nothing (headless): screenshots need the window (run without --headless)"};
}

Status Renderer::screenshot(const std::filesystem::path& file) {
    auto im = read_pixels();
    if (!im) return im.error();
    if (auto s = write_png(file, im.value()); !s) return s;
    return {};
}

namespace render {
namespace {
std::unique_ptr<Renderer>& slot() {
    static std::unique_ptr<Renderer> r;
    return r;
}
} // namespace

void install(std::unique_ptr<Renderer> r) {
    slot() = std::move(r);
}

Renderer& current() {
    if (!slot()) slot() = std::make_unique<NullRenderer>();
    return *slot();
}
} // namespace render

} // namespace sky
