#pragma once
#include <string>
#include <vector>

#include "platform/behaviour.hpp"
#include "platform/ui.hpp"

namespace game {

// The colour a medal is shown in.
sc::Color medalColour(int medal);

// Writes the player's medal totals over every level ("MEDALS  G 3  S 5  B 2") whenever its
// screen comes up.
class MedalTotalsDisplay : public sc::Behaviour {
public:
    sc::Ref<sc::Text> text;

protected:
    void onEnabled() override;
};

// Writes each open level's personal bests and medal beside its button on a level screen: the arena's,
// for the mode whose selection mark is showing, or the timed levels' hub, for its one mode.
// It reads the screen as the player sees it (marks and locks) and asks the saved settings
// only when that changes.
class LevelBestsDisplay : public sc::Behaviour {
public:
    // Element i is mode i + 1; child 0 is its selection mark.
    std::vector<sc::Ref<sc::Button>> modes;
    // A screen without mode buttons shows the bests of this mode (kTimedMode on the hub).
    int fixedMode = -1;
    // Element i is level i + 1; child 1 its lock overlay.
    std::vector<sc::Ref<sc::Button>> levelButton;
    // Element i is the bests line of level i + 1.
    std::vector<sc::Ref<sc::Text>> bestTexts;
    // Element i names the medal held on level i + 1 ("GOLD"), in its colour; optional.
    std::vector<sc::Ref<sc::Text>> medalTexts;

protected:
    void onEnabled() override;
    void onFrame() override;

private:
    std::string seenState() const;
    void refresh();
    std::string state_;
};

}  // namespace game
