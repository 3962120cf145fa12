#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/behaviour.hpp"
#include "platform/object.hpp"
#include "platform/ui.hpp"

namespace game {

class StuntMeter;

// What a time-attack driver reads while driving, beside the level's own HUD: the run's
// time, the stars taken of the level's total and the speed (each optional: the timed
// levels have a clock of their own), and at each checkpoint the split: the run's time
// there and its difference to the personal best's time at that checkpoint, green ahead
// and red behind; at the finish the difference to the best and to the next medal. It only
// observes the player's car and its stunt meter.
class TimeAttackHud : public sc::Behaviour {
public:
    sc::Ref<sc::Text> timeText;   // "0:12.34"
    sc::Ref<sc::Text> starsText;  // "STARS 2/5"
    sc::Ref<sc::Text> speedText;  // "87 KM/H"
    sc::Ref<sc::Text> splitText;  // shown for kSplitSeconds after each checkpoint and at the finish
    // The player's car of the run (its StuntMeter gives the times).
    std::function<sc::Object*()> playerCar;
    // The level the bests count (mode, level), asked once the level has started.
    std::function<std::pair<int, int>()> level;
    // The stars the level holds, asked once it has started.
    std::function<int()> starTotal;

    static constexpr float kSplitSeconds = 3;  // real seconds a split stays up
    static constexpr sc::Color kAhead{0.3f, 0.95f, 0.4f, 1};
    static constexpr sc::Color kBehind{1, 0.35f, 0.3f, 1};

    // "CP 2  0:12.34  -0.42" against the best's split, "CP 2  0:12.34" without one.
    static std::string splitLine(int index, int cs, std::optional<int> bestCs);

protected:
    void onStart() override;
    void onFrame() override;

private:
    StuntMeter* meter();
    void showSplit(std::string text, std::optional<int> delta);

    std::vector<int> bestSplits_;
    int bestCs_ = 0;
    std::pair<int, int> level_{-1, 0};
    int total_ = -1;
    size_t shownSplits_ = 0;
    bool finishShown_ = false;
    float splitFor_ = 0;
};

}  // namespace game
