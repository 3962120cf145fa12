#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/behaviour.hpp"

namespace game {

// A list of listeners set in the scene data, raised in the order they were added.
class EventList {
public:
    struct Listener {
        std::string description;  // what it does, for the scene map
        std::function<void()> call;
    };
    void add(std::string description, std::function<void()> call) {
        listeners_.push_back(Listener{std::move(description), std::move(call)});
    }
    void raise() const {
        auto calls = listeners_;  // a listener may change the list
        for (auto& l : calls) l.call();
    }
    const std::vector<Listener>& listeners() const { return listeners_; }

private:
    std::vector<Listener> listeners_;
};

// Makes the button on its object non-interactable for good once the saved integer under
// `prefVariable` reads exactly 1 (checked every frame).
class OnEnableDisableButton : public sc::Behaviour {
public:
    std::string prefVariable;

protected:
    void onFrame() override;
};

// Hides its own object once the saved integer under `prefVariable` reads exactly 1.
class OnEnableDisableDialogues : public sc::Behaviour {
public:
    std::string prefVariable;

protected:
    void onFrame() override;
};

// Counts the openings of its panel in "dialogueShowCounter" (one count shared by every
// such panel, kept across runs) and shows `dialogue` on every `counter`-th one.
class OnEnableDisableEventHandler : public sc::Behaviour {
public:
    int counter = 0;  // 0 never shows the dialogue; negative acts as its absolute value
    sc::Ref<sc::Object> dialogue;
    EventList onEnableEvent;
    EventList onDisableEvent;

    void RegisterDesignEvent(const std::string& eventString);
    int shownCount() const { return dialogueShowCounter; }

protected:
    void onEnabled() override;
    void onDisabled() override;

private:
    int dialogueShowCounter = 0;
};

// Raises its show list when its object becomes active and its hide list when it is
// deactivated.
class EnableDisabelEventHandler : public sc::Behaviour {
public:
    EventList onShow;
    EventList onHide;

    void ReportDesignEvent(const std::string& eventString);

protected:
    void onEnabled() override;
    void onDisabled() override;
};

}  // namespace game
