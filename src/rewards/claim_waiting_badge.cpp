/*
 * Polls the daily reward screen's claimWaiting once a second and switches the badge object to
 * match; without both references it logs a warning and starts no polling.
 */
#include "rewards/claim_waiting_badge.hpp"

#include "platform/log.hpp"

namespace game {

void ClaimWaitingBadge::onEnabled() {
    if (!badge || !screen) {
        log().warning("ClaimWaitingBadge: no badge or daily reward screen in the scene data");
        return;
    }
    (void)startRoutine(Watch());
}

sc::Routine ClaimWaitingBadge::Watch() {
    for (;;) {
        look();
        co_await sc::WaitSeconds{1};
    }
}

void ClaimWaitingBadge::look() {
    sc::Object* mark = badge.get();
    const DailyRewardds* rules = screen.get();
    if (mark && rules) mark->setActive(rules->claimWaiting());
}

}  // namespace game
