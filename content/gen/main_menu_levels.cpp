// The three level lists. Each entry is a card with nine parts the controller shows and hides by
// position to give it its look (locked, current, cleared, or unlocked for this visit by an ad):
//
//   0 Ribbon        the orange PLAY strip          current, ad-unlocked
//   1 Lock          the padlock                     locked
//   2 ClearedStripe the green edge at the top        cleared
//   3 Number        the level's number              always
//   4 WatchAd       the "watch an ad to unlock" button  locked
//   5 ClearedBar    the green CLEARED strip          cleared
//   6 Tap           takes presses over the number badge  current, ad-unlocked
//   7 Face          the caption (and the Sci-Fi tile's planet)  always
//   8 LockedText    LOCKED                          locked
//   9 BestTime      the best time, under the number  a level once finished (its own component)
//
// A locked card's own button is not interactable. The Tap part is a button of its own, shown with
// the current and ad-unlocked looks, so a card unlocked by an ad takes presses as soon as its
// look is applied, whatever its own button's state.
//
// Classic scrolls (one row, dragged, and brought to the saved level when it opens); Challenging
// has two pages of five slid by its page buttons; Sci-Fi scrolls two rows of wide tiles, whose
// number badge sits on the left, where the marker frames a Sci-Fi entry.

#include "gen/main_menu.h"

#include <string>
#include <vector>

namespace sky::content::menu {

namespace {

constexpr float card_w = 180, card_h = 190;
constexpr float scifi_info_w = 221.8f; // the marker sits 110.9 left of a Sci-Fi tile's centre
constexpr float gap = 28, pad = 20;
constexpr float strip_h = 46;
constexpr float tap_raise = 10;
constexpr float page_w = 1197; // the distance the page buttons slide a page

float entry_width(const LevelList& l) {
    return l.first == scifi.first ? card_w + scifi_info_w : card_w;
}

// Where entry k sits in its parent: its left edge and its centre's height.
struct Place {
    float x, y;
};
Place place_of(const LevelList& l, int k) {
    if (l.first == challenging.first) {
        // Two pages of five, each centred on its page.
        const float row = 5 * card_w + 4 * 40;
        const float left = (page_w - row) / 2;
        return {float(k / 5) * page_w + left + float(k % 5) * (card_w + 40), 0};
    }
    if (l.first == scifi.first) {
        // Two rows, filled top then bottom, column by column.
        const float w = entry_width(l);
        return {pad + float(k / 2) * (w + gap),
                k % 2 == 0 ? (card_h + 20) / 2 : -(card_h + 20) / 2};
    }
    return {pad + float(k) * (card_w + gap), 0};
}

ObjectBuilder strip_at_bottom(const std::string& name, float w) {
    return rect(name, 0, 0, 0, 0, w, strip_h);
}

ObjectBuilder frame_marker() {
    // Four edges around a card, a little outside it; pointers pass through to the card.
    const float t = 6, w = card_w + 2 * t + 4, h = card_h + 2 * t + 4;
    ObjectBuilder m = rect("SelectedImage", 0.5f, 0.5f, 0, 0, w, h);
    auto edge = [&](const char* name, float ax, float ay, float ew, float eh) {
        ObjectBuilder e = rect(name, ax, ay, 0, 0, ew, eh);
        return paint(e, color::selected, false);
    };
    m.child(edge("Top", 0.5f, 1, w, t))
        .child(edge("Bottom", 0.5f, 0, w, t))
        .child(edge("Left", 0, 0.5f, t, h))
        .child(edge("Right", 1, 0.5f, t, h));
    return m;
}

ObjectBuilder level_entry(const LevelList& l, int k) {
    const int level = l.first + k;
    const bool playable = k == 0; // the first entry of a list is always playable
    const float w = entry_width(l);
    const Place p = place_of(l, k);
    const std::string n = std::to_string(level + 1);

    Json fields = button_tints();
    fields["interactable"] = playable;
    fields["onClick"] = Json::array({on_manager("_Mode01Levels", level)});
    ObjectBuilder e = ObjectBuilder("Level" + n)
                          .position(p.x, p.y, 0)
                          .component("UiRect", {{"anchorMin", {0, 0.5}},
                                                {"anchorMax", {0, 0.5}},
                                                {"pivot", {0, 0.5}},
                                                {"size", {w, card_h}}});
    paint(e, l.colour).component("Button", fields);

    ObjectBuilder ribbon = strip_at_bottom("Ribbon", card_w);
    paint(ribbon, color::primary, false).active(playable);

    ObjectBuilder lock = padlock("Lock", 0, 1, card_w - 38, -12, 34);
    lock.active(!playable);

    ObjectBuilder cleared_stripe = rect("ClearedStripe", 0, 1, 0, 0, card_w, 8);
    paint(cleared_stripe, color::good, false).inactive();

    ObjectBuilder number = rect("Number", 0, 0.5f, 0, 14, card_w, 100);
    with_text(number, n, 76);

    ObjectBuilder watch_ad =
        button("WatchAd", 0, 0, 0, 0, card_w, strip_h, "levels.watch_ad", color::ad,
               on_manager("RewardedAdLevelUnlock", level), type::small);
    watch_ad.active(!playable);

    ObjectBuilder cleared_bar = strip_at_bottom("ClearedBar", card_w);
    with_text(paint(cleared_bar, color::good, false).inactive(), "levels.cleared", type::small);

    // Over the number badge (all of a Classic or Challenging card). Its label is its own, over the
    // ribbon, so that it dims while the card is held down; raised a little so that the label sits
    // in the middle of the ribbon.
    Json tap_fields = button_tints();
    tap_fields["onClick"] = Json::array({on_manager("_Mode01Levels", level)});
    ObjectBuilder tap = rect("Tap", 0, 0, 0, tap_raise, card_w, card_h - tap_raise);
    with_text(tap.active(playable).component("Button", tap_fields), "levels.play", type::body,
              color::text, "bottom");

    ObjectBuilder face = fill("Face");
    face.child(
        text_box("Caption", 0, 1, 0, -12, card_w, 30, "levels.caption", type::small, color::muted));
    if (l.first == scifi.first) {
        // The tile's right part: the planet the level is set near, and its sector.
        const float d = 120;
        ObjectBuilder planet = rect("Planet", 0, 0.5f, card_w + (scifi_info_w - d) / 2, 16, d, d);
        planet.component("Image", {{"sprite", "circle"},
                                   {"color", k % 3 == 0   ? "#e07a5f"
                                             : k % 3 == 1 ? "#7fc8f8"
                                                          : "#c9a0ff"},
                                   {"raycastTarget", false}});
        face.child(planet).child(text_box("Sector", 0, 0, card_w, 10, scifi_info_w, 36,
                                          Label("levels.sector", {std::to_string(k + 1)}),
                                          type::small, color::muted));
    }

    ObjectBuilder locked = rect("LockedText", 0, 0.5f, 0, -42, card_w, 26);
    with_text(locked.active(!playable), "levels.locked", type::small, color::muted);

    // The level's best time, read from the saved progress when the menu starts; no look
    // touches it, and a level never finished leaves it empty.
    ObjectBuilder best =
        text_box("BestTime", 0, 0.5f, 0, -33, card_w, 22, "", type::small, color::gold);
    best.component("BestTimeLabel", {{"level", level}});

    e.child(ribbon)
        .child(lock)
        .child(cleared_stripe)
        .child(number)
        .child(watch_ad)
        .child(cleared_bar)
        .child(tap)
        .child(face)
        .child(locked)
        .child(best);
    if (level == 0) e.child(frame_marker());
    return e;
}

} // namespace

Path entries_parent(const LevelList& l) {
    const Path panel = canvas / l.panel;
    if (l.first == challenging.first) return panel / "Pages" / "Content";
    return panel / "List" / "Content";
}

Path entry(const LevelList& l, int level) {
    return entries_parent(l) / ("Level" + std::to_string(level + 1));
}

Path marker() {
    return entry(classic, 0) / "SelectedImage";
}

ObjectBuilder level_list(const LevelList& l) {
    ObjectBuilder panel = fill(l.panel);
    paint(panel, color::backdrop).inactive();
    const Label range("levels.range",
                      {std::to_string(l.first + 1), std::to_string(l.first + l.count)});
    panel.child(top_bar(l.title, range, on_manager("_BackBtn", l.back_route)));

    ObjectBuilder content("Content");
    for (int k = 0; k < l.count; ++k)
        content.child(level_entry(l, k));

    if (l.first == challenging.first) {
        content.component("UiRect",
                          {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"size", {0, 0}}});
        const Path pages = canvas / l.panel / "Pages";
        ObjectBuilder view = rect("Pages", 0.5f, 0.5f, 0, middle, page_w, card_h + 40);
        view.component("ScrollView", {{"content", ref(pages / "Content")}}).child(content);
        panel.child(view);
        // The page buttons sit outside the page, over the panel's margins.
        auto page_button = [&](const char* name, float ax, float x, const char* text,
                               const char* op) {
            const Path self = canvas / l.panel / name;
            ObjectBuilder b = button(name, ax, 0.5f, x, middle, 56, 120, text, color::secondary,
                                     binding(self, "ScrollLevelsNextButton", op), type::title);
            return b.component("ScrollLevelsNextButton", {{"nextScroll", ref(pages / "Content")}});
        };
        panel.child(page_button("PageBack", 0, 8, "<", "ScrollBack"))
            .child(page_button("PageNext", 1, -8, ">", "ScrollNext"));
    } else {
        const int columns = l.first == scifi.first ? (l.count + 1) / 2 : l.count;
        const float w = entry_width(l);
        const float width = 2 * pad + float(columns) * w + float(columns - 1) * gap;
        const float height = l.first == scifi.first ? 2 * card_h + 20 + 24 : card_h + 40;
        content.component("UiRect", {{"anchorMin", {0, 0}},
                                     {"anchorMax", {0, 1}},
                                     {"pivot", {0, 0.5}},
                                     {"size", {width, 0}}});
        const Path list = canvas / l.panel / "List";
        ObjectBuilder view = ObjectBuilder("List")
                                 .position(0, middle, 0)
                                 .component("UiRect", {{"anchorMin", {0, 0.5}},
                                                       {"anchorMax", {1, 0.5}},
                                                       {"size", {-2 * 40, height}}});
        view.component("Image", {{"color", "#00000000"}})
            .component("ScrollView", {{"content", ref(list / "Content")}})
            .child(content);
        if (l.first == classic.first) {
            // Opening the list brings the saved level into view and chooses it again.
            std::vector<Path> buttons;
            for (int k = 0; k < l.count; ++k)
                buttons.push_back(entry(l, l.first + k));
            view.component("ButtonSelectionController", {{"m_buttons", refs(buttons)}});
        }
        panel.child(view);
    }

    ObjectBuilder footer = bottom_strip("BottomBar");
    paint(footer, color::bar)
        .child(text_box("Hint", 0, 0.5f, 28, 0, 700, 40,
                        l.first == classic.first ? "levels.hint_drag" : "levels.hint_pick",
                        type::body, color::muted, "left"));
    panel.child(footer);
    return panel;
}

ObjectBuilder level_play_button() {
    return button("PlayBtn", 1, 0, -24, banner_space + 8, 300, 64, "levels.play", color::primary,
                  on_manager("PlayBtnfun"))
        .inactive();
}

} // namespace sky::content::menu
