#include "arena/race_countdown.hpp"

#include "level/start_countdown.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"

namespace game {

void RaceCountdown::onEnabled() { startRoutine(run()); }

sc::Routine RaceCountdown::run() {
    // The opponent is held for 5 s of game time; the lights count down its last three.
    sc::RoutineHandle lights = startRoutine(countToGo(log(), get<sc::Text>(), 2));
    co_await lights;
    co_await sc::WaitSeconds{1};
    object().setActive(false);
}

}  // namespace game
