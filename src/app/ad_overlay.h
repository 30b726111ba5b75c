#pragma once
// The simulated ad networks' test creatives in the window. They are drawn over everything else,
// the game's UI canvases included, and they are the first to see the pointer:
//
// - a full-screen ad (interstitial or rewarded) takes every press while it is up, so nothing of
//   the game beneath it can be pressed; a press on its close button, once it shows, closes it as
//   the player's click (the network decides from its countdown whether it was watched to the end);
//   a pointer the game held from before the ad came up is lifted without a click;
// - a banner or medium rectangle takes the presses on itself and leaves the rest of the screen to
//   the game.
//
// The networks place their creatives on their own screen size (adnet::Screen); the overlay scales
// them to the window it draws in and maps the window's pointer back.

#include "platform/adnet/creative.h"
#include "platform/core/result.h"
#include "platform/input/input.h"
#include "platform/render/ui_draw_list.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sky::app {

/// A creative as the window shows it: its rects in window pixels, and how many window pixels one
/// pixel of its network's screen is (for text sizes, borders and strips).
struct ShownAd {
    adnet::Creative creative;
    float scale = 1;
    bool fullscreen() const {
        return creative.kind == "interstitial" || creative.kind == "rewarded";
    }
};

/// The creatives of both installed networks in a window of `window` pixels, in drawing order:
/// banners and rectangles first, then full-screen ads (the last one is on top).
std::vector<ShownAd> ads_in_window(Vec2 window);

/// Tells both installed networks the window's size: they place their creatives on it.
void set_ad_screen(Vec2 window);

class AdOverlay {
public:
    /// The one the window and the driver share.
    static AdOverlay& current();

    /// Appends the creatives of both networks to `list`, over what it holds, for a window of
    /// `list.screen` pixels.
    void draw(UiDrawList& list) const;

    /// A pointer event of the window (window pixels, in a window of `window` pixels). True when an
    /// ad took it: the game's UI must not see it.
    bool take(const DevicePointerEvent& e, Vec2 window);

    /// What the driver's close does: a pointer goes down and up at the centre of the close button
    /// of the topmost full-screen ad. The ad that was closed; an error when no full-screen ad is
    /// up or its close button does not show yet.
    struct Closed {
        std::string network, kind;
        Vec2 at{0, 0};
    };
    Result<Closed> click_close(Vec2 window);

    /// Forgets the pointers the ads hold (a new run, tests).
    void reset() { held_.clear(); }

private:
    std::set<int> held_; ///< pointers that went down on an ad: their moves and lifts are the ad's
    std::optional<Closed> last_closed_;
};

} // namespace sky::app
