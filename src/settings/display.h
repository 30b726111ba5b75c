#pragma once
// The display settings and the ghost switch as the preference store keeps them, with the choices
// the settings pages cycle through. A saved value that is not one of the choices falls back to
// the default with one log line.

#include <array>
#include <string>
#include <string_view>

namespace sky::prefs {
class Store;
}

namespace sky::settings {

namespace keys {
inline constexpr std::string_view fullscreen = "DisplayFullscreen";
inline constexpr std::string_view window_size = "DisplayWindowSize";
inline constexpr std::string_view vsync = "DisplayVsync";
inline constexpr std::string_view fps_counter = "DisplayFpsCounter";
inline constexpr std::string_view quality = "DisplayQuality";
/// 0 turns ghost cars off; absent or anything else leaves them on.
inline constexpr std::string_view ghosts = "GhostsEnabled";
} // namespace keys

struct WindowSize {
    int width;
    int height;
};
/// The window sizes on offer; 1280 x 720 is the one the game opens with.
inline constexpr std::array<WindowSize, 4> window_sizes{
    {{960, 540}, {1280, 720}, {1600, 900}, {1920, 1080}}};
inline constexpr int default_window_size = 1;
std::string window_size_label(int index);

/// Graphics quality choices: 0 keeps what the splash picked for the device's memory; the others
/// select an entry of the quality list over it.
inline constexpr int quality_choices = 4;
inline constexpr int automatic_quality = 0;
std::string_view quality_label(int choice);
/// The quality list entry of `choice`, or -1 for "Automatic".
int quality_level_of(int choice);

struct Display {
    bool fullscreen = false;
    int windowSize = default_window_size;
    bool vsync = true;
    bool fpsCounter = false;
    int quality = automatic_quality;
    bool ghosts = true;

    bool operator==(const Display&) const = default;
};

/// What the store holds; absent keys read as the defaults above.
Display load_display(const prefs::Store& store);
/// Writes every key of `d`.
void save_display(prefs::Store& store, const Display& d);

} // namespace sky::settings
