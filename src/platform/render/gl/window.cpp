#include "platform/render/gl/window.h"

#include <SDL.h>

namespace sky {

Result<std::unique_ptr<Window>> Window::open(const WindowSettings& s) {
    static bool video = false;
    if (!video) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return Error{std::string("no display: ") + SDL_GetError()};
        // Held once more than any window holds it: closing the last window keeps it loaded.
        if (SDL_GL_LoadLibrary(nullptr) != 0) {
            std::string why = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return Error{"no OpenGL: " + why};
        }
        video = true;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The renderer draws straight into the window's buffers: colour and a depth buffer, no
    // stencil.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (s.resizable) flags |= SDL_WINDOW_RESIZABLE;
    SDL_Window* w = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                     SDL_WINDOWPOS_CENTERED, s.width, s.height, flags);
    if (!w) return Error{std::string("cannot open a window: ") + SDL_GetError()};
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    if (!ctx) {
        std::string why = SDL_GetError();
        SDL_DestroyWindow(w);
        return Error{"no OpenGL 3.3 core context: " + why};
    }
    std::unique_ptr<Window> out(new Window());
    out->window_ = w;
    out->context_ = ctx;
    out->set_vsync(s.vsync);
    return out;
}

// SDL's video and its GL library stay loaded until the process ends: unloading them would make
// the next window (a test, a benchmark) load them again, and Mesa's driver leaves allocations that
// are only found orphaned once it is unloaded.
Window::~Window() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
}

Vec2 Window::drawable_size() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {static_cast<float>(std::max(w, 1)), static_cast<float>(std::max(h, 1))};
}

void Window::swap() {
    SDL_GL_SwapWindow(window_);
}

void Window::set_vsync(bool on) {
    SDL_GL_SetSwapInterval(on ? 1 : 0);
}

std::string Window::driver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "?";
}

} // namespace sky
