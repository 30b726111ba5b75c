#pragma once
// The OpenGL 3.3 renderer. It draws each frame straight into the window's back buffer (a real
// window, Xvfb or SDL_VIDEODRIVER=offscreen alike) and swaps it onto the screen. A screenshot
// reads the back buffer: as it is when nothing was swapped, else with the last frame drawn into
// it once more, so it shows that frame either way.

#include "platform/render/gl/font.h"
#include "platform/render/gl/window.h"
#include "platform/render/renderer.h"

#include <filesystem>
#include <future>
#include <memory>

namespace sky {

class StaticBatches;

class GlRenderer final : public Renderer {
public:
    struct Settings {
        std::filesystem::path content_dir = "content"; ///< PNG textures are read from here
        std::filesystem::path font_dir;                ///< DejaVu; empty: the system's
        bool present = true;                           ///< swap each frame onto the window
        /// Linked shader programs are kept here between runs (see program_cache.h); empty keeps
        /// none and compiles every run.
        std::filesystem::path program_cache_dir;
    };

    /// The glyph atlas of `font_dir` (empty: the system's DejaVu), packed on a worker.
    using FontPacking = std::future<Result<std::unique_ptr<FontAtlas>>>;
    /// Starts packing the glyph atlas now. Packing takes about as long as the window and the GL
    /// driver take to start: begun before them and handed to create(), it is ready sooner.
    static FontPacking pack_font(const std::filesystem::path& font_dir = {});

    /// Compiles the sky's shaders and creates the targets in the window's GL context; the other
    /// programs are linked when first drawn with, the glyph atlas goes on the GPU when first
    /// needed or behind the first frames. The atlas is the one of `font` when that was started,
    /// else of `settings.font_dir`.
    static Result<std::unique_ptr<GlRenderer>> create(Window& window, Settings settings,
                                                      FontPacking font = {});
    ~GlRenderer() override;

    bool draws() const override { return true; }
    Result<Image> read_pixels() override;
    /// Waits until the GPU has finished every frame asked for (benchmarks time whole frames).
    void finish();
    /// "llvmpipe (LLVM 15.0.6, 256 bits)" or the like.
    std::string gl_renderer_name() const;
    /// Meshes with buffers on the GPU: those drawn that someone still holds.
    size_t mesh_buffer_count() const;
    /// Lit shader variants linked, and textures on the GPU: those drawn with since the scene
    /// before the last one went.
    size_t lit_program_count() const;
    size_t texture_count() const;
    /// Draws of meshes the last frame made, into the view and into the shadow map: a mesh each,
    /// or a batch of them (see static_batches.h).
    int mesh_draws() const;
    /// The merged meshes of what stays where it is (see static_batches.h).
    const StaticBatches& static_batches() const;
    void scene_unloading(Scene& scene) override;

protected:
    GlobalTexture render_shadow_map(const FrameView& view) override;
    void draw(const FrameView& view, const UiDrawList& ui) override;
    Vec2 current_size() const override;

private:
    GlRenderer() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace sky
