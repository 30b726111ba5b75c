#pragma once
// The level catalogue: 46 levels by index 0..45 in four modes, and how each use of a level index
// (analytics events, the menu, the skybox) sorts it. Each use has its own borders, kept here as
// the game has always drawn them, including the uses with no lower bound.

#include <optional>
#include <string>
#include <string_view>

namespace sky::progress {

/// Number of levels; valid indices are 0 .. level_total - 1. The player sees index + 1.
inline constexpr int level_total = 46;

enum class Mode { Classic, Challenging, SciFi, Korva };

/// The uses that sort a level index into a mode, each with its own borders.
enum class Use { LevelStart, LevelFailure, LevelCompletion, MenuSelection, MenuAdUnlock };

/// The mode INDEX belongs to in the catalogue (Classic 0..14, Challenging 15..24, Sci-Fi 25..44,
/// Korva 45); nullopt outside 0..45.
std::optional<Mode> mode_of(int index);
/// Index of the first level of MODE.
int first_level(Mode mode);
/// Number of levels in MODE.
int level_count(Mode mode);
/// Level index behind menu button BUTTON of MODE (0-based; Korva has one button, 0).
int menu_level(Mode mode, int button);
/// The level number the player sees for INDEX.
int shown_number(int index);
/// The level after INDEX, across mode borders; nullopt after the last level or outside 0..45.
std::optional<int> next_level(int index);

/// How USE sorts INDEX: never Korva (the Korva level completes as Sci-Fi); nullopt means the use
/// does nothing for that index (no event, no ad unlock).
std::optional<Mode> classify(Use use, int index);
/// The number analytics events carry for INDEX sorted into MODE (Korva counts as Sci-Fi).
int analytics_number(Mode mode, int index);

enum class Skybox { Mat1, Mat2, Mat3 };
/// The skybox to put on when level INDEX starts; nullopt leaves the scene's own.
std::optional<Skybox> skybox_for(int index);
/// The material name of SKYBOX.
std::string_view skybox_material(Skybox skybox);

/// The level status key that opens MODE; nullopt for Classic, which is always open.
std::optional<std::string> mode_open_key(Mode mode);

} // namespace sky::progress
