/*
 * Looks up the game's texts by id and swaps them when the language changes. The constant table of
 * ids and English texts is copied into one shared state on first use; tr and vformat read that
 * copy, and the language functions overwrite it in place. A mutex in the state guards the texts
 * and the set of logged ids. It is not recursive, so code that holds it must not call a function
 * that locks it, such as tr or use_english. An unknown id, a bad language file or braces that do
 * not fit fall back to the id or to English.
 */
#include "platform/ui/strings.h"

#include "platform/core/log.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <unordered_map>

namespace sky::strings {

namespace {

// Ids are "<screen>.<what>"; texts with {} are filled in by the code that shows them.
constexpr Entry entries[] = {
    // Shared by every screen of the menu.
    {"common.back", "BACK"},
    {"common.logo", "SKYWAY"},
    {"common.logo2", "STUNTS"},
    {"common.loading", "LOADING"},
    {"common.advertisement", "ADVERTISEMENT"},

    // The main panel and the exit dialogue.
    {"menu.tagline", "Ramps, loops and tracks in the sky"},
    {"menu.play", "PLAY"},
    {"menu.settings", "SETTINGS"},
    {"menu.more_games", "MORE GAMES"},
    {"menu.exit", "EXIT"},
    {"menu.hint", "Every level you clear pays coins: spend them on new cars in the garage"},
    {"exit.title", "LEAVING ALREADY?"},
    {"exit.body", "Your progress is kept on this device."},
    {"exit.stay", "STAY"},
    {"exit.quit", "QUIT"},

    // The garage and its dialogue.
    {"garage.title", "GARAGE"},
    {"garage.subtitle", "Pick the car for your next run"},
    {"garage.performance", "PERFORMANCE"},
    {"garage.top_speed", "TOP SPEED"},
    {"garage.handling", "HANDLING"},
    {"garage.acceleration", "ACCELERATION"},
    {"garage.nitro", "NITRO"},
    {"garage.hint", "Drag to look around the car"},
    {"garage.try", "TRY WITH AD"},
    {"garage.buy", "BUY"},
    {"garage.play", "PLAY"},
    {"garage.no_coins.title", "NOT ENOUGH COINS"},
    {"garage.no_coins.body", "Clear levels to earn coins, or try the car with an ad."},
    {"garage.no_coins.ok", "OK"},

    // The mode selection.
    {"modes.title", "SELECT MODE"},
    {"modes.subtitle", "Clear levels to open the next mode"},
    {"modes.select", "SELECT"},
    {"modes.needs", "CLEAR LEVEL {}"},
    {"modes.classic", "CLASSIC"},
    {"modes.classic.initial", "C"},
    {"modes.challenging", "CHALLENGING"},
    {"modes.challenging.initial", "C"},
    {"modes.challenging.locked", "Clear Classic level 10 to open Challenging"},
    {"modes.scifi", "SCI-FI"},
    {"modes.scifi.initial", "S"},
    {"modes.scifi.locked", "Clear level 20, the fifth Challenging level, to open Sci-Fi"},
    {"modes.korva", "KORVA"},
    {"modes.korva.initial", "K"},
    {"modes.korva.levels", "FREE DRIVE"},
    {"modes.korva.locked", "Clear level 30, the fifth Sci-Fi level, to open Korva free drive"},

    // The level lists.
    {"levels.range", "LEVELS {} - {}"},
    {"levels.caption", "LEVEL"},
    {"levels.play", "PLAY"},
    {"levels.watch_ad", "WATCH AD"},
    {"levels.cleared", "CLEARED"},
    {"levels.locked", "LOCKED"},
    {"levels.sector", "SECTOR {}"},
    {"levels.hint_drag", "Drag the list to see every level, then pick one"},
    {"levels.hint_pick", "Pick a level, then press PLAY"},
    {"levels.best", "BEST {}"},

    // The completion panel's best time.
    {"records.new_best", "NEW BEST {}"},
    {"records.new_best_by", "NEW BEST {}  -{:.2f} s"},
    {"records.best", "BEST {}"},
    {"records.best_by", "BEST {}  +{:.2f} s"},

    // The settings panel: the sound card, the tabs, the display page.
    {"settings.title", "SETTINGS"},
    {"settings.subtitle", "Sound, display and controls"},
    {"settings.sound", "SOUND"},
    {"settings.sound_hint", "The menu's music and effects"},
    {"settings.sound_off", "OFF"},
    {"settings.sound_full", "FULL"},
    {"settings.tab.sound", "Sound"},
    {"settings.tab.display", "Display"},
    {"settings.tab.controls", "Controls"},
    {"settings.fullscreen", "Fullscreen"},
    {"settings.fullscreen_hint", "F11 switches it anywhere"},
    {"settings.window_size", "Window size"},
    {"settings.window_size_hint", "When not full screen"},
    {"settings.window_size_value", "{} x {}"},
    {"settings.vsync", "Vertical sync"},
    {"settings.vsync_hint", "Waits for the screen's refresh"},
    {"settings.fps_counter", "Frame-rate counter"},
    {"settings.fps_counter_hint", "At the top, in every scene"},
    {"settings.quality", "Graphics quality"},
    {"settings.quality_hint", "Automatic suits this device"},
    {"settings.ghosts", "Ghosts"},
    {"settings.ghosts_hint", "Race against your best run"},
    {"settings.on", "On"},
    {"settings.off", "Off"},
    {"settings.quality.automatic", "Automatic"},
    {"settings.quality.low", "Low"},
    {"settings.quality.medium", "Medium"},
    {"settings.quality.high", "High"},
    {"settings.fps", "{} FPS"},

    // The settings' controls page.
    {"controls.action", "ACTION"},
    {"controls.key", "KEY"},
    {"controls.other_key", "OTHER KEY"},
    {"controls.gamepad", "GAMEPAD"},
    {"controls.reset", "RESET TO DEFAULTS"},
    {"controls.hint", "Click a slot, then press the new key. A key in use elsewhere swaps places."},
    {"controls.press_button_for", "Press a gamepad button for {}"},
    {"controls.press_key_for", "Press a key for {} (F11 stays the fullscreen key)"},
    {"controls.reset_done", "Every control is back to the game's own keys."},
    {"controls.swapped", "{} moved here from {}, which takes {}"},
    {"controls.bound", "{}: {}"},
    {"controls.waiting_button", "Press a button"},
    {"controls.waiting_key", "Press a key"},
    {"controls.Gas", "Accelerate"},
    {"controls.Brake", "Brake / reverse"},
    {"controls.SteerLeft", "Steer left"},
    {"controls.SteerRight", "Steer right"},
    {"controls.Handbrake", "Handbrake"},
    {"controls.Boost", "Boost"},
    {"controls.Pause", "Pause"},
    {"controls.ResetCar", "Back to the start"},
    {"controls.ShipBrake", "Ship: brake"},
    {"controls.PointerLock", "Ship: lock the pointer"},

    // The test track's HUD.
    {"track.brake", "BRAKE"},
    {"track.gas", "GAS"},
    {"track.nos", "NOS"},
    {"track.paused", "PAUSED"},
    {"track.paused_hint", "P or the pause button resumes; R puts the car back"},
    {"track.speed", "{} km/h"},
    {"track.checkpoint", "CHECKPOINT"},
    {"track.lives", "LIVES"},

    // The gameplay scene: its HUD, countdown, panels and loading cover.
    {"game.level", "LEVEL"},
    {"game.time", "TIME"},
    {"game.timer", "{:02}:{:02}"},
    {"game.speed", "KM/H"},
    {"game.nitro", "NITRO"},
    {"game.reset", "RESET"},
    {"game.respawn_ad", "AD"},
    {"game.skip", "SKIP  >>"},
    {"game.checkpoint", "CHECKPOINT"},
    {"game.lives_left", "LIVES LEFT"},
    {"game.go", "GO!"},
    {"game.objective", "OBJECTIVE"},
    {"game.objective.line1", "Drive the skyway to the finish."},
    {"game.objective.line2", "Coins and a quick time pay for new cars."},
    {"game.objective.line3", "Three falls put you back; the fourth ends the run."},
    {"game.play", "PLAY"},
    {"game.paused", "PAUSED"},
    {"game.resume", "RESUME"},
    {"game.restart", "RESTART"},
    {"game.home", "HOME"},
    {"game.sound", "SOUND"},
    {"game.music", "MUSIC"},
    {"game.volume_off", "OFF"},
    {"game.volume_full", "FULL"},
    {"game.next_track", "NEXT MUSIC TRACK"},
    {"game.failed", "LEVEL FAILED"},
    {"game.failed.line1", "Out of lives. Watch an ad to go on"},
    {"game.failed.line2", "from the last checkpoint, or try again."},
    {"game.revive", "REVIVE  (AD)"},
    {"game.complete", "LEVEL COMPLETE"},
    {"game.time_bonus", "TIME BONUS"},
    {"game.coins", "COINS"},
    {"game.total", "TOTAL"},
    {"game.points", "{}"},
    {"game.reward", "+300 COINS  (AD)"},
    {"game.next_level", "NEXT LEVEL"},
    {"game.victory", "VICTORY!"},
    {"game.victory.body", "Level cleared"},
    {"game.loading", "LOADING"},
    {"game.loading.hint", "Every level you clear opens the next one"},

    // The flight test scene and its HUD.
    {"flight.takeoff_hint", "Drive onto the chequered pad to take off again"},
    {"flight.pitch", "PITCH"},
    {"flight.turn", "TURN"},
    {"flight.gates_hint", "Fly through the gates, then through the green arch to land"},
    {"flight.boost", "BOOST"},
    {"flight.plane", "PLANE"},
    {"flight.ship_button", "SHIP"},
    {"flight.lives", "LIVES {}  CRASHES {}"},
    {"flight.cars", "KORVA CARS {}/2"},
    {"flight.ship", "SHIP {} m/s"},
    {"flight.ship_boost", "SHIP {} m/s  BOOST"},
    {"flight.victory", "VICTORY!"},
    {"flight.plane_lost", "PLANE LOST"},
    {"flight.plane_lost.body", "No lives left: the ship is still yours (SHIP)"},
    {"flight.landed", "LANDED THREE TIMES!"},
    {"flight.complete", "FLIGHT COMPLETE"},

    // Notices over every scene.
    {"notice.save_problem",
     "Progress cannot be saved: {}.\nPlay on: your progress is kept until the game closes."},
};

struct State {
    std::mutex mutex;
    std::string code = "en";
    // The keys are views, not copies, so they must point at the ids in the constant table, which
    // live as long as the program. A key taken from a caller's string or from parsed JSON would
    // dangle. Entries are overwritten but not erased, and a rehash does not move them, which keeps
    // the references given out by tr good.
    std::unordered_map<std::string_view, std::string> texts; ///< id -> text now shown
    // Language switches do not clear it, so a problem logged under one language is not logged
    // again under the next.
    std::set<std::string, std::less<>> warned;               ///< ids already logged
};

State& state() {
    // A local static is built once even when several threads arrive together, so the table copy
    // needs no lock here.
    static State* s = [] {
        auto* st = new State(); // never destroyed: labels may read texts while the run ends
        for (const Entry& e : entries)
            st->texts.emplace(e.id, std::string(e.english));
        return st;
    }();
    return *s;
}

// A linear search that gives the first match, while reset_to_english lets the last entry win, so
// ids in the table must be unique. It reads constant data only and needs no lock.
const Entry* find(std::string_view id) {
    for (const Entry& e : entries)
        if (e.id == id) return &e;
    return nullptr;
}

// The caller must hold the state's mutex: this changes the warned set without locking, and locking
// here would deadlock with tr, which calls it under its own lock. The key decides what counts as
// the same problem; the line is only what gets logged.
void warn_once(std::string_view key, std::string_view line) {
    State& s = state();
    // insert reports true in second only when the key was not there yet, so testing and marking
    // are one step.
    if (s.warned.insert(std::string(key)).second) log::warn("{}", line);
}

// Accented forms of A..Z and a..z that the font atlas holds.
constexpr const char* upper[26] = {"Å", "Ɓ", "Ç", "Ď", "É", "Ƒ", "Ĝ", "Ĥ", "Î", "Ĵ", "Ķ", "Ļ", "Ḿ",
                                   "Ñ", "Ö", "Ƥ", "Ɋ", "Ŕ", "Š", "Ţ", "Û", "Ṽ", "Ŵ", "Ẋ", "Ý", "Ž"};
// Both tables are indexed by the letter's distance from 'A' or 'a', so they need 26 entries in
// alphabetical order: 'c' - 'a' is 2, which gives "ç". The entries are UTF-8 strings of more than
// one byte, hence strings and not chars.
constexpr const char* lower[26] = {"à", "ƀ", "ç", "ď", "é", "ƒ", "ĝ", "ĥ", "í", "ĵ", "ķ", "ļ", "ḿ",
                                   "ñ", "ö", "ƥ", "ɋ", "ŕ", "š", "ţ", "ü", "ṽ", "ŵ", "ẋ", "ý", "ž"};

// Decides whether a language code may become part of a file name. Dots and slashes are refused, so
// the path built from it names a file directly in the lang folder: "pt-BR" passes, "../x" does
// not.
bool plain_code(std::string_view code) {
    if (code.empty() || code.size() > 16) return false;
    return std::all_of(code.begin(), code.end(), [](char c) {
        // Plain range tests instead of isalnum: they do not depend on the locale and take negative
        // char values, which UTF-8 bytes can be.
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_';
    });
}

// The caller must hold the mutex. It writes the texts alone and leaves the language code as it is,
// so that load_language_text can use it as a base to lay a language over.
void reset_to_english(State& s) {
    for (const Entry& e : entries)
        s.texts[e.id] = std::string(e.english);
}

} // namespace

std::span<const Entry> table() {
    return entries;
}

bool known(std::string_view id) {
    return find(id) != nullptr;
}

std::string_view english(std::string_view id) {
    const Entry* e = find(id);
    // For an unknown id the result views the caller's own characters, so it lives no longer than
    // they do; for a known one it views the constant table.
    return e ? e->english : id;
}

// The reference stays valid after the lock is released, but a language switch rewrites the same
// string. A caller that keeps the reference sees the new text, while one that keeps a view or
// c_str of it must fetch it again.
const std::string& tr(std::string_view id) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (auto it = s.texts.find(id); it != s.texts.end()) return it->second;
    warn_once(id, fmt::format("strings: no text has the id '{}'; it shows as its id", id));
    // Kept for the rest of the run, so that the reference stays good.
    static std::map<std::string, std::string, std::less<>> unknown;
    // try_emplace returns the entry already there on a repeated lookup, so one id always gives the
    // same string. Map nodes do not move when others are added. The lock taken above covers this
    // map too.
    auto [it, added] = unknown.try_emplace(std::string(id), std::string(id));
    return it->second;
}

// Tries the current text, then the English one, then the English with its braces unfilled, so a
// format error does not reach the caller. fmt throws when a text asks for a value that was not
// passed, such as a third {} with two arguments. It ignores surplus arguments, so a language text
// may leave a placeholder out, or reorder them as {1} {0}.
std::string vformat(std::string_view id, fmt::format_args args) {
    const std::string& text = tr(id);
    try {
        return fmt::vformat(text, args);
    } catch (const fmt::format_error& e) {
        {
            // tr has released the mutex by now, so it can be taken again for warn_once.
            std::lock_guard lock(state().mutex);
            // The prefix keeps this key apart from the bare id that tr uses for an unknown text,
            // so each of the two problems gets its own line in the log.
            warn_once(std::string("format:") + std::string(id),
                      fmt::format("strings: the text of '{}' does not fit its values ({}); "
                                  "the English is shown",
                                  id, e.what()));
        }
        try {
            return fmt::vformat(english(id), args);
        } catch (const fmt::format_error&) {
            // Reached when the English does not fit the arguments either, which also happens for
            // an unknown id that contains braces, since english then returns the id.
            return std::string(english(id));
        }
    }
}

std::string pseudo(std::string_view text) {
    std::string out = "[";
    size_t letters = 0; // code points of the original, braces and breaks included
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so a character of
        // several bytes adds one to the length.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++letters;
        // Raised before the letter tests and lowered after the byte is copied, so everything
        // between the braces is kept. In "{:.2f} s" the f belongs to the format and must survive;
        // the s after it is accented.
        if (c == '{') ++depth;
        if (depth == 0 && c >= 'A' && c <= 'Z')
            out += upper[c - 'A'];
        else if (depth == 0 && c >= 'a' && c <= 'z')
            out += lower[c - 'a'];
        else
            out += c;
        // The test on depth keeps a stray closing brace from taking it below zero, which would
        // stop the accenting of the letters that follow.
        if (c == '}' && depth > 0) --depth;
    }
    // At least 40% longer, so that a label with no room for a longer language is seen.
    const size_t pad = (letters * 4 + 9) / 10 + 1;
    // The pad is four tenths of the length rounded up, plus one. "PLAY" has 4 letters: (16 + 9) /
    // 10 is 2, plus 1 is 3, giving "[ƤĻÅÝ ~~~]". An empty text still gets one '~'.
    out += ' ';
    out.append(pad, '~');
    out += ']';
    return out;
}

// Works in two phases: the JSON is checked and collected first, then applied under the lock, so a
// failed parse returns before a text is touched. Entries with an unknown id or a value that is not
// a string are skipped and still count as success. The language code is not changed here;
// set_language does that afterwards.
Status load_language_text(std::string_view json, std::string_view where) {
    // The last argument turns exceptions off: malformed input gives a discarded value, tested on
    // the next line.
    nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return Error{fmt::format("{} is not a JSON object of id -> text", where)};
    std::vector<std::pair<std::string_view, std::string>> found;
    std::vector<std::string> unknown, not_text;
    for (auto& [id, value] : j.items()) {
        const Entry* e = find(id);
        if (!e) {
            unknown.push_back(id);
            continue;
        }
        if (!value.is_string()) {
            not_text.push_back(id);
            continue;
        }
        // Stores the table's own id, not the JSON key: it becomes a key of the texts map, and the
        // JSON object is gone when this function returns.
        found.emplace_back(e->id, value.get<std::string>());
    }
    State& s = state();
    {
        std::lock_guard lock(s.mutex);
        // Without this, ids missing from the new language would keep the text of the previous one.
        reset_to_english(s);
        for (auto& [id, text] : found)
            s.texts[id] = std::move(text);
    }
    auto joined = [](const std::vector<std::string>& v) {
        std::string out;
        for (const std::string& x : v)
            out += (out.empty() ? "" : ", ") + x;
        return out;
    };
    if (!unknown.empty())
        log::warn("{}: no text has the id(s) {}; they are skipped", where, joined(unknown));
    if (!not_text.empty())
        log::warn("{}: the value of {} is not a text; English is kept for them", where,
                  joined(not_text));
    return Status::success();
}

void use_english() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    reset_to_english(s);
    s.code = "en";
}

// Each failure path calls use_english before it returns its error, so a failed switch drops the
// language that was in use and does not go back to it. The names "en" and "pseudo" are matched
// exactly and handled before the file lookup, so a file with either name is not read.
Status set_language(std::string_view code, const std::filesystem::path& data_dir) {
    if (code.empty() || code == "en") {
        use_english();
        return Status::success();
    }
    if (code == "pseudo") {
        State& s = state();
        std::lock_guard lock(s.mutex);
        // Every entry is overwritten from the English, so no reset is needed first and switching
        // to it twice does not accent or pad twice.
        for (const Entry& e : entries)
            s.texts[e.id] = pseudo(e.english);
        s.code = "pseudo";
        return Status::success();
    }
    if (!plain_code(code)) {
        use_english();
        return Error{fmt::format("the language '{}' is not a plain name (letters, digits, - and "
                                 "_); the game stays in English",
                                 code)};
    }
    const std::filesystem::path file = data_dir / "lang" / (std::string(code) + ".json");
    // Binary mode hands the bytes to the parser as they are in the file, without line-ending
    // translation.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        use_english();
        return Error{fmt::format("no language file {}; the game stays in English", file.string())};
    }
    std::stringstream buf;
    buf << in.rdbuf();
    if (Status st = load_language_text(buf.str(), file.string()); !st.ok()) {
        // A failed load leaves the texts as they were, possibly in another language, so English
        // has to be put back here to match the message.
        use_english();
        return Error{st.error().message + "; the game stays in English"};
    }
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Set only after the load has succeeded, and under a new lock, since load_language_text takes
    // and releases the mutex itself.
    s.code = std::string(code);
    return Status::success();
}

const std::string& language() {
    return state().code;
}

} // namespace sky::strings
