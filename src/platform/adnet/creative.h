#pragma once
// What the simulated networks have on screen: their test creatives, for the window to draw and
// the driver to report. Coordinates are pixels from the top left of the screen.

#include <optional>
#include <string>

namespace sky::adnet {

struct Screen {
    int width = 1280;
    int height = 720;
};

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(float px, float py) const {
        return px >= x && px < x + w && py >= y && py < y + h;
    }
};

struct Creative {
    std::string network; ///< "primary" or "secondary"
    std::string kind;    ///< "banner", "rectangle", "interstitial" or "rewarded"
    std::string unit;    ///< unit id or placement
    Rect rect;
    std::string label;         ///< the text drawn on it
    double seconds_left = 0;   ///< a full-screen ad's countdown; 0 when it has run out
    std::optional<Rect> close; ///< the close button, once the player may close the ad
};

} // namespace sky::adnet
