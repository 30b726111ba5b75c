#pragma once
// What a generated label shows: the id of a text of the strings table and the values for its
// {}, or a text of digits and signs only ("0", "<"). Anything else is refused when the scene
// files are written, so that every word on screen can be translated.

#include "builder/scene_builder.h"
#include "platform/ui/strings.h"

#include <algorithm>
#include <fmt/args.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace sky::content {

struct Label {
    Label(const char* s) : id(s) {}            // NOLINT: labels are written as ids
    Label(std::string s) : id(std::move(s)) {} // NOLINT
    Label(std::string s, std::vector<std::string> a) : id(std::move(s)), args(std::move(a)) {}
    /// A sign drawn with letters that no language changes (the pause button's "II").
    static Label sign(std::string s) {
        Label l(std::move(s));
        l.is_sign = true;
        return l;
    }
    bool empty() const { return id.empty(); }

    /// The Text fields: `text` in English, and `textId` and `textArgs` for a table text.
    Json fields() const {
        if (is_sign) return {{"text", id}};
        if (strings::known(id)) {
            fmt::dynamic_format_arg_store<fmt::format_context> store;
            for (const std::string& a : args)
                store.push_back(a);
            Json f = {{"text", fmt::vformat(strings::english(id), store)}, {"textId", id}};
            if (!args.empty()) f["textArgs"] = args;
            return f;
        }
        const bool has_letters = std::any_of(id.begin(), id.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        });
        if (has_letters)
            throw std::invalid_argument("the label '" + id +
                                        "' is no id of the strings table "
                                        "(src/platform/ui/strings.cpp)");
        return {{"text", id}};
    }

    std::string id;
    std::vector<std::string> args;
    bool is_sign = false;
};

} // namespace sky::content
