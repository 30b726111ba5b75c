// The strings table, language files and the pseudo-language.

#include "platform/core/log.h"
#include "platform/ui/strings.h"
#include "ui_fixture.h"

#include <filesystem>
#include <fstream>
#include <set>

using namespace sky;

namespace {

// Follows a text id to the text that is shown: through the English table, a language file laid
// over it, the pseudo-language made from it, and a Text element that names an id. StringsTest
// gives each test its own folder for language files and collects log lines, so tests can count the
// complaints. The language and the log sink outlive a single test, so the fixtures put back what
// they change.
class StringsTest : public ::testing::Test {
protected:
    StringsTest() {
        // The sink holds `this` and writes to `lines`, so the destructor has to remove it before
        // the members go.
        log::set_sink([this](log::Level, std::string_view line) { lines.emplace_back(line); });
        // The test's name is part of the path, so tests run side by side in separate processes do
        // not delete each other's files.
        dir =
            std::filesystem::temp_directory_path() /
            ("skyway_strings_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir / "lang");
    }
    ~StringsTest() override {
        strings::use_english();
        log::set_sink(nullptr);
        std::filesystem::remove_all(dir);
    }
    void write(const std::string& code, const std::string& body) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // set_language() reads it. Binary mode keeps the bytes as given on every platform.
        std::ofstream(dir / "lang" / (code + ".json"), std::ios::binary) << body;
    }
    std::vector<std::string> lines;
    std::filesystem::path dir;
};

// The code points of `s` outside {} that are plain ASCII letters.
std::string plain_letters(std::string_view s) {
    std::string out;
    int depth = 0;
    for (char c : s) {
        // The depth goes up before the letter test and down after it, so "a{b}c" gives "ac". A
        // stray closing brace is ignored and cannot push the depth below zero.
        if (c == '{') ++depth;
        // Accented letters are UTF-8 bytes of 0x80 and above, outside both ranges whether char is
        // signed or not.
        if (depth == 0 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) out += c;
        if (c == '}' && depth > 0) --depth;
    }
    return out;
}

size_t code_points(std::string_view s) {
    size_t n = 0;
    for (char c : s)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

} // namespace

TEST_F(StringsTest, EnglishKeepsTheGamesOwnTexts) {
    // Texts players and the game's documents name as they stand.
    const std::pair<const char*, const char*> quoted[] = {
        {"settings.quality.automatic", "Automatic"}, {"menu.play", "PLAY"},
        {"controls.reset", "RESET TO DEFAULTS"},     {"records.new_best", "NEW BEST {}"},
        {"levels.range", "LEVELS {} - {}"},          {"modes.scifi", "SCI-FI"},
    };
    for (auto [id, text] : quoted) {
        EXPECT_EQ(strings::english(id), text) << id;
        EXPECT_EQ(strings::tr(id), text) << id;
    }
    std::set<std::string_view> ids;
    for (const strings::Entry& e : strings::table()) {
        // insert() reports false for an id that is already in the set.
        EXPECT_TRUE(ids.insert(e.id).second) << "two texts have the id " << e.id;
        EXPECT_FALSE(e.english.empty()) << e.id;
    }
    EXPECT_EQ(strings::format("levels.range", 16, 25), "LEVELS 16 - 25");
    // The caller passes a bare 0.256; the plus sign and the rounding to two places come from the
    // formatting.
    EXPECT_EQ(strings::format("records.best_by", "01:02.50", 0.256), "BEST 01:02.50  +0.26 s");
}

TEST_F(StringsTest, AnUnknownIdShowsAsItselfAndIsLoggedOnce) {
    EXPECT_EQ(strings::tr("menu.no_such_text"), "menu.no_such_text");
    EXPECT_EQ(strings::tr("menu.no_such_text"), "menu.no_such_text");
    EXPECT_EQ(lines.size(), 1u);
    // The failed lookups above must not have made the id a known one.
    EXPECT_FALSE(strings::known("menu.no_such_text"));
}

TEST_F(StringsTest, ALanguageFileReplacesTheIdsItNamesAndLeavesTheRestEnglish) {
    write("de", R"({"menu.play": "SPIELEN", "levels.range": "STUFEN {} BIS {}",
                    "menu.nonsense": "x", "garage.buy": 12})");
    // Succeeds despite the two unusable entries, which are skipped one by one without rejecting
    // the file.
    ASSERT_TRUE(strings::set_language("de", dir).ok());
    EXPECT_EQ(strings::language(), "de");
    EXPECT_EQ(strings::tr("menu.play"), "SPIELEN");
    EXPECT_EQ(strings::format("levels.range", 1, 15), "STUFEN 1 BIS 15");
    EXPECT_EQ(strings::tr("menu.exit"), "EXIT"); // not in the file
    EXPECT_EQ(strings::tr("garage.buy"), "BUY"); // not a text in the file
    // One line names the unknown id, one the value that is not a text.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("menu.nonsense"), std::string::npos);
    EXPECT_NE(lines[1].find("garage.buy"), std::string::npos);

    // A second language starts from English again, not from the first one's texts.
    write("fr", R"({"menu.exit": "QUITTER"})");
    ASSERT_TRUE(strings::set_language("fr", dir).ok());
    EXPECT_EQ(strings::tr("menu.play"), "PLAY");
    EXPECT_EQ(strings::tr("menu.exit"), "QUITTER");
}

TEST_F(StringsTest, ABrokenLanguageKeepsEnglish) {
    // The trailing comma makes this invalid JSON, while the list below is valid JSON but not an
    // object of ids and texts.
    write("bad", R"({"menu.play": "KAPUTT", )");
    write("list", R"(["menu.play", "KAPUTT"])");
    const char* codes[] = {"bad", "list", "missing", "../lang/bad", ""};
    for (const char* code : codes) {
        lines.clear();
        const Status st = strings::set_language(code, dir);
        EXPECT_EQ(strings::tr("menu.play"), "PLAY") << code;
        if (std::string_view(code).empty()) {
            EXPECT_TRUE(st.ok());
            continue;
        }
        EXPECT_FALSE(st.ok()) << code;
        // EXPECT_FALSE above does not end the test, so this guards against reading an error from a
        // status that has none.
        if (!st.ok()) {
            EXPECT_NE(st.error().message.find("English"), std::string::npos);
        }
        EXPECT_EQ(strings::language(), "en");
    }
}

TEST_F(StringsTest, ATranslationWhoseBracesDoNotFitFallsBackToEnglish) {
    write("xx", R"({"levels.range": "STUFEN {} BIS {} UND {}", "levels.sector": "SEKTOR {"})");
    // Both texts are proper JSON strings, so the language loads; format() is where English has to
    // take over.
    ASSERT_TRUE(strings::set_language("xx", dir).ok());
    EXPECT_EQ(strings::format("levels.range", 1, 15), "LEVELS 1 - 15");
    EXPECT_EQ(strings::format("levels.sector", 3), "SECTOR 3");
    // Repeated so that the count below shows a second use adds no log line.
    EXPECT_EQ(strings::format("levels.sector", 3), "SECTOR 3");
    EXPECT_EQ(lines.size(), 2u); // once for each id
}

TEST_F(StringsTest, PseudoAccentsPadsAndBracketsEveryText) {
    EXPECT_EQ(strings::pseudo("Play"), "[Ƥļàý ~~~]");
    ASSERT_TRUE(strings::set_language("pseudo", dir).ok());
    for (const strings::Entry& e : strings::table()) {
        const std::string& t = strings::tr(e.id);
        // With two bytes or more, the opening and closing brackets cannot be the same character.
        ASSERT_GE(t.size(), 2u);
        EXPECT_EQ(t.front(), '[') << e.id;
        EXPECT_EQ(t.back(), ']') << e.id;
        // Integer arithmetic: "Play" has 4 code points and needs 4 * 14 / 10 + 1 = 6, and its
        // pseudo text above has 10.
        EXPECT_GE(code_points(t), code_points(e.english) * 14 / 10 + 1) << e.id;
        // Letters inside braces are left out of this check, because a format such as {:.2f} must
        // stay unaccented to work.
        EXPECT_EQ(plain_letters(t), "") << e.id << ": " << t;
    }
    // Placeholders and line breaks survive, so composed texts still fill in.
    EXPECT_EQ(strings::format("levels.range", 1, 15), "[ĻÉṼÉĻŠ 1 - 15 ~~~~~~~]");
    // Passing 1.5 and finding -1.50 shows that the sign and the two decimals survive in the
    // accented text.
    EXPECT_NE(strings::format("records.new_best_by", "00:41.20", 1.5).find("-1.50 "),
              std::string::npos);
    EXPECT_NE(strings::tr("notice.save_problem").find('\n'), std::string::npos);
    strings::use_english();
    EXPECT_EQ(strings::tr("menu.play"), "PLAY");
}

class StringsLabelTest : public test::UiFixture {
protected:
    ~StringsLabelTest() override { strings::use_english(); }
};

TEST_F(StringsLabelTest, ALabelWithAnIdTakesItsTextFromTheTable) {
    // Needs no folder, as the pseudo-language is made from the English table. It is set before the
    // scene loads so that the label is already translated when first read.
    ASSERT_TRUE(strings::set_language("pseudo", {}).ok());
    load_json(R"({"objects": [{"name": "Sector", "components": [{"type": "Text",
        "fields": {"text": "SECTOR 4", "textId": "levels.sector", "textArgs": ["4"]}}]},
        {"name": "Count", "components": [{"type": "Text", "fields": {"text": "12"}}]}]})");
    Text& sector = *engine.find("Sector")->get_component<Text>();
    EXPECT_EQ(sector.text, strings::format("levels.sector", "4"));
    EXPECT_EQ(engine.find("Count")->get_component<Text>()->text, "12");
    strings::use_english();
    // Works from textId and textArgs, not from the text now showing, so nothing of the pseudo text
    // remains.
    sector.translate();
    EXPECT_EQ(sector.text, "SECTOR 4");
}
