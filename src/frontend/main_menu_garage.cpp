// The garage: one car model stands at the garage's spot, the arrows step through the cars (no
// wrap-around), four bars ease to the shown car's stats, and a car that is not owned can be
// bought with coins or tried by a rewarded ad until the garage's buttons are next recomputed.
// The shown car is saved under "SelectedVehicle" at every change, owned or not.

#include "ads/ads_manager.h"
#include "analytics/events.h"
#include "frontend/car_stats.h"
#include "frontend/garage_camera.h"
#include "frontend/main_menu_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "progress/progress.h"

#include <glm/common.hpp>

namespace sky::frontend {

namespace {
ads::AdsManager* ad_service() {
    return ads::AdsManager::Instance.get();
}

/// Car model `i` of the garage; an index the list does not have is a missing reference.
GameObject& car_at(const std::vector<Ref<GameObject>>& cars, int i) {
    if (i < 0 || i >= static_cast<int>(cars.size()))
        throw MissingReference("missing reference: vehiclesModel has no entry " +
                               std::to_string(i));
    return *cars[static_cast<size_t>(i)];
}

/// The orbit's flag; a menu without the orbit has nothing to switch.
void set_orbit(bool on) {
    if (GarageCamera* orbit = GarageCamera::instance.get()) orbit->isGarage = on;
}
} // namespace

CarStats& MainMenuManager::stats_of(const GameObject& car) const {
    CarStats* c = car.get_component<CarStats>();
    if (!c)
        throw MissingReference("missing reference: car model '" + car.name() +
                               "' has no CarStats component");
    return *c;
}

void MainMenuManager::set_targets(const CarStats& c) {
    S_CV = c.topSpeed / CarStats::top_speed_scale;
    H_CV = c.handling / CarStats::handling_scale;
    A_CV = c.accleration / CarStats::acceleration_scale;
    B_CV = c.nitro / CarStats::nitro_scale;
}

void MainMenuManager::set_previous(const CarStats& c) {
    S_PV = c.topSpeed / CarStats::top_speed_scale;
    H_PV = c.handling / CarStats::handling_scale;
    A_PV = c.accleration / CarStats::acceleration_scale;
    B_PV = c.nitro / CarStats::nitro_scale;
}

void MainMenuManager::write_stat_labels(const CarStats& c) const {
    topSpeedText->text = plain_number(c.topSpeed);
    handlingText->text = plain_number(c.handling);
    acclerationText->text = plain_number(c.accleration);
    brakeText->text = plain_number(c.nitro);
}

void MainMenuManager::price_display() const {
    const int car = progress::selected_vehicle(static_cast<int>(vehiclesModel.size()));
    const bool owned = progress::is_car_owned(car);
    carPrice->set_enabled(!owned);
    coinsBG->set_active(!owned);
    if (!owned) carPrice->text = std::to_string(carPriceValue);
}

void MainMenuManager::drive_stat_bars() {
    if (timeElapsed < lerpDuration) {
        const float t = timeElapsed / lerpDuration;
        s_Val = glm::mix(S_PV, S_CV, t);
        h_Val = glm::mix(H_PV, H_CV, t);
        a_Val = glm::mix(A_PV, A_CV, t);
        b_Val = glm::mix(B_PV, B_CV, t);
        timeElapsed += static_cast<float>(engine().clock().delta);
    } else {
        s_Val = S_CV;
        h_Val = H_CV;
        a_Val = A_CV;
        b_Val = B_CV;
    }
    topSpeed->set_value(s_Val * CarStats::top_speed_scale);
    handling->set_value(h_Val * CarStats::handling_scale);
    accleration->set_value(a_Val * CarStats::acceleration_scale);
    brake->set_value(b_Val * CarStats::nitro_scale);
}

void MainMenuManager::CheckVehicleStatus() {
    const int car = progress::selected_vehicle(static_cast<int>(vehiclesModel.size()));
    const bool owned = progress::is_car_owned(car);
    PlayBtnVehicleSelection->set_active(owned);
    BuyBtn->set_active(!owned);
    tryNowBtn->set_active(!owned);
}

void MainMenuManager::_PlayBtn() {
    start_sequence(std::string_view("HideLoadingAdPanel"));
    click();
    CheckVehicleStatus();
    mainPanel->set_active(false);
    garagePanel->set_active(true);
    log_event(analytics::events::garage_panel);

    const CarStats& c = stats_of(*selectedVehicle);
    topSpeed->set_value(c.topSpeed);
    handling->set_value(c.handling);
    accleration->set_value(c.accleration);
    brake->set_value(c.nitro);
    carPriceValue = c.carPrice;
    write_stat_labels(c);
    price_display();
}

void MainMenuManager::step_car(int direction) {
    click();
    const int last = static_cast<int>(vehiclesModel.size()) - 1;
    GameObject& shown = car_at(vehiclesModel, currentVehicleIndex);
    set_previous(stats_of(shown));
    (direction > 0 ? previousButton : nextButton)->set_active(true);
    shown.set_active(false);
    // The arrows stop at both ends: at the last (or first) car the same car is shown again.
    if (direction > 0 && currentVehicleIndex < last) {
        ++currentVehicleIndex;
        nextButton->set_active(currentVehicleIndex != last);
    } else if (direction < 0 && currentVehicleIndex > 0) {
        --currentVehicleIndex;
        previousButton->set_active(currentVehicleIndex != 0);
    }
    GameObject& car = car_at(vehiclesModel, currentVehicleIndex);
    car.set_active(true);
    car.transform().set_position(vehiclePosition->transform().position());
    selectedVehicle = &car;
    progress::set_selected_vehicle(currentVehicleIndex);
    CheckVehicleStatus();

    const CarStats& c = stats_of(car);
    set_targets(c);
    carPriceValue = c.carPrice;
    timeElapsed = 0; // the bars ease from the old car's stats to the new car's
    write_stat_labels(c);
    price_display();
}

void MainMenuManager::_NextBtnGaragePanel() {
    step_car(+1);
}

void MainMenuManager::_PreviousBtnGaragePanel() {
    step_car(-1);
}

void MainMenuManager::BuyCar() {
    click();
    const float balance = progress::coin_balance();
    const float price = static_cast<float>(stats_of(*selectedVehicle).carPrice);
    if (balance < price) {
        set_orbit(false);
        backBtnVehicleSelection->set_active(false);
        nextButton->set_active(false);
        previousButton->set_active(false);
        NotEnoughCoinsPanel->set_active(true);
        return;
    }
    progress::own_car(progress::selected_vehicle(static_cast<int>(vehiclesModel.size())));
    progress::change_coin_balance(-price);
    BuyBtn->set_active(false);
    tryNowBtn->set_active(false);
    PlayBtnVehicleSelection->set_active(true);
    show_balance();
    carPrice->set_enabled(false);
    coinsBG->set_active(false);
}

void MainMenuManager::_OkBtnNotEnoughCoinsPanel() {
    click();
    backBtnVehicleSelection->set_active(true);
    set_orbit(true);
    // Both arrows come back whatever car is shown; an arrow at an end shows the same car again.
    nextButton->set_active(true);
    previousButton->set_active(true);
    NotEnoughCoinsPanel->set_active(false);
}

void MainMenuManager::TryNowButton() {
    ads::AdsManager* ads = ad_service();
    if (!ads) return;
    ads->rewardId = 1;
    ads->request_rewarded(*this);
}

void MainMenuManager::UnlockCarOneTime() {
    // Nothing is saved: "SelectedVehicle" already holds the car, so the next level is played
    // with it, and the next recompute of the buttons offers it for sale again.
    tryNowBtn->set_active(false);
    BuyBtn->set_active(false);
    PlayBtnVehicleSelection->set_active(true);
}

} // namespace sky::frontend
