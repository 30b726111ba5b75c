#include "app/window.h"

#include "app/game.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/input/sdl_input.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/gl/program_cache.h"
#include "platform/render/gl/window.h"
#include "platform/sound/audio.h"
#include "platform/sound/clip.h"
#include "platform/sound/mixer_audio.h"
#include "platform/ui/canvas.h"
#include "settings/window_control.h"

#include <SDL.h>
#include <chrono>
#include <future>
#include <thread>

namespace sky::app {

namespace {

// The display settings on the game's window. Scripted runs (--drive, --frames) keep vsync off
// whatever the setting says, so that they run as fast as the machine allows.
class SdlWindowControl final : public settings::WindowControl {
public:
    SdlWindowControl(Window& window, bool vsync_allowed)
        : window_(window), vsync_allowed_(vsync_allowed) {}
    void set_fullscreen(bool on) override {
        if (SDL_SetWindowFullscreen(window_.sdl(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            log::warn("cannot {} full screen: {}", on ? "go" : "leave", SDL_GetError());
    }
    bool fullscreen() const override {
        return (SDL_GetWindowFlags(window_.sdl()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    }
    void set_size(int width, int height) override {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_.sdl(), &w, &h);
        if (w == width && h == height) return;
        SDL_SetWindowSize(window_.sdl(), width, height);
        SDL_SetWindowPosition(window_.sdl(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    void set_vsync(bool on) override { window_.set_vsync(on && vsync_allowed_); }

private:
    Window& window_;
    bool vsync_allowed_;
};

} // namespace

int run_window(const Options& o, volatile std::sig_atomic_t& stop,
               const std::function<int(Game&)>& drive) {
    // Where start-up spends its time, for --log-level debug: what the first frame waits for.
    using clock = std::chrono::steady_clock;
    const auto launched = clock::now();
    auto since_launch = [&] {
        return std::chrono::duration<double, std::milli>(clock::now() - launched).count();
    };
    apply_log_level(o);
    // The glyph atlas is packed while SDL and the GL driver start: the splash's first frame has
    // text, and would otherwise wait for the packing after them.
    GlRenderer::FontPacking font = GlRenderer::pack_font();
    // The devices come first: the first scene's sounds and frames need them.
    WindowSettings ws;
    ws.vsync = !o.drive && !o.frames;
    std::unique_ptr<Window> window;
    if (auto w = Window::open(ws); !w) {
        log::warn("{}; the game runs headless", w.error().message);
    } else {
        log::debug("start-up: window open at {:.1f} ms", since_launch());
        GlRenderer::Settings rs;
        rs.content_dir = o.content_dir;
        // Linked shaders are kept between runs: in the user's cache folder, or beside the saved
        // progress of a run given its own data folder (tests and bots keep to theirs).
        rs.program_cache_dir =
            o.data_dir ? *o.data_dir / "shader-cache" : gl::default_program_cache_dir();
        // An offscreen window is shown nowhere: its frames stay in its back buffer, unswapped.
        rs.present = w.value()->driver() != "offscreen";
        auto r = GlRenderer::create(*w.value(), rs, std::move(font));
        if (!r) {
            log::warn("{}; the game runs without drawing", r.error().message);
        } else {
            window = std::move(w).value();
            log::info("window on '{}' video, OpenGL on {}", window->driver(),
                      r.value()->gl_renderer_name());
            render::install(std::move(r).value());
        }
    }
    log::debug("start-up: window and renderer ready at {:.1f} ms", since_launch());
    sound::install(open_sound_or_silence());
    log::debug("start-up: sound ready at {:.1f} ms", since_launch());
    if (window)
        settings::install_window_control(std::make_unique<SdlWindowControl>(*window, ws.vsync));
    auto devices = std::make_unique<SdlInput>(input(), window ? window->sdl() : nullptr);
    if (window) ui::set_screen_size(window->drawable_size());
    set_device_pump([&devices] {
        devices->pump();
        if (devices->quit_requested())
            if (Engine* e = Engine::current_or_null()) e->quit();
    });

    int rc = 0;
    {
        Game game(o);
        Status booted = game.boot();
        log::debug("start-up: first scene loaded at {:.1f} ms", since_launch());
        // The clips are made on a worker while the first frames run, so that no first play of a
        // sound waits for its synthesis (a play that comes first makes it, the worker skips it).
        auto warm = std::async(std::launch::async, [] {
            const ClipLibrary& lib = ClipLibrary::global();
            for (const std::string& name : lib.names())
                (void)lib.find(name)->samples();
        });
        if (const Status& s = booted; !s.ok()) {
            std::fprintf(stderr, "skyway: %s\n", s.error().message.c_str());
            rc = 1;
        } else if (o.drive) {
            rc = drive(game);
        } else {
            Engine& e = game.engine();
            auto last = clock::now();
            for (int64_t n = 0; !stop && !e.quit_requested() && (!o.frames || n < *o.frames); ++n) {
                auto shown = [&] {
                    if (n == 0)
                        log::info("first frame shown {:.1f} ms after launch", since_launch());
                };
                if (o.frames) {
                    game.frame();
                    shown();
                    continue;
                }
                const auto now = clock::now();
                // A long stall (a window drag, a debugger) counts as one slow frame.
                const double dt = std::min(std::chrono::duration<double>(now - last).count(), 0.1);
                last = now;
                e.frame(dt);
                shown();
                if (const int fps = e.clock().target_frame_rate; fps > 0)
                    std::this_thread::sleep_until(now +
                                                  std::chrono::duration_cast<clock::duration>(
                                                      std::chrono::duration<double>(1.0 / fps)));
            }
        }
        if (rc == 0 && o.screenshot) {
            if (Status s = render::current().screenshot(*o.screenshot); !s.ok()) {
                std::fprintf(stderr, "skyway: no screenshot: %s\n", s.error().message.c_str());
                rc = 1;
            }
        }
    }
    detach_platform();
    settings::install_window_control(nullptr);
    devices.reset();
    render::install(nullptr); // GL objects go while their context lives
    sound::install(nullptr);
    return rc;
}

} // namespace sky::app

// What the game's executable looks up in the window module (see window_module.h).
extern "C" int skyway_window_run(const sky::app::Options* options, volatile std::sig_atomic_t* stop,
                                 const std::function<int(sky::app::Game&)>* drive) {
    return sky::app::run_window(*options, *stop, *drive);
}
