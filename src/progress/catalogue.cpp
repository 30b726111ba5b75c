/*
 * Answers questions about a level index from two sources: the per-mode table in info() and the
 * hand-written border chains in mode_of, classify and skybox_for. Neither is derived from the
 * other, so moving a mode's border means editing the table and every chain. The functions keep no
 * state, and what an index outside the catalogue gives depends on the function asked.
 */
#include "progress/catalogue.h"

#include "progress/keys.h"

#include <cassert>

namespace sky::progress {
namespace {

struct ModeInfo {
    int first;
    int count;
    int analytics_base; // subtracted from the index for the analytics number
    int open_level;     // the level whose status key opens the mode; -1: always open
};

ModeInfo info(Mode mode) {
    switch (mode) {
    case Mode::Classic:
        return {0, 15, 0, -1};
    case Mode::Challenging:
        return {15, 10, 15, 10};
    case Mode::SciFi:
        return {25, 20, 25, 20};
    case Mode::Korva:
        return {45, 1, 25, 30}; // completes as Sci-Fi number 20
    }
    // With asserts compiled out, an unknown mode reads as having no levels and being always open.
    assert(false && "unknown mode");
    return {0, 0, 0, -1};
}

} // namespace

std::optional<Mode> mode_of(int index) {
    if (index < 0) return std::nullopt;
    if (index <= 14) return Mode::Classic;
    if (index <= 24) return Mode::Challenging;
    if (index <= 44) return Mode::SciFi;
    if (index == 45) return Mode::Korva;
    return std::nullopt;
}

int first_level(Mode mode) {
    return info(mode).first;
}

int level_count(Mode mode) {
    return info(mode).count;
}

// Button 3 of Challenging gives 15 + 3 = 18. Only the assert checks the range.
int menu_level(Mode mode, int button) {
    assert(button >= 0 && button < level_count(mode) && "no such menu button");
    return first_level(mode) + button;
}

int shown_number(int index) {
    return index + 1;
}

// Index 14 gives 15, crossing into Challenging; 45 fails the test against 46 - 1 and has no
// successor.
std::optional<int> next_level(int index) {
    if (index < 0 || index >= level_total - 1) return std::nullopt;
    return index + 1;
}

std::optional<Mode> classify(Use use, int index) {
    // Each use keeps its own borders; the first matching row wins, so the event uses have no
    // lower bound and sort a negative index as Classic.
    switch (use) {
    case Use::LevelStart:
    case Use::LevelFailure:
        if (index <= 14) return Mode::Classic;
        if (index <= 24) return Mode::Challenging;
        if (index <= 44) return Mode::SciFi;
        return std::nullopt;
    // The one use that accepts 45, as Sci-Fi; a start or failure at 45 sorts to nothing.
    case Use::LevelCompletion:
        if (index <= 14) return Mode::Classic;
        if (index <= 24) return Mode::Challenging;
        if (index <= 45) return Mode::SciFi;
        return std::nullopt;
    case Use::MenuSelection:
        if (index < 15) return Mode::Classic;
        if (index < 25) return Mode::Challenging;
        if (index <= 44) return Mode::SciFi;
        return std::nullopt;
    // The one use with lower bounds: -1 gives nullopt here but Classic in the others.
    case Use::MenuAdUnlock:
        if (index >= 0 && index <= 14) return Mode::Classic;
        if (index >= 15 && index <= 24) return Mode::Challenging;
        if (index >= 25 && index <= 44) return Mode::SciFi;
        return std::nullopt;
    }
    return std::nullopt;
}

// Numbers restart at 0 in each of the first three modes: index 15 in Challenging gives 0. Korva
// shares Sci-Fi's base, so 45 gives 20 under either mode.
int analytics_number(Mode mode, int index) {
    return index - info(mode).analytics_base;
}

std::optional<Skybox> skybox_for(int index) {
    if (index <= 14) return Skybox::Mat1;
    if (index >= 15 && index <= 23) return Skybox::Mat2;
    if (index >= 25 && index <= 44) return Skybox::Mat3;
    if (index == 45) return Skybox::Mat1;
    return std::nullopt; // 24 has always kept the sky its scene was built with
}

std::string_view skybox_material(Skybox skybox) {
    switch (skybox) {
    case Skybox::Mat1:
        return "Skybox_mat1";
    case Skybox::Mat2:
        return "Skybox_mat2";
    case Skybox::Mat3:
        return "Skybox_mat3";
    }
    return "Skybox_mat1";
}

// The opening level lies inside an earlier mode, before its end: Challenging opens on
// "Level10status", though Classic runs to 14.
std::optional<std::string> mode_open_key(Mode mode) {
    const int level = info(mode).open_level;
    if (level < 0) return std::nullopt;
    return keys::level_status(level);
}

} // namespace sky::progress
