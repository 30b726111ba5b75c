// "MainMenu": the panels on the canvas, in draw order (later is on top):
//
//   ClassicModeLevels, ChallengingModeLevels, SiFiModeLevels   the level lists
//   PlayBtn          the lists' play button; once shown it stays so for the visit, so every
//                    panel drawn after it covers the corner it sits in
//   ModeSelection, GaragePanel, MainPanel, SettingsPanel
//   SettingsDisplay, SettingsControls   the settings panel's other pages, over it
//   BannerSpace      the strip along the bottom that the ad banner covers
//   ExitPanel, NotEnoughCoinsPanel
//   CoinsCounter     the balance, over every screen
//   AdLoadingPanel   the cover under the rectangle banner
//   LoadingPanel     the loading cover, up when the menu starts and while a level loads
//
// Behind the canvas: the showroom with the cars on their stand, and the menu camera.

#include "gen/main_menu.h"

#include "gen/garage_cars.h"

#include <string>

namespace sky::content {

namespace menu {

namespace {

// Handed to the manager as the argument of the `MoreGames` operation, so the menu layout holds the
// address and the operation only receives it.
const char* const more_games_link = "https://www.example.com/skyway-stunts/more-games";

// The strip that three panels here put along their lower edge. It is returned unattached, so a
// caller can still add to it, as `mode_selection` does with the coin balance. An empty hint gives
// a bare strip with no "Hint" object.
ObjectBuilder bottom_bar(const Label& hint) {
    ObjectBuilder bar = bottom_strip("BottomBar");
    paint(bar, color::bar);
    if (!hint.empty())
        bar.child(
            text_box("Hint", 0, 0.5f, 28, 0, 760, 36, hint, type::body, color::muted, "left"));
    return bar;
}

// The first screen. Unlike the settings, mode and exit panels it is not made inactive, so it is up
// from the start. The texts and buttons are children of the panel and not of "Side", and "Side" is
// added first so that it is drawn beneath them. Each button's y is the one above less that
// button's height and a gap: 236 + 80 + 12 = 328, 328 + 54 + 10 = 392, 392 + 54 + 10 = 456.
// Changing a height means moving those below it.
ObjectBuilder main_panel() {
    ObjectBuilder panel = fill("MainPanel");
    ObjectBuilder side("Side");
    // Both anchors sit on the left edge, one at the bottom and one at the top, so the column
    // stretches with the panel's height and its own size adds only the 500 of width.
    side.component(
        "UiRect",
        {{"anchorMin", {0, 0}}, {"anchorMax", {0, 1}}, {"pivot", {0, 0.5}}, {"size", {500, 0}}});
    paint(side, "#0b1220c8");
    panel.child(side)
        .child(text_box("Logo", 0, 1, 46, -48, 460, 92, "common.logo", type::logo, color::text,
                        "left"))
        .child(
            text_box("Logo2", 0, 1, 50, -132, 460, 64, "common.logo2", 58, color::primary, "left"))
        .child(text_box("Tagline", 0, 1, 52, -200, 440, 30, "menu.tagline", type::body,
                        color::muted, "left"))
        .child(button("Play", 0, 1, 48, -236, 400, 80, "menu.play", color::primary,
                      on_manager("_PlayBtn"), type::title))
        .child(button("Settings", 0, 1, 48, -328, 400, 54, "menu.settings", color::secondary,
                      on_manager("_SettingsBtn")))
        .child(button("MoreGames", 0, 1, 48, -392, 400, 54, "menu.more_games", color::secondary,
                      on_manager("MoreGames", more_games_link)))
        .child(button("Exit", 0, 1, 48, -456, 400, 54, "menu.exit", color::secondary,
                      on_manager("ExitPanel")))
        .child(bottom_bar("menu.hint"));
    return panel;
}

// Starts inactive until the manager shows it. The slider is found by its path, "SettingsPanel" /
// "Card" / "Sound", in `component_fields`, so renaming the card or the slider here means changing
// it there too.
ObjectBuilder settings_panel() {
    ObjectBuilder panel = fill("SettingsPanel");
    paint(panel, color::backdrop).inactive();
    ObjectBuilder card = rect("Card", 0.5f, 0.5f, 0, middle, 660, 260);
    paint(card, color::card)
        .child(text_box("SoundTitle", 0, 1, 40, -36, 300, 40, "settings.sound", type::heading,
                        color::text, "left"))
        .child(text_box("SoundHint", 0, 1, 40, -80, 580, 30, "settings.sound_hint", type::small,
                        color::muted, "left"))
        .child(rect("Sound", 0, 1, 40, -146, 580, 40)
                   .component("Slider", {{"minValue", 0},
                                         {"maxValue", 1},
                                         {"value", 1},
                                         {"backgroundColor", color::track},
                                         {"fillColor", color::primary},
                                         {"handleColor", color::text}}))
        .child(text_box("Quiet", 0, 1, 40, -200, 200, 30, "settings.sound_off", type::small,
                        color::muted, "left"))
        .child(text_box("Loud", 1, 1, -40, -200, 200, 30, "settings.sound_full", type::small,
                        color::muted, "right"));
    // The number given to `_BackBtn` tells the manager which screen the press came from: 1 here, 4
    // on the mode panel. The hint of the bottom bar is left empty on this page.
    return panel.child(top_bar("settings.title", "settings.subtitle", on_manager("_BackBtn", 1)))
        .child(card)
        .child(settings_tabs())
        .child(bottom_bar(""));
}

// The question before quitting, inactive until the `ExitPanel` operation is bound to bring it up.
// The two answers are 240 wide and centred 135 either side of the middle, so they run from -255 to
// -15 and from 15 to 255: a gap of 30 between them and 45 to each edge of the 600 wide card.
ObjectBuilder exit_panel() {
    ObjectBuilder panel = fill("ExitPanel");
    paint(panel, color::dim).inactive();
    ObjectBuilder card = rect("Card", 0.5f, 0.5f, 0, 0, 600, 290);
    paint(card, color::card)
        .child(text_box("Title", 0.5f, 1, 0, -40, 540, 50, "exit.title", type::heading))
        .child(text_box("Body", 0.5f, 1, 0, -100, 540, 40, "exit.body", type::body, color::muted))
        .child(button("No", 0.5f, 0, -135, 32, 240, 68, "exit.stay", color::primary,
                      on_manager("ExitNoButton")))
        .child(button("Yes", 0.5f, 0, 135, 32, 240, 68, "exit.quit", color::danger,
                      on_manager("ExitYesBtn")));
    return panel.child(card);
}

// One row for a mode's card. `mode_card` builds the card from it, and `mode_selection` builds the
// message that goes with its lock. When `lock` is null neither `needs` nor `message` is read, so
// an open mode leaves them empty.
struct Mode {
    const char* name; ///< the card's object
    // This, `initial` and `message` are text keys, not the words shown.
    const char* title;
    const char* initial;
    // Either a plain key or a key with the numbers to put in it, such as "levels.range" with "1"
    // and "15".
    Label levels;
    std::string colour;
    const char* op;    ///< the card's operation
    const char* lock;  ///< the lock cover's name, or null for an open mode
    const char* needs; ///< the level that opens it
    const char* message;
};

// The cards stand left to right in this order. The `name` and `lock` of the locked modes are also
// written out as paths in `component_fields`, so a change to either must be made in both places. A
// new row also needs the starting x in `mode_selection` moved.
const Mode modes[] = {
    {"CLASSIC",
     "modes.classic",
     "modes.classic.initial",
     {"levels.range", {"1", "15"}},
     color::classic,
     "ClassicModeLevels",
     nullptr,
     "",
     ""},
    {"CHALLENGING",
     "modes.challenging",
     "modes.challenging.initial",
     {"levels.range", {"16", "25"}},
     color::challenging,
     "ChallengingModeLevels",
     "LockedModeBtn",
     "10",
     "modes.challenging.locked"},
    {"SCI-FI",
     "modes.scifi",
     "modes.scifi.initial",
     {"levels.range", {"26", "45"}},
     color::scifi,
     "SifiModeLevels",
     "LockedBtnSciFi",
     "20",
     "modes.scifi.locked"},
    {"KORVA", "modes.korva", "modes.korva.initial", "modes.korva.levels", color::korva, "KorvaMode",
     "LockedBtnKorva", "30", "modes.korva.locked"},
};

// Shared by the lock covers' message paths and the manager's fields; it must match the name and
// place of the panel that `mode_selection` builds.
const Path mode_panel = canvas / "ModeSelection";

// The whole card is one button that runs the mode's operation. The art and the "Go" strip are
// painted so as to take no presses, which lets a press on them reach the card. `x` is the card's
// centre, measured from the middle of the panel.
ObjectBuilder mode_card(const Mode& m, float x) {
    // The button gets no label of its own, since the name, levels and "Go" texts are added as
    // children below.
    ObjectBuilder card =
        button(m.name, 0.5f, 0.5f, x, middle, 268, 350, "", color::card, on_manager(m.op));
    ObjectBuilder art = rect("Art", 0.5f, 1, 0, 0, 268, 190);
    paint(art, m.colour, false)
        .child(rect("Emblem", 0.5f, 0.5f, 0, 0, 140, 140)
                   .component(
                       "Image",
                       {{"sprite", "circle"}, {"color", "#ffffff30"}, {"raycastTarget", false}}))
        .child(text_box("Initial", 0.5f, 0.5f, 0, 0, 140, 140, m.initial, 88));
    card.child(art)
        .child(text_box("Name", 0.5f, 1, 0, -204, 250, 44, m.title, type::heading))
        .child(text_box("Levels", 0.5f, 1, 0, -248, 250, 30, m.levels, type::small, color::muted));
    // Looks like a button but has no operation: a press on it counts as a press on the card.
    ObjectBuilder go = rect("Go", 0.5f, 0, 0, 16, 220, 48);
    with_text(paint(go, m.colour, false), "modes.select", type::body);
    card.child(go);
    // The cover fills the card and has a button of its own, so while it is up a press runs
    // `_LockedMode` and not the mode's operation. For "CHALLENGING" the argument is the object at
    // "Messages" / "LockedModeBtn" under the mode panel, which `mode_selection` names after the
    // same `lock`.
    if (m.lock) {
        ObjectBuilder cover = fill(m.lock);
        const Path message = mode_panel / "Messages" / m.lock;
        paint(cover, "#0a0f1cf2")
            .component("Button",
                       [&] {
                           // The shared press tints come as a ready set of fields, to which the
                           // handler is added; the lambda lets that happen inside the call chain.
                           Json f = button_tints();
                           f["onClick"] = Json::array({on_manager("_LockedMode", ref(message))});
                           return f;
                       }())
            .child(padlock("Lock", 0.5f, 0.5f, 0, 30, 84))
            .child(text_box("Needs", 0.5f, 0.5f, 0, -60, 250, 34, Label("modes.needs", {m.needs}),
                            type::body));
        // Added last, so that it is drawn over the art, the texts and the "Go" strip.
        card.child(cover);
    }
    return card;
}

ObjectBuilder mode_selection() {
    ObjectBuilder panel = fill("ModeSelection");
    paint(panel, "#0b1220e0").inactive();
    panel.child(top_bar("modes.title", "modes.subtitle", on_manager("_BackBtn", 4)));
    // Cards are 268 wide and 292 apart, a gap of 24. Four of them stand at -438, -146, 146 and
    // 438, centred on the panel. The start is half of the three steps between them, 3 * 292 / 2 =
    // 438, so a fifth mode would need -584.
    float x = -438;
    for (const Mode& m : modes) {
        panel.child(mode_card(m, x));
        x += 292;
    }
    // No hint here: the coin stands at x 28, where the hint text would begin.
    ObjectBuilder bottom = bottom_bar("");
    bottom.child(coin_icon("Coin", 0, 0.5f, 28, 0, 40))
        .child(rect("Balance", 0, 0.5f, 80, 0, 260, 44)
                   .component("Text", {{"text", "0"},
                                       {"fontSize", type::heading},
                                       {"color", color::gold},
                                       {"alignment", "left"}}));
    panel.child(bottom);
    // What a lock cover says when pressed, on the bottom bar for two seconds.
    ObjectBuilder messages = fill("Messages");
    for (const Mode& m : modes) {
        // An open mode has no cover to press, so it gets no message.
        if (!m.lock) continue;
        // Named after the lock so that the path the cover passes to `_LockedMode` finds it. It is
        // raised by the banner's height to stay clear of the ad, and set right of centre, away
        // from the balance at the left of the bar.
        ObjectBuilder toast = rect(m.lock, 0.5f, 0, 120, banner_space + 11, 800, 58);
        with_text(paint(toast, color::card, false).inactive(), m.message, type::body);
        messages.child(toast);
    }
    // Added after the cards and the bottom bar, so a message is drawn over them.
    return panel.child(messages);
}

// Under the ad banner: the ground it stands on, and what the player sees there when no banner is
// up. It takes no presses, so a press there reaches the banner.
ObjectBuilder banner_space_strip() {
    ObjectBuilder s = strip("BannerSpace", 0, banner_space);
    return paint(s, color::bar, false);
}

// The plate and the number take no presses, because the counter lies over the top right corner of
// the screens and must not block what is under it there. The "0" is a placeholder; the manager
// gets the text's path as `coinsCollectedTotal`.
ObjectBuilder coins_counter() {
    ObjectBuilder c = rect("CoinsCounter", 1, 1, -20, -14, 250, 64);
    paint(c, color::card, false)
        .child(coin_icon("Coin", 0, 0.5f, 14, 0, 40))
        .child(rect("Total", 0, 0.5f, 64, 0, 172, 48)
                   .component("Text", {{"text", "0"},
                                       {"fontSize", type::heading},
                                       {"color", color::gold},
                                       {"alignment", "left"},
                                       {"raycastTarget", false}}));
    return c;
}

// Starts inactive, and its colour is partly see-through, so the menu still shows dimly behind it.
ObjectBuilder ad_loading_panel() {
    ObjectBuilder p = fill("AdLoadingPanel");
    paint(p, "#05080fa0")
        .inactive()
        .child(text_box("Label", 0.5f, 1, 0, -40, 600, 30, "common.advertisement", type::small,
                        color::muted));
    return p;
}

// Not made inactive, so it covers the menu from the first frame, and its colour has no
// transparency. The bar sits 40 above the bottom and is 12 high, and the text stands at 72, which
// leaves 20 between them.
ObjectBuilder loading_panel() {
    ObjectBuilder p = fill("LoadingPanel");
    ObjectBuilder bar = rect("Bar", 0.5f, 0, 0, 40, 520, 12);
    paint(bar, color::track, false);
    // Laid out as the splash is, so that the splash gives way to it without a jump. The bar
    // fills in the time the cover stays up, over and over while a level loads.
    ObjectBuilder filled = rect("Fill", 0, 0.5f, 0, 0, 520, 12);
    // The keys hold a time and then the scale in x, y and z: the width grows from 0.02 to full in
    // 1.6 s, stays full until 1.7 s and starts again. The last key and `length` must agree.
    // Unscaled time keeps the bar moving even when the game's time is stopped.
    paint(filled, color::primary, false)
        .component("Animator",
                   {{"unscaledTime", true},
                    {"states",
                     {{{"name", "Fill"},
                       {"loop", true},
                       {"length", 1.7},
                       {"curves",
                        {{{"path", ""},
                          {"property", "localScale"},
                          {"interpolation", "smooth"},
                          {"keys", {{0, 0.02, 1, 1}, {1.6, 1, 1, 1}, {1.7, 1, 1, 1}}}}}}}}}});
    paint(p, "#0b1220")
        .child(text_box("Logo", 0.5f, 1, 0, -84, 900, 140, "common.logo", palette::title_size))
        .child(text_box("Logo2", 0.5f, 1, 0, -236, 500, 60, "common.logo2", palette::heading_size,
                        color::primary))
        .child(bar.child(filled))
        .child(
            text_box("Text", 0.5f, 0, 0, 72, 400, 30, "common.loading", type::small, color::muted));
    return p;
}

// Ties the manager to the objects by path. The keys are the component's own field names, spelled
// as it expects them, and the values repeat names given where the panels are built, so a renamed
// object must be renamed here as well. The `brake` fields point at the "Nitro" row of the garage's
// stats.
Json component_fields() {
    const Path garage = canvas / "GaragePanel";
    const Path stats = garage / "Stats";
    const Path bottom = garage / "BottomBar";
    // Serves both as the list of cars and, through its first entry, as the car selected at the
    // start, so it must not be empty.
    const auto cars = garage_car_paths();
    return {
        {"mainPanel", ref(canvas / "MainPanel")},
        {"garagePanel", ref(garage)},
        {"settingsPanel", ref(canvas / "SettingsPanel")},
        {"modeSelection", ref(mode_panel)},
        {"nextButton", ref(garage / "NextCar")},
        {"previousButton", ref(garage / "PreviousCar")},
        {"classicModeLevels", ref(canvas / classic.panel)},
        {"challengingModeLevels", ref(canvas / challenging.panel)},
        {"siFiModeLevels", ref(canvas / scifi.panel)},
        {"loadingPanel", ref(canvas / "LoadingPanel")},
        {"exitPanel", ref(canvas / "ExitPanel")},
        {"NotEnoughCoinsPanel", ref(canvas / "NotEnoughCoinsPanel")},
        {"backBtnVehicleSelection", ref(garage / "TopBar" / "Back")},
        {"adLoadingPanel", ref(canvas / "AdLoadingPanel")},
        {"selectedImage", ref(marker())},
        {"vehiclesModel", refs(cars)},
        {"selectedVehicle", ref(cars.front())},
        {"vehiclePosition", ref(turntable / "CarSpot")},
        {"topSpeed", ref(stats / "TopSpeed" / "Bar")},
        {"handling", ref(stats / "Handling" / "Bar")},
        {"accleration", ref(stats / "Acceleration" / "Bar")},
        {"brake", ref(stats / "Nitro" / "Bar")},
        {"topSpeedText", ref(stats / "TopSpeed" / "Value")},
        {"handlingText", ref(stats / "Handling" / "Value")},
        {"acclerationText", ref(stats / "Acceleration" / "Value")},
        {"brakeText", ref(stats / "Nitro" / "Value")},
        {"carPrice", ref(garage / "PriceTag" / "Price")},
        {"levelsParent", ref(entries_parent(classic))},
        {"ChallengingModelevelslevelsParent", ref(entries_parent(challenging))},
        {"sifiModeLevelsParent", ref(entries_parent(scifi))},
        {"PlayBtn", ref(canvas / "PlayBtn")},
        {"BuyBtn", ref(bottom / "Buy")},
        {"PlayBtnVehicleSelection", ref(bottom / "Play")},
        {"tryNowBtn", ref(bottom / "TryNow")},
        {"coinsCollected", ref(bottom / "Balance")},
        {"coinsBG", ref(garage / "PriceTag")},
        {"coinsCollectedTotal", ref(canvas / "CoinsCounter" / "Total")},
        {"coinsCollectedModesPanel", ref(mode_panel / "BottomBar" / "Balance")},
        {"coinsCounter", ref(canvas / "CoinsCounter")},
        {"lerpDuration", 0.6},
        {"mainMenuSound", ref(Path("Audio") / "MenuMusic")},
        {"buttonClick", ref(Path("Audio") / "Click")},
        {"sound_slider", ref(canvas / "SettingsPanel" / "Card" / "Sound")},
        {"LockedModeBtn", ref(mode_panel / "CHALLENGING" / "LockedModeBtn")},
        {"LockedBtnSciFi", ref(mode_panel / "SCI-FI" / "LockedBtnSciFi")},
        {"lockedBtnKorvaMode", ref(mode_panel / "KORVA" / "LockedBtnKorva")},
    };
}

} // namespace

// Ties a press to an operation of the menu's manager; the component named here is the one
// `add_main_menu` puts on its last object.
Json on_manager(std::string_view op) {
    return binding(manager, "MainMenuManager", op);
}

// The same with one argument for the operation: a number for `_BackBtn`, a link for `MoreGames`,
// or a reference to an object for `_LockedMode`.
Json on_manager(std::string_view op, Json arg) {
    return binding(manager, "MainMenuManager", op, std::move(arg));
}

} // namespace menu

// Builds the whole scene: showroom, camera, sounds, canvas and manager. The parts find one another
// by path, so the object names given here are as much a part of the wiring as the fields are.
void add_main_menu(SceneBuilder& scene) {
    using namespace menu;
    add_showroom(scene);
    // The camera orbits the shown car while the garage is up and lets it; it starts in front of
    // the car.
    ObjectBuilder camera("Main Camera");
    // From 2.7 up and 10.5 back, a view tilted down by 10 degrees drops about 1.85 on its way to z
    // = 0, and so passes there at a height of about 0.85.
    camera.tag("MainCamera")
        .position(0, 2.7f, -10.5f)
        .rotation(10, 0, 0)
        .component("Camera", {{"fieldOfView", 42}, {"far", 400}});
    camera.component("GarageCamera", {{"target", ref(turntable / "CarSpot")},
                                      {"onlyWhileShown", ref(menu::canvas / "GaragePanel")}});
    scene.object(camera);
    // The music starts by itself and loops; the click stays silent until something plays it. The
    // manager refers to both by their paths under "Audio".
    scene.object(
        ObjectBuilder("Audio")
            .child(ObjectBuilder("MenuMusic")
                       .component("AudioSource",
                                  {{"clip", "MenuMusic"}, {"loop", true}, {"playOnAwake", true}}))
            .child(ObjectBuilder("Click").component("AudioSource",
                                                    {{"clip", "Click"}, {"playOnAwake", false}})));

    ObjectBuilder ui("Canvas");
    ui.component("Canvas");
    // The order of these calls is the draw order. The banner strip comes after the pages so that
    // it covers their lower edge, and before the exit and coin warnings so that those cover it in
    // turn. The loading cover must stay last to hide the rest.
    ui.child(level_list(classic))
        .child(level_list(challenging))
        .child(level_list(scifi))
        .child(level_play_button())
        .child(mode_selection())
        .child(garage_panel())
        .child(main_panel())
        .child(settings_panel())
        .child(settings_display_page())
        .child(settings_controls_page())
        .child(banner_space_strip())
        .child(exit_panel())
        .child(not_enough_coins_panel())
        .child(coins_counter())
        .child(ad_loading_panel())
        .child(loading_panel());
    scene.object(ui);

    ObjectBuilder controller("MenuManager");
    controller.component("MainMenuManager", component_fields());
    scene.object(controller);
}

} // namespace sky::content
