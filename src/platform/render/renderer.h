#pragma once
// The renderer: a System that draws the active scene at the end of every frame through the main
// camera. Two backends share this front: the GL renderer (window or offscreen) and the null
// renderer, which keeps the same state (what is visible, the shadow pass and the commands run
// after it, the global textures, the UI list) without drawing, for headless runs and tests. It
// runs the sun's commands every frame, but collects the view and the UI list only when they are
// asked for, so that a headless frame pays for neither.
//
// The frame: collect what the main camera sees; render the sun's shadow map and run the sun's
// after-shadow-map command buffers; draw the sky, opaque meshes, transparent meshes, trails and
// particles, fog; the UI on top.

#include "platform/core/engine.h"
#include "platform/core/result.h"
#include "platform/render/texture.h"
#include "platform/render/ui_draw_list.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sky {

class Camera;
class Light;
class Material;
class MeshRenderer;
class ParticleSystem;
class TrailRenderer;
struct Mesh;

/// Name under which the lit shaders read the sun's shadow map.
inline constexpr const char* sun_shadow_texture = "_SunCascadedShadowMap";

/// A texture known to the shaders by name.
struct GlobalTexture {
    enum class Kind { shadow_map, texture } kind = Kind::texture;
    uint32_t id = 0; ///< the backend's texture
};

/// What the main camera sees this frame. It holds checked references and shares the meshes and
/// materials it draws, so a view kept past its frame (last_view()) reads a destroyed object as
/// empty instead of dangling.
struct FrameView {
    struct Item {
        Ref<MeshRenderer> renderer;
        std::shared_ptr<const Mesh> mesh;
        Mat4 model{1};
        std::shared_ptr<const Material> material;
        /// From the camera, for sorting: to the nearest point of the bounds for opaque items, to
        /// the far side of the bounding sphere for transparent ones.
        float distance = 0;
    };
    Vec2 screen{1280, 720};
    Ref<Camera> camera;
    Mat4 view{1}, projection{1};
    Vec3 eye{0};
    std::vector<Item> opaque;       ///< nearest surface first
    std::vector<Item> transparent;  ///< back to front
    std::vector<Item> casters;      ///< shadow casters near the camera
    std::vector<Ref<Light>> lights; ///< the sun first, then by importance
    Ref<Light> sun;
    bool shadows = false;  ///< a shadow map is rendered this frame
    Mat4 shadow_matrix{1}; ///< world to the sun's shadow clip space
    std::vector<Ref<ParticleSystem>> particles;
    std::vector<Ref<TrailRenderer>> trails;
    std::shared_ptr<const Material> skybox;
    int culled = 0;
};

struct RenderStats {
    uint64_t frames = 0;
    int drawn = 0;   ///< meshes drawn last frame
    int culled = 0;  ///< meshes outside the view last frame
    int casters = 0; ///< meshes in the shadow map last frame
    int lights = 0;
    int pixel_lights = 0;
    int particles = 0;
    int trail_points = 0;
    int ui_items = 0;
    bool shadow_map = false;
};

class Renderer : public System {
public:
    /// Fills the UI list of a frame (the app wires the UI canvas here).
    using UiSource = std::function<void(UiDrawList&)>;

    ~Renderer() override = default;
    void render() override;
    void scene_unloading(Scene&) override;

    /// Whether this backend puts pixels anywhere.
    virtual bool draws() const = 0;
    /// The last rendered frame as an image (rows from the top).
    virtual Result<Image> read_pixels();
    /// Writes the last rendered frame to a PNG file.
    Status screenshot(const std::filesystem::path& file);

    Vec2 screen_size() const { return screen_; }
    const RenderStats& stats() const {
        refresh();
        return stats_;
    }
    const FrameView& last_view() const {
        refresh();
        return view_;
    }
    const UiDrawList& last_ui() const {
        refresh();
        return ui_;
    }
    /// The global texture called `name`, if a command has set one.
    std::optional<GlobalTexture> global_texture(std::string_view name) const;
    void set_global_texture(std::string name, GlobalTexture t) { globals_[std::move(name)] = t; }
    void set_ui_source(UiSource s) { ui_source_ = std::move(s); }

    /// Builds the view of the main camera for a screen of `screen` pixels.
    static FrameView collect(Vec2 screen);

protected:
    /// Renders the sun's shadow map; returns the render target that is then current.
    virtual GlobalTexture render_shadow_map(const FrameView& view) = 0;
    virtual void draw(const FrameView& view, const UiDrawList& ui) = 0;
    /// Size of what is drawn into, asked at the start of each frame.
    virtual Vec2 current_size() const { return screen_; }

    Vec2 screen_{1280, 720};

private:
    void run_light_commands(const Light& light, GlobalTexture current);
    /// Builds the last frame's view, UI list and figures if the frame left them to be asked for.
    void refresh() const;
    void build_ui() const;
    void count() const;
    // A backend that draws nothing builds these only when asked (see render()).
    mutable RenderStats stats_;
    mutable FrameView view_;
    mutable UiDrawList ui_;
    mutable bool stale_ = false;
    UiSource ui_source_;
    std::map<std::string, GlobalTexture, std::less<>> globals_;
};

/// Keeps every bit of renderer state and draws nothing.
class NullRenderer final : public Renderer {
public:
    explicit NullRenderer(Vec2 screen = {1280, 720}) { screen_ = screen; }
    bool draws() const override { return false; }

protected:
    GlobalTexture render_shadow_map(const FrameView&) override {
        return {GlobalTexture::Kind::shadow_map, 1};
    }
    void draw(const FrameView&, const UiDrawList&) override {}
};

namespace render {
/// Installs the renderer the game uses (the app does this); nullptr puts back a null renderer.
void install(std::unique_ptr<Renderer> r);
/// The installed renderer; a null renderer when none was installed.
Renderer& current();
} // namespace render

} // namespace sky
