#include "app/ad_overlay.h"

#include "platform/adnet/networks.h"
#include "platform/ui/pointer_input.h"

#include <algorithm>
#include <cmath>

namespace sky::app {

namespace {

using adnet::Creative;

// The driver's pointer for its close clicks: apart from the mouse (0), fingers (1 and up) and the
// UI's own driver pointers.
constexpr int driver_pointer = 1 << 30;

constexpr Color ink{0.07f, 0.07f, 0.09f, 1};
constexpr Color white{1, 1, 1, 1};

// Each network has its own colour, so that a screenshot tells whose ad it is at a glance.
Color accent(const std::string& network) {
    return network == "secondary" ? Color{0.16f, 0.74f, 0.64f, 1} : Color{0.98f, 0.72f, 0.15f, 1};
}

Color panel_colour(const std::string& kind) {
    if (kind == "rewarded") return {0.24f, 0.13f, 0.40f, 1};
    if (kind == "interstitial") return {0.10f, 0.21f, 0.42f, 1};
    return {0.95f, 0.95f, 0.92f, 1};
}

std::string header(const Creative& c) {
    return "TEST AD - " + c.network + " network";
}

Vec4 box(const adnet::Rect& r) {
    return {r.x, r.y, r.w, r.h};
}

Vec4 inset(Vec4 r, float by) {
    return {r.x + by, r.y + by, std::max(0.0f, r.z - 2 * by), std::max(0.0f, r.w - 2 * by)};
}

// The text size at which `text` fits `width` pixels, at most `size`. DejaVu Sans runs at about
// 0.6 of its size a character (a little more in bold); that is near enough for a test ad.
float fit(std::string_view text, float width, float size, bool bold = false) {
    size_t longest = 0, line = 0;
    for (char ch : text) {
        if (ch == '\n') {
            line = 0;
            continue;
        }
        // Count characters, not the continuation bytes of UTF-8.
        if ((static_cast<unsigned char>(ch) & 0xc0) != 0x80) longest = std::max(longest, ++line);
    }
    if (longest == 0) return size;
    const float per_char = bold ? 0.64f : 0.6f;
    return std::min(size, width / (static_cast<float>(longest) * per_char));
}

adnet::Rect scaled(const adnet::Rect& r, float sx, float sy) {
    return {r.x * sx, r.y * sy, r.w * sx, r.h * sy};
}

void add_shown(std::vector<ShownAd>& out, std::vector<Creative> creatives, adnet::Screen from,
               Vec2 window) {
    const float sx = window.x / static_cast<float>(std::max(1, from.width));
    const float sy = window.y / static_cast<float>(std::max(1, from.height));
    for (Creative& c : creatives) {
        c.rect = scaled(c.rect, sx, sy);
        if (c.close) c.close = scaled(*c.close, sx, sy);
        out.push_back({std::move(c), std::min(sx, sy)});
    }
}

// A banner: a strip with a tag at its left saying whose test ad it is, the label in its middle.
// A medium rectangle: a header strip saying so on top, the label in the panel below it.
void draw_banner(const ShownAd& ad, UiDrawList& list) {
    const Creative& c = ad.creative;
    const float s = ad.scale;
    const Vec4 r = box(c.rect);
    const Color edge = accent(c.network);
    list.rect(r, edge);
    const Vec4 inner = inset(r, std::max(1.0f, std::round(3 * s)));
    list.rect(inner, panel_colour(c.kind));
    if (c.kind == "rectangle") {
        const Vec4 strip{inner.x, inner.y, inner.z, std::min(34 * s, inner.w / 3)};
        list.rect(strip, edge);
        const std::string h = header(c);
        list.text(inset(strip, 4 * s), h, fit(h, strip.z - 12 * s, 20 * s, true), ink, 0.5f, true);
        const Vec4 body{inner.x, inner.y + strip.w, inner.z, inner.w - strip.w};
        list.text(inset(body, 8 * s), c.label, fit(c.label, body.z - 24 * s, 24 * s), ink);
        return;
    }
    const float tag_w = std::min(170 * s, inner.z * 0.3f);
    const Vec4 tag{inner.x, inner.y, tag_w, inner.w};
    list.rect(tag, edge);
    const std::string t = "TEST AD\n" + c.network;
    list.text(tag, t, std::min(fit(t, tag_w - 12 * s, 22 * s, true), inner.w * 0.38f), ink, 0.5f,
              true);
    // Centred on the whole banner, kept clear of the tag on both sides.
    const Vec4 middle{inner.x + tag_w, inner.y, std::max(0.0f, inner.z - 2 * tag_w), inner.w};
    list.text(middle, c.label, std::min(fit(c.label, middle.z, 34 * s), inner.w * 0.45f), ink);
}

// What a full-screen ad says in its countdown: "Reward in 5", "Ad ends in 2", ...
std::string ad_countdown(const Creative& c) {
    const bool rewarded = c.kind == "rewarded";
    if (!rewarded && c.kind != "interstitial") return {};
    // Whole seconds, rounded up: "in 1" until it has run out.
    const int left = static_cast<int>(std::ceil(c.seconds_left - 1e-6));
    if (left > 0) return (rewarded ? "Reward in " : "Ad ends in ") + std::to_string(left);
    return rewarded ? "Reward earned" : "Ad finished";
}

// A full-screen ad: the panel, a strip along the top saying whose test ad it is with the countdown
// at its left and the close button at its right once it shows, and the label in the middle.
void draw_fullscreen(const ShownAd& ad, UiDrawList& list) {
    const Creative& c = ad.creative;
    const float s = ad.scale;
    const Vec4 r = box(c.rect);
    list.rect(r, panel_colour(c.kind));
    const Vec4 strip{r.x, r.y, r.z, 80 * s};
    list.rect(strip, accent(c.network));
    const float side = 280 * s; // the countdown's part of the strip, kept clear on both sides
    const std::string h = header(c);
    list.text({r.x + side, r.y, std::max(0.0f, r.z - 2 * side), strip.w}, h,
              fit(h, r.z - 2 * side, 30 * s, true), ink, 0.5f, true);

    const Vec4 pill{r.x + 16 * s, r.y + 16 * s, 240 * s, 48 * s};
    list.rect(pill, {ink.r, ink.g, ink.b, 0.85f});
    const std::string count = ad_countdown(c);
    list.text(pill, count, fit(count, pill.z - 16 * s, 26 * s, true), white, 0.5f, true);

    const float mid = r.y + strip.w + (r.w - strip.w) / 2;
    list.text({r.x, mid - 45 * s, r.z, 70 * s}, c.label, fit(c.label, r.z * 0.9f, 60 * s, true),
              white, 0.5f, true);
    const std::string unit = "unit " + c.unit;
    list.text({r.x, mid + 35 * s, r.z, 36 * s}, unit, fit(unit, r.z * 0.9f, 24 * s),
              {1, 1, 1, 0.65f});

    if (c.close) {
        const Vec4 x = box(*c.close);
        list.rect(x, {1, 1, 1, 0.95f}, "circle");
        list.text(x, "X", x.w * 0.55f, ink, 0.5f, true);
    }
}

bool close_on(const std::string& network) {
    return network == "secondary" ? adnet::secondary_network().close_fullscreen()
                                  : adnet::primary_network().close_fullscreen();
}

} // namespace

std::vector<ShownAd> ads_in_window(Vec2 window) {
    std::vector<ShownAd> out;
    const adnet::primary::Network& p = adnet::primary_network();
    const adnet::secondary::Network& s = adnet::secondary_network();
    add_shown(out, p.on_screen(), p.screen(), window);
    add_shown(out, s.on_screen(), s.screen(), window);
    std::stable_partition(out.begin(), out.end(), [](const ShownAd& a) { return !a.fullscreen(); });
    return out;
}

void set_ad_screen(Vec2 window) {
    const adnet::Screen to{static_cast<int>(std::lround(window.x)),
                           static_cast<int>(std::lround(window.y))};
    if (to.width <= 0 || to.height <= 0) return;
    auto same = [&](adnet::Screen a) { return a.width == to.width && a.height == to.height; };
    if (!same(adnet::primary_network().screen())) adnet::primary_network().set_screen(to);
    if (!same(adnet::secondary_network().screen())) adnet::secondary_network().set_screen(to);
}

AdOverlay& AdOverlay::current() {
    static AdOverlay overlay;
    return overlay;
}

void AdOverlay::draw(UiDrawList& list) const {
    for (const ShownAd& ad : ads_in_window(list.screen)) {
        if (ad.fullscreen())
            draw_fullscreen(ad, list);
        else
            draw_banner(ad, list);
    }
}

bool AdOverlay::take(const DevicePointerEvent& e, Vec2 window) {
    using Kind = DevicePointerEvent::Kind;
    if (e.kind != Kind::down) {
        if (held_.count(e.id)) {
            if (e.kind == Kind::up) held_.erase(e.id);
            return true;
        }
        const auto ads = ads_in_window(window);
        if (std::none_of(ads.begin(), ads.end(), [](const ShownAd& a) { return a.fullscreen(); }))
            return false;
        // Covered by a full-screen ad, the game gets nothing of a pointer it held from before:
        // lifted over a button, it would click it through the ad.
        if (e.kind == Kind::up) ui::PointerInput::current().cancel(e.id);
        return true;
    }
    const Vec2 at = e.position;
    const auto ads = ads_in_window(window);
    // The topmost first: full-screen ads cover the screen, banners only themselves.
    for (auto it = ads.rbegin(); it != ads.rend(); ++it) {
        const Creative& c = it->creative;
        if (!it->fullscreen() && !c.rect.contains(at.x, at.y)) continue;
        held_.insert(e.id);
        if (it->fullscreen() && c.close && c.close->contains(at.x, at.y) && close_on(c.network))
            last_closed_ = Closed{c.network, c.kind, at};
        return true;
    }
    return false;
}

Result<AdOverlay::Closed> AdOverlay::click_close(Vec2 window) {
    const auto ads = ads_in_window(window);
    auto top =
        std::find_if(ads.rbegin(), ads.rend(), [](const ShownAd& a) { return a.fullscreen(); });
    if (top == ads.rend()) return Error{"no full-screen ad is up: nothing to close"};
    const Creative& c = top->creative;
    if (!c.close)
        return Error{"the " + c.network + " network's " + c.kind +
                     " ad shows no close button yet: the player cannot close it now"};
    const Vec2 at{c.close->x + c.close->w / 2, c.close->y + c.close->h / 2};
    last_closed_.reset();
    take({DevicePointerEvent::Kind::down, at, driver_pointer}, window);
    take({DevicePointerEvent::Kind::up, at, driver_pointer}, window);
    if (!last_closed_) return Error{"the " + c.network + " network did not close its " + c.kind};
    return *last_closed_;
}

} // namespace sky::app
