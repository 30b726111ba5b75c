#pragma once
// Finds the labels on screen whose text is not from the strings table, for runs in the
// pseudo-language: every visible, non-empty `Text` there is bracketed, unless it holds only
// digits, signs and names the caller allows (key names, which code formats as they are).

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"
#include "platform/ui/text.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace sky::test {

inline bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (static_cast<unsigned char>(c) & 0x80);
}

/// Whether `text` may show untranslated: only digits, signs, spaces and the words in `allowed`.
/// A name counts only as a whole word, so that the key "K" does not excuse "KORVA".
inline bool untranslatable(std::string text, const std::set<std::string>& allowed) {
    // Longest names first, so that "Left Shift" goes before "Left".
    std::vector<std::string> names(allowed.begin(), allowed.end());
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& n : names) {
        if (n.empty()) continue;
        for (size_t at = text.find(n); at != std::string::npos; at = text.find(n, at)) {
            const bool starts = at == 0 || !is_letter(text[at - 1]);
            const bool ends = at + n.size() == text.size() || !is_letter(text[at + n.size()]);
            if (starts && ends)
                text.replace(at, n.size(), " ");
            else
                at += 1;
        }
    }
    return std::none_of(text.begin(), text.end(), is_letter);
}

/// "path: text" of every visible label of `engine` (the active scene and the surviving one)
/// whose text is neither bracketed nor untranslatable.
inline std::vector<std::string> untranslated_texts(const Engine& engine,
                                                   const std::set<std::string>& allowed = {}) {
    std::vector<std::string> out;
    for (Component* c : engine.find_components(type_of<Text>())) {
        const auto* t = static_cast<const Text*>(c);
        if (!t->active_and_enabled() || t->text.empty() || t->color.a <= 0) continue;
        const std::string& s = t->text;
        const bool bracketed = s.front() == '[' && s.back() == ']';
        if (bracketed || untranslatable(s, allowed)) continue;
        out.push_back(t->game_object().path() + ": " + s);
    }
    std::sort(out.begin(), out.end());
    return out;
}

/// How many visible labels `engine` has, so that a walk can tell it looked at something.
inline size_t visible_texts(const Engine& engine) {
    size_t n = 0;
    for (Component* c : engine.find_components(type_of<Text>())) {
        const auto* t = static_cast<const Text*>(c);
        n += t->active_and_enabled() && !t->text.empty();
    }
    return n;
}

} // namespace sky::test
