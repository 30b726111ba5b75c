// The gameplay scene's UI canvas: the HUD over the road, the 3-2-1-GO countdown and the panels.
// Draw order is child order: the HUD first, the countdown over it, then the panels, and the
// loading covers last, over everything.

#include "gen/main_menu_ui.h"
#include "gen/mode1.h"
#include "gen/records.h"

namespace sky::content::mode1 {

namespace {

using namespace menu;

// Wraps one operation of the "GameManager" component on the "Game" object as a button binding. The
// operation travels as a plain string, so a misspelt name still compiles.
Json on_game(const std::string& op) {
    return binding("Game", "GameManager", op);
}

// An animator state that pops its object in: scale from 0.6 through 1.15 to 1.
Json pop_state(const std::string& name, const std::string& path = "") {
    // An empty path scales the object that holds the Animator; a child's name, such as "Card" in
    // victory_panel, scales only that child. The last key sits at 0.35 s, the same as the state's
    // length, so change the two together or the pop ends early or is cut short.
    return {{"name", name},
            {"length", 0.35},
            {"curves",
             {{{"path", path},
               {"property", "localScale"},
               {"interpolation", "smooth"},
               {"keys", {{0, 0.6}, {0.2, 1.15}, {0.35, 1}}}}}}};
}

// A dark rounded box of the HUD with a small caption over its value.
ObjectBuilder hud_box(const std::string& name, float ax, float x, float y, float w,
                      const std::string& caption, const std::string& value) {
    // Both texts are 16 narrower than the box, which leaves 8 clear on each side. The caption
    // hangs from the top edge and the value stands on the bottom edge, so a change to the height
    // of 74 moves them apart or together.
    ObjectBuilder box = rect(name, ax, 1, x, y, w, 74);
    paint(box, "#0b1322b8", false)
        .child(text_box("Caption", 0.5f, 1, 0, -4, w - 16, 22, caption, type::small, color::muted))
        .child(text_box("Value", 0.5f, 0, 0, 6, w - 16, 44, value, 40, color::text));
    return box;
}

ObjectBuilder hud_root() {
    const float pad = 20;
    ObjectBuilder level = hud_box("Level", 0, pad, -pad, 120, "game.level", "1");

    // The fill keeps a margin of 5 all round: 5 + 370 + 5 = 380 across, and 24 centred in 34 down.
    // fillAmount starts at 1, so the bar is full before anything drives it.
    ObjectBuilder boost = rect("BoostBar", 0.5f, 1, 0, -pad - 8, 380, 34);
    paint(boost, "#0b1322b8", false)
        .child(rect("Fill", 0, 0.5f, 5, 0, 370, 24)
                   .component("Image", {{"color", palette::sky},
                                        {"fillMethod", "horizontal"},
                                        {"fillAmount", 1},
                                        {"raycastTarget", false}}))
        .child(
            text_box("Caption", 0.5f, 0.5f, 0, 0, 360, 26, "game.nitro", type::small, color::text));

    // The pause button sits on top of the HUD; the track code hides it at checkpoints.
    ObjectBuilder pause = button("PauseBtn", 1, 1, -pad, -pad, 84, 84, Label::sign("II"),
                                 color::secondary, on_game("_PauseGameBtn"), 40);
    // The respawn button: three put-backs, then an ad refills them.
    ObjectBuilder respawn = button("RespawnBtn", 1, 1, -pad, -pad - 96, 84, 84, "", "#1f6b5a",
                                   binding(hud::respawn_btn, "Respawn", "RespawnBtn"));
    // The button gets an empty label because it carries two texts of its own. The component is
    // handed the "Caption" child as its text, so renaming that child breaks the reference; the "3"
    // is only what shows at the start.
    respawn.component("Respawn", {{"spawnButtonText", ref(hud::respawn_btn / "Caption")}})
        .child(text_box("Icon", 0.5f, 1, 0, -6, 80, 30, "game.reset", type::small, color::text))
        .child(text_box("Caption", 0.5f, 0, 0, 8, 80, 40, "3", 34, color::gold));
    // Shown by the cut scenes that can be skipped; hides itself when pressed.
    ObjectBuilder skip = button_calls("SkipBtn", 1, 0, -pad, banner_space + 24, 200, 64,
                                      "game.skip", color::secondary,
                                      {binding(hud::skip_btn, "SkipButtonCutScene", "SkipCutScene"),
                                       binding(hud::skip_btn / "Hide", "Timeline", "Play")});
    // The three lists run in parallel: entry 0 of each belongs to level index 0 and entry 1 to
    // level index 1, so a further skippable cut scene needs an entry in all three, plus a
    // "SkipSpot" under its spawn point. A press calls SkipCutScene and then plays "Hide", whose
    // one action at time 0 deactivates the button. "Hide" has playOnEnable off; otherwise it would
    // put the button away as soon as an intro timeline activated it.
    skip.inactive()
        .component("SkipButtonCutScene",
                   {{"spawnPoints", refs({spawn_path(0) / "SkipSpot", spawn_path(1) / "SkipSpot"})},
                    {"timelineObjectsforCutScenes", refs({timeline_path(0), timeline_path(1)})},
                    {"cutScenesSound", refs({cut_sound_path(0), cut_sound_path(1)})}})
        .child(ObjectBuilder("Hide").component(
            "Timeline", {{"playOnEnable", false},
                         {"actions", {{{"time", 0}, {"deactivate", hud::skip_btn.str()}}}}}));

    // Hidden in two ways at the start: the object is inactive and its Animator is disabled.
    // Whatever shows the banner with its pop has to switch on both.
    ObjectBuilder banner = rect("CheckPoint", 0.5f, 1, 0, -150, 520, 84);
    banner.inactive()
        .component("Image", {{"color", "#2fbf71e6"}, {"raycastTarget", false}})
        .disabled_component("Animator", {{"states", {pop_state("Show")}}});
    with_text(banner, "game.checkpoint", type::title, color::text);

    // The lives left after a fall: a bar that pops in, a ring, and the number in the ring.
    ObjectBuilder lives = rect("Lives", 0.5f, 0.5f, 0, 150, 440, 120);
    // Centred at -40 and 360 wide, the bar spans -220 to 140, while the ring at 150 spans 92 to
    // 208. They overlap by 48, so the ring has to be added after the bar to be drawn over it.
    ObjectBuilder bar = rect("Bar", 0.5f, 0.5f, -40, 0, 360, 70);
    bar.inactive()
        .component("Image", {{"color", "#0b1322d0"}, {"raycastTarget", false}})
        .disabled_component("Animator", {{"states", {pop_state("Show")}}})
        .child(text_box("Caption", 0, 0.5f, 28, 0, 260, 50, "game.lives_left", 36, color::text,
                        "left"));
    ObjectBuilder circle = rect("Circle", 0.5f, 0.5f, 150, 0, 116, 116);
    circle.inactive().component(
        "Image", {{"sprite", "circle"}, {"color", color::danger}, {"raycastTarget", false}});
    // "Lives" itself stays active, and its parts are switched separately: the bar and the ring as
    // objects, the number through its Text component alone. "Count" has the ring's position and
    // size but is its sibling, so activating the ring does not bring up the number. It comes last
    // to be drawn on top of the ring.
    lives.child(bar).child(circle).child(
        rect("Count", 0.5f, 0.5f, 150, 0, 116, 116)
            .disabled_component("Text", {{"text", "3"},
                                         {"fontSize", 64},
                                         {"color", color::text},
                                         {"alignment", "center"},
                                         {"raycastTarget", false}}));

    ObjectBuilder root = fill("HUD");
    // The boxes along the top left are placed by hand with gaps of 12: Level covers 20 to 140,
    // Timer 152 to 302 and Speed 314 to 464. Widening one means moving those to its right. The
    // respawn button keeps the same gap below the pause button, which ends at 20 + 84 = 104 while
    // respawn starts at 116.
    return root.child(level)
        .child(hud_box("Timer", 0, pad + 132, -pad, 150, "game.time", "00:00"))
        .child(hud_box("Speed", 0, pad + 294, -pad, 150, "game.speed", "0"))
        .child(boost)
        .child(banner)
        .child(lives)
        .child(respawn)
        .child(skip)
        .child(pause);
}

// 3, 2, 1, GO: each state pops its number in and lets it shrink away before the next one.
ObjectBuilder countdown() {
    ObjectBuilder c = rect("ThreeTwoOne", 0.5f, 0.5f, 0, 40, 420, 260);
    Json states = Json::array();
    // Ties a text object to the animator state that scales it. The child name serves both as the
    // object's name and as the curve's path, so the two cannot drift apart.
    struct Step {
        const char* child;
        const char* state;
        const char* text;
        const std::string colour;
    };
    for (const Step& s :
         {Step{"Three", "3Anim", "3", color::text}, Step{"Two", "2Anim", "2", color::text},
          Step{"One", "1Anim", "1", color::text},
          Step{"Go", "GOAnim", "game.go", color::primary}}) {
        // The state is a C string, so it is turned into a std::string first; comparing the bare
        // pointers would compare addresses and not the characters.
        const bool go = std::string(s.state) == "GOAnim";
        // Scale zero keeps all four texts invisible until their own state runs, although the
        // objects are active from the start.
        c.child(text_box(s.child, 0.5f, 0.5f, 0, 0, 420, 240, s.text, go ? 190 : 220, s.colour)
                    .scale(0, 0, 0));
        // Each state moves only its own child and lasts 2 s. A numeral grows to 1.25 by 0.25 s,
        // settles at 1 by 0.45 s, holds until 1.5 s and is gone at 1.9 s, leaving 0.1 s empty
        // before the end. GO holds until 1.6 s and vanishes exactly at 2 s. Since every curve ends
        // at 0, nothing is left standing under the next number; a state broken off earlier would
        // not have reached that last key.
        states.push_back(
            {{"name", s.state},
             {"length", 2},
             {"curves",
              {{{"path", s.child},
                {"property", "localScale"},
                {"interpolation", "smooth"},
                {"keys",
                 {{0, 0}, {0.25, 1.25}, {0.45, 1}, {go ? 1.6 : 1.5, 1}, {go ? 2.0 : 1.9, 0}}}}}}});
    }
    return c.component("Animator", {{"states", states}});
}

// A full-screen panel, dimming what is under it, with a card in the middle.
ObjectBuilder panel(const std::string& name, float w, float h, const std::string& title,
                    const std::string& title_colour, ObjectBuilder& card) {
    // The card comes back through the reference parameter, replacing whatever the caller passed
    // in, and is not yet attached to the panel. Callers add their content to it and then finish
    // with p.child(card); without that last call the panel would be only a dimmed screen. The
    // panel starts inactive.
    ObjectBuilder p = fill(name);
    paint(p, color::dim).inactive();
    card = rect("Card", 0.5f, 0.5f, 0, middle, w, h);
    paint(card, color::card)
        .child(text_box("Title", 0.5f, 1, 0, -28, w - 40, 60, title, type::title, title_colour));
    return p;
}

// The object name is fixed, so the two lines in failed_panel are both called "Body". A line that
// has to be found by its path needs a name of its own.
ObjectBuilder body(const std::string& text, float y) {
    return text_box("Body", 0.5f, 1, 0, y, 560, 30, text, type::body, color::muted);
}

ObjectBuilder objective_panel() {
    ObjectBuilder card("Card");
    ObjectBuilder p = panel("ObjectivePanel", 620, 400, "game.objective", color::text, card);
    card.child(text_box("Line1", 0.5f, 1, 0, -116, 560, 30, "game.objective.line1", type::body,
                        color::text))
        .child(text_box("Line2", 0.5f, 1, 0, -156, 560, 30, "game.objective.line2", type::body,
                        color::muted))
        .child(text_box("Line3", 0.5f, 1, 0, -196, 560, 30, "game.objective.line3", type::body,
                        color::muted))
        .child(button("PlayBtn", 0.5f, 0, 0, 36, 300, 84, "game.play", color::primary,
                      on_game("PlayBtnObjectivePanel"), type::title));
    return p.child(card);
}

// A volume row of the pause panel: its name, a mute button, the slider and a full button.
ObjectBuilder volume_row(const std::string& name, const std::string& caption, float y,
                         const std::string& change, const std::string& mute,
                         const std::string& full) {
    // The row's 560 is fully shared out: caption 0 to 110, mute 116 to 186, slider 200 to 470, and
    // the full button 484 to 560, measured from the right edge. A longer slider would run into the
    // full button.
    ObjectBuilder row = rect(name, 0.5f, 1, 0, y, 560, 48);
    // This is the scene's root sound object, built by sound_root with its "SoundManager"
    // component, and not the pause panel's row of the same name.
    const Path sound = "Sound";
    return row
        .child(
            text_box("Caption", 0, 0.5f, 0, 0, 110, 40, caption, type::body, color::text, "left"))
        .child(button("Mute", 0, 0.5f, 116, 0, 70, 44, "game.volume_off", color::secondary,
                      binding(sound, "SoundManager", mute), type::small))
        .child(
            rect("Slider", 0, 0.5f, 200, 0, 270, 36)
                .component("Slider", {{"minValue", 0},
                                      {"maxValue", 1},
                                      {"value", 1},
                                      {"onValueChanged", {binding(sound, "SoundManager", change)}},
                                      {"backgroundColor", color::track},
                                      {"fillColor", color::primary},
                                      {"handleColor", color::text}}))
        .child(button("Full", 1, 0.5f, 0, 0, 76, 44, "game.volume_full", color::secondary,
                      binding(sound, "SoundManager", full), type::small));
}

ObjectBuilder pause_panel() {
    ObjectBuilder card("Card");
    ObjectBuilder p = panel("PausePanel", 620, 470, "game.paused", color::text, card);
    // Restart and Home are 176 wide at -92 and 92, so they span -180 to -4 and 4 to 180 and line
    // up with the edges of the 360-wide Resume button. The music row ends 382 below the card's top
    // and the track button begins at 390, so another row needs a taller card.
    card.child(button("ResumeBtn", 0.5f, 1, 0, -104, 360, 72, "game.resume", color::primary,
                      on_game("_ResumeGameBtn")))
        .child(button("RestartBtn", 0.5f, 1, -92, -190, 176, 60, "game.restart", color::secondary,
                      on_game("_RestartGameBtn")))
        .child(button("HomeBtn", 0.5f, 1, 92, -190, 176, 60, "game.home", color::secondary,
                      on_game("_HomeGameBtn")))
        .child(volume_row("Sound", "game.sound", -274, "OnChangeSoundSliderValue",
                          "OnMuteSoundSliderValue", "OnFullSoundSliderValue"))
        .child(volume_row("Music", "game.music", -334, "OnChangeMusicSliderValue",
                          "OnMuteMusicSliderValue", "OnFullMusicSliderValue"))
        .child(button("TrackBtn", 0.5f, 0, 0, 28, 300, 52, "game.next_track", color::secondary,
                      binding("Sound", "SoundManager", "ChangeSoundTrack"), type::small));
    return p.child(card);
}

ObjectBuilder failed_panel() {
    ObjectBuilder card("Card");
    ObjectBuilder p = panel("LevelFailedPanel", 620, 380, "game.failed", color::danger, card);
    // The two lower buttons reach from -200 to 200 together, matching the 400-wide revive button
    // above them.
    card.child(body("game.failed.line1", -108))
        .child(body("game.failed.line2", -142))
        .child(button("ReviveBtn", 0.5f, 0, 0, 116, 400, 72, "game.revive", color::ad,
                      on_game("RewardedAdLevelFailRevive")))
        .child(button("RestartBtn", 0.5f, 0, -102, 30, 196, 64, "game.restart", color::primary,
                      on_game("_RestartGameBtn")))
        .child(button("HomeBtn", 0.5f, 0, 102, 30, 196, 64, "game.home", color::secondary,
                      on_game("_HomeGameBtn")));
    return p.child(card);
}

ObjectBuilder figure_row(const std::string& name, const std::string& caption, float y,
                         const std::string& colour) {
    // The suffix goes on the row, while the bare name belongs to the number: "Coins" gives
    // "CoinsRow/Coins". Code that writes the figure must address the inner object. Caption and
    // number take 260 + 200 = 460, the row's whole width.
    return rect(name + "Row", 0.5f, 1, 0, y, 460, 44)
        .child(
            text_box("Caption", 0, 0.5f, 0, 0, 260, 40, caption, type::body, color::muted, "left"))
        .child(text_box(name, 1, 0.5f, 0, 0, 200, 44, "0", 38, colour, "right"));
}

ObjectBuilder complete_panel() {
    ObjectBuilder card("Card");
    ObjectBuilder p = panel("LevelCompletePanel", 620, 520, "game.complete", color::good, card);
    // Home waits 3 s before the menu loads; the loading cover shows meanwhile.
    ObjectBuilder home =
        button_calls("HomeBtn", 0.5f, 0, 170, 30, 200, 64, "game.home", color::secondary,
                     {on_game("MainMenuJump"),
                      binding(hud::complete / "Card/HomeBtn/Leave", "Timeline", "Play")});
    // The binding above reaches this timeline through the path "Card/HomeBtn/Leave", so renaming
    // the card, the button or this child means changing that string too. With playOnEnable off,
    // the loading cover comes up on the press and not when the complete panel is shown.
    home.child(ObjectBuilder("Leave").component(
        "Timeline",
        {{"playOnEnable", false}, {"actions", {{{"time", 0}, {"activate", hud::loading.str()}}}}}));
    // The row named "LevelCompletion" carries the total, below the rule that closes off the time
    // bonus and the coins. All three figures read "0" until they are written.
    card.child(figure_row("TimeBonus", "game.time_bonus", -104, color::text))
        .child(figure_row("Coins", "game.coins", -152, color::gold))
        .child(rect("Rule", 0.5f, 1, 0, -204, 460, 3)
                   .component("Image", {{"color", color::track}, {"raycastTarget", false}}))
        .child(figure_row("LevelCompletion", "game.total", -218, color::gold))
        // A new best time, or the best to beat, under the total.
        .child(records::best_time_label(-28))
        .child(button("RewardBtn", 0.5f, 0, 0, 116, 400, 68, "game.reward", color::ad,
                      on_game("RewardedAdLevelComplete")))
        .child(button("NextBtn", 0.5f, 0, -100, 30, 300, 64, "game.next_level", color::primary,
                      on_game("NextLevel")))
        .child(home);
    return p.child(card);
}

ObjectBuilder victory_panel() {
    // Built without panel(), so nothing dims the scene behind the card.
    ObjectBuilder p = fill("VictoryPanel");
    ObjectBuilder card = rect("Card", 0.5f, 0.5f, 0, 130, 640, 200);
    paint(card, "#16233be6", false)
        .child(text_box("Title", 0.5f, 1, 0, -34, 600, 100, "game.victory", 96, color::gold))
        .child(text_box("Body", 0.5f, 0, 0, 40, 600, 40, "game.victory.body", type::heading,
                        color::text));
    // The Animator sits on the full-screen object but its curve names "Card", so only the card
    // pops. It is disabled as well as inactive, so showing the panel with its animation takes both
    // switches.
    return p.inactive()
        .disabled_component("Animator", {{"states", {pop_state("Victory", "Card")}}})
        .child(card);
}

ObjectBuilder loading_panel() {
    ObjectBuilder p = fill("LoadingPanel");
    // Starts inactive; the complete panel's Home button is one thing that activates it, through
    // hud::loading.
    paint(p, color::backdrop).inactive();
    return p.child(text_box("Title", 0.5f, 0.5f, 0, 20, 600, 80, "game.loading", type::title))
        .child(text_box("Hint", 0.5f, 0.5f, 0, -44, 700, 34, "game.loading.hint", type::body,
                        color::muted));
}

} // namespace

ObjectBuilder ui_canvas() {
    // Unlike the panels, this cover is active from the start. Its colour ends in a zero alpha and
    // it takes no raycasts, so it neither shows nor blocks the buttons beneath it.
    ObjectBuilder ad_cover = fill("AdLoadingPanel");
    ad_cover.component("Image", {{"color", "#0b132200"}, {"raycastTarget", false}});
    // The hud:: paths used in the bindings and references above lead to objects under this canvas,
    // so renaming it or regrouping its children means updating those paths too.
    return ObjectBuilder("UI")
        .component("Canvas")
        .child(hud_root())
        .child(countdown())
        .child(objective_panel())
        .child(pause_panel())
        .child(failed_panel())
        .child(complete_panel())
        .child(victory_panel())
        .child(ad_cover)
        .child(loading_panel());
}

} // namespace sky::content::mode1
