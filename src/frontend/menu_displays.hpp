#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/behaviour.hpp"
#include "platform/ui.hpp"

namespace game {

// Shows `onMark` while the saved switch under `prefKey` reads 0 (the switch's "on" state,
// as "sound" and "vibration" are laid out) and `offMark` otherwise. A switch saved the
// other way round gives `isOn`, which then decides instead.
class SwitchMark : public sc::Behaviour {
public:
    std::string prefKey;
    std::function<bool(sc::Prefs&)> isOn;
    sc::Ref<sc::Object> onMark;
    sc::Ref<sc::Object> offMark;

protected:
    void onEnabled() override { refresh(); }
    void onFrame() override { refresh(); }

private:
    void refresh();
};

// Writes the name of the car on the stand (the shop's current car index).
class CarNameLabel : public sc::Behaviour {
public:
    std::vector<std::string> names;
    sc::Ref<sc::Text> label;

protected:
    void onFrame() override;
};

// Writes how many of the rewarded adverts that own the car on the stand were watched.
class CarAdsProgressLabel : public sc::Behaviour {
public:
    sc::Ref<sc::Text> label;
    std::string prefix = "WATCH VIDEO";

protected:
    void onEnabled() override { refresh(); }
    void onFrame() override { refresh(); }

private:
    void refresh();
};

// On the main menu: whenever it opens, the stand shows the car "SelectedVehicle" names
// (1-based; a value outside the roster shows the nearest car), as the car screen would.
class StandShowsSelectedCar : public sc::Behaviour {
public:
    std::vector<sc::Ref<sc::Object>> bodies;  // the stand's car of each roster index

protected:
    void onEnabled() override;
};

// Turns its object slowly about the vertical axis (the car stand of the menu).
class StandTurner : public sc::Behaviour {
public:
    float degreesPerSecond = 12;

protected:
    void onFrame() override;
};

}  // namespace game
