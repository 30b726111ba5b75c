#pragma once
// Every text the game shows, in one table keyed by id ("menu.play", "garage.buy", ...), with
// its English. A language replaces any of them: a flat id -> text file in the data folder
// (<data>/lang/<code>.json), or the built-in "pseudo" language, which accents every letter,
// pads the text by 40% and brackets it, so that a text cut off or not from the table stands out.
// Ids not in the language stay English. Texts with {} take their numbers and names from code.

#include "platform/core/result.h"

#include <filesystem>
#include <fmt/format.h>
#include <span>
#include <string>
#include <string_view>

namespace sky::strings {

struct Entry {
    std::string_view id;
    std::string_view english;
};

/// The whole table, grouped by screen.
std::span<const Entry> table();
/// Whether `id` is in the table.
bool known(std::string_view id);
/// The English of `id`; an unknown id gives the id itself.
std::string_view english(std::string_view id);

/// The text of `id` in the current language. An unknown id is a mistake in the game's code: it
/// is logged once and shows as the id, so that it is seen.
const std::string& tr(std::string_view id);

/// `tr(id)` with its {} filled in by `args`. A language text whose braces do not fit the
/// arguments is logged once and the English is used.
std::string vformat(std::string_view id, fmt::format_args args);
template <typename... Args> std::string format(std::string_view id, const Args&... args) {
    return vformat(id, fmt::make_format_args(args...));
}

/// Switches to `code`: "en" (or empty) for English, "pseudo" for the pseudo-language, any other
/// code reads <data_dir>/lang/<code>.json. A missing or damaged file, or a code that is not a
/// plain name, fails with a message and keeps English; ids the file does not know are logged in
/// one line and skipped.
Status set_language(std::string_view code, const std::filesystem::path& data_dir);
/// Replaces texts from a flat JSON object of id -> text (what a language file holds). On a
/// damaged file nothing changes.
Status load_language_text(std::string_view json, std::string_view where);
/// Back to English.
void use_english();
/// The current language's code.
const std::string& language();

/// The pseudo-language's text of `english`: letters accented, {} placeholders and line breaks
/// kept, padded by 40% with '~', in brackets.
std::string pseudo(std::string_view english);

} // namespace sky::strings
