#pragma once
// A menu scene for the front end's tests, as scene data: every panel, label, bar and button of
// the menu controller, the three level lists with their entries (a button and nine children
// each, in their authored looks), three cars on a stand, the menu camera with its orbit, and the
// menu's two sounds, wired to one MainMenuManager as the menu scene is.
//
// Paths the tests use: "Menu" (the controller), "UI/<Name>" for every panel, button, label and
// bar (the names are listed where "UI" is built below), "UI/ClassicLevels/Entries/Level<k>" (k =
// 0..14, level k), "UI/ChallengingLevels/Entries/Level<k>" (level 15 + k),
// "UI/SiFiLevels/Entries/Level<k>" (level 25 + k), each with children "C0".."C8";
// "Garage/Cars/Car<i>", "Garage/Stand", "Garage/Camera"; "Sound/Music", "Sound/Click".
//
// Authored looks: the first entry of each list is playable (interactable, children 0 and 6
// shown); every other entry is locked (not interactable, children 1, 4 and 8 shown). Children 3
// and 7 are shown in both and must never change.

#include "builder/scene_builder.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace sky::test {

struct MenuCar {
    float topSpeed, handling, accleration, nitro;
    int carPrice;
};

/// The fixture's cars: car 0 is the free starter, cars 1 and 2 cost coins.
inline const std::vector<MenuCar>& menu_cars() {
    static const std::vector<MenuCar> cars = {
        {150, 20, 50, 15, 0},
        {240, 30, 80, 24, 1000},
        {300, 40, 100, 30, 5000},
    };
    return cars;
}

/// Seconds the fixture's stat bars take to ease.
inline constexpr float menu_lerp_duration = 0.5f;

/// Where the entries of each list stand inside their parent, and where the parents stand.
inline float entry_x(int k) {
    return 100.f * static_cast<float>(k);
}

inline nlohmann::json menu_scene() {
    using namespace sky::content;
    auto panel = [](const std::string& name, bool active = false) {
        return ObjectBuilder(name).active(active);
    };
    auto label = [](const std::string& name) {
        return ObjectBuilder(name).component("Text", {{"text", "-"}});
    };
    auto button = [](const std::string& name, const std::string& op, Json arg = nullptr,
                     bool active = true) {
        Json b = arg.is_null() ? binding("Menu", "MainMenuManager", op)
                               : binding("Menu", "MainMenuManager", op, std::move(arg));
        return ObjectBuilder(name).active(active).component("Button", {{"onClick", {b}}});
    };
    auto bar = [](const std::string& name, float max) {
        return ObjectBuilder(name).component("Slider", {{"minValue", 0}, {"maxValue", max}});
    };

    // A level list: a panel with the parent of its entries.
    auto list = [&](const std::string& name, int count, int first_level, float parent_y) {
        ObjectBuilder entries = ObjectBuilder("Entries").position(-500, parent_y, 0);
        for (int k = 0; k < count; ++k) {
            const bool playable = k == 0;
            ObjectBuilder entry =
                ObjectBuilder("Level" + std::to_string(k))
                    .position(entry_x(k), 0, 0)
                    .component(
                        "Button",
                        {{"interactable", playable},
                         {"onClick",
                          {binding("Menu", "MainMenuManager", "_Mode01Levels", first_level + k)}}});
            for (int c = 0; c < 9; ++c) {
                const bool locked_part = c == 1 || c == 4 || c == 8;
                const bool playable_part = c == 0 || c == 6;
                const bool shown = c == 3 || c == 7 || (playable ? playable_part : locked_part);
                entry.child(ObjectBuilder("C" + std::to_string(c)).active(shown));
            }
            entries.child(entry);
        }
        return panel(name).child(entries);
    };

    ObjectBuilder ui("UI");
    ui.child(panel("MainPanel", true))
        .child(panel("GaragePanel"))
        .child(panel("SettingsPanel"))
        .child(panel("ModeSelection"))
        .child(list("ClassicLevels", 15, 0, 10))
        .child(list("ChallengingLevels", 10, 15, 20))
        .child(list("SiFiLevels", 20, 25, 30))
        .child(panel("LoadingPanel", true))
        .child(panel("ExitPanel"))
        .child(panel("NotEnoughCoinsPanel"))
        .child(panel("AdLoadingPanel").component("Image", {{"color", {0.1, 0.2, 0.3, 0.5}}}))
        .child(ObjectBuilder("Marker").position(3, 4, 0))
        .child(button("PlayBtn", "PlayBtnfun", nullptr, false))
        .child(button("BuyBtn", "BuyCar"))
        .child(button("PlayBtnVehicleSelection", "_ModeSelectionBtn"))
        .child(button("TryNowBtn", "TryNowButton"))
        .child(button("BackBtnVehicleSelection", "_BackBtn", 0))
        .child(button("NextButton", "_NextBtnGaragePanel"))
        .child(button("PreviousButton", "_PreviousBtnGaragePanel"))
        .child(panel("CoinsBG", true))
        .child(panel("CoinsCounter", true))
        .child(label("Coins"))
        .child(label("CoinsTotal"))
        .child(label("CoinsModes"))
        .child(label("CarPrice"))
        .child(label("TopSpeedText"))
        .child(label("HandlingText"))
        .child(label("AcclerationText"))
        .child(label("BrakeText"))
        .child(bar("TopSpeed", 300))
        .child(bar("Handling", 40))
        .child(bar("Accleration", 100))
        .child(bar("Brake", 30))
        .child(ObjectBuilder("SoundSlider")
                   .component("Slider", {{"minValue", 0}, {"maxValue", 1}, {"value", 1}}))
        .child(panel("LockedModeBtn", true))
        .child(panel("LockedBtnSciFi", true))
        .child(panel("LockedBtnKorva", true))
        .child(panel("Message1"))
        .child(panel("Message2"))
        .child(ObjectBuilder("Page").position(0, 7, 2))
        .child(ObjectBuilder("PageButtons")
                   .component("ScrollLevelsNextButton", {{"nextScroll", ref("UI/Page")}}));

    ObjectBuilder cars("Cars");
    std::vector<Path> car_paths;
    for (size_t i = 0; i < menu_cars().size(); ++i) {
        const MenuCar& c = menu_cars()[i];
        const std::string name = "Car" + std::to_string(i);
        cars.child(ObjectBuilder(name).inactive().position(50, 0, 0).component(
            "CarStats", {{"vehicleName", name},
                         {"vechicleClass", "Street"},
                         {"topSpeed", c.topSpeed},
                         {"handling", c.handling},
                         {"accleration", c.accleration},
                         {"nitro", c.nitro},
                         {"carPrice", c.carPrice}}));
        car_paths.push_back(Path("Garage/Cars") / name);
    }
    ObjectBuilder garage("Garage");
    garage.child(cars)
        .child(ObjectBuilder("Stand").position(0, 0, 10))
        .child(ObjectBuilder("Camera").position(0, 0, 0).component(
            "GarageCamera", {{"target", ref("Garage/Stand")},
                             {"degreesPerPixel", 0.5},
                             {"minPitch", -10},
                             {"maxPitch", 40},
                             {"onlyWhileShown", ref("UI/GaragePanel")}}));

    ObjectBuilder sound("Sound");
    sound
        .child(ObjectBuilder("Music").component(
            "AudioSource", {{"clip", "MenuMusic"}, {"loop", true}, {"volume", 1}}))
        .child(ObjectBuilder("Click").component("AudioSource", {{"clip", "Click"}}));

    const Path u = "UI";
    Json fields = {
        {"mainPanel", ref(u / "MainPanel")},
        {"garagePanel", ref(u / "GaragePanel")},
        {"settingsPanel", ref(u / "SettingsPanel")},
        {"modeSelection", ref(u / "ModeSelection")},
        {"nextButton", ref(u / "NextButton")},
        {"previousButton", ref(u / "PreviousButton")},
        {"classicModeLevels", ref(u / "ClassicLevels")},
        {"challengingModeLevels", ref(u / "ChallengingLevels")},
        {"siFiModeLevels", ref(u / "SiFiLevels")},
        {"loadingPanel", ref(u / "LoadingPanel")},
        {"exitPanel", ref(u / "ExitPanel")},
        {"NotEnoughCoinsPanel", ref(u / "NotEnoughCoinsPanel")},
        {"backBtnVehicleSelection", ref(u / "BackBtnVehicleSelection")},
        {"adLoadingPanel", ref(u / "AdLoadingPanel")},
        {"selectedImage", ref(u / "Marker")},
        {"vehiclesModel", refs(car_paths)},
        {"vehiclePosition", ref("Garage/Stand")},
        {"topSpeed", ref(u / "TopSpeed")},
        {"handling", ref(u / "Handling")},
        {"accleration", ref(u / "Accleration")},
        {"brake", ref(u / "Brake")},
        {"topSpeedText", ref(u / "TopSpeedText")},
        {"handlingText", ref(u / "HandlingText")},
        {"acclerationText", ref(u / "AcclerationText")},
        {"brakeText", ref(u / "BrakeText")},
        {"carPrice", ref(u / "CarPrice")},
        {"levelsParent", ref(u / "ClassicLevels" / "Entries")},
        {"ChallengingModelevelslevelsParent", ref(u / "ChallengingLevels" / "Entries")},
        {"sifiModeLevelsParent", ref(u / "SiFiLevels" / "Entries")},
        {"PlayBtn", ref(u / "PlayBtn")},
        {"BuyBtn", ref(u / "BuyBtn")},
        {"PlayBtnVehicleSelection", ref(u / "PlayBtnVehicleSelection")},
        {"tryNowBtn", ref(u / "TryNowBtn")},
        {"coinsCollected", ref(u / "Coins")},
        {"coinsBG", ref(u / "CoinsBG")},
        {"coinsCollectedTotal", ref(u / "CoinsTotal")},
        {"coinsCollectedModesPanel", ref(u / "CoinsModes")},
        {"coinsCounter", ref(u / "CoinsCounter")},
        {"lerpDuration", menu_lerp_duration},
        {"mainMenuSound", ref("Sound/Music")},
        {"buttonClick", ref("Sound/Click")},
        {"sound_slider", ref(u / "SoundSlider")},
        {"LockedModeBtn", ref(u / "LockedModeBtn")},
        {"LockedBtnSciFi", ref(u / "LockedBtnSciFi")},
        {"lockedBtnKorvaMode", ref(u / "LockedBtnKorva")},
    };

    SceneBuilder scene("MainMenu");
    scene.object(ObjectBuilder("Menu").component("MainMenuManager", fields))
        .object(ui)
        .object(garage)
        .object(sound);
    return scene.json();
}

} // namespace sky::test
