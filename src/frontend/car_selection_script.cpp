/*
 * Runs the car shop's screen around one shared index, vehicleIndex, which picks the body on show,
 * the price asked and the saved ownership key. Browsing hides the bodies, moves the index, then
 * refreshes the body, the bars and the lock state. Ownership is kept in the preferences: a
 * purchase or enough rewarded adverts writes it, and CheckLocks() turns it into what the player
 * sees. Next() and Back() leave through the same loading routine. The index outlives the screen,
 * so it is checked before it is used on Cars or prices.
 */
#include "frontend/car_selection_script.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/panel_switch.hpp"
#include "core/pref_keys.hpp"
#include "frontend/ad_calls.hpp"
#include "level/sounds.hpp"
#include "platform/engine.hpp"

namespace game {

namespace {

// A reference that yields no object is skipped, so the callers need not test their panels and
// arrows.
void setActive(const sc::Ref<sc::Object>& o, bool active) {
    if (sc::Object* obj = o.get()) obj->setActive(active);
}

std::string coins(int32_t value) { return std::to_string(value); }

}  // namespace

void CarSelectionScript::onCreated() { CheckLocks(); }

void CarSelectionScript::onEnabled() {
    // The screen's first-time writes are one step: a crash never keeps half of them.
    prefs().transaction([&] {
        // The saved choice counts from 1 while vehicleIndex counts from 0, so this is the car at
        // index 0, matching the reset below.
        prefs().setInt(keys::selectedVehicle, 1);
        setActive(leftArrow, false);
        setActive(rightArrow, true);
        // Hiding comes before showCurrent(), which would otherwise have its body switched off
        // again.
        Deactivateall();
        vehicleIndex = 0;
        showCurrent();
        DoSpecifications();
        // The first car is owned from the first opening, so there is always one that Next()
        // accepts.
        prefs().setInt(keys::car(0), 1);
    });
    // Runs after the write above, so it finds the first car owned and offers the next button.
    CheckLocks();
    // A rewarded advert watched while the shop is open counts for the car on the stand.
    rewardSubscription_ = ads::subscribeRewardedAdComplete(*this, [this] { UnlockCaronRewardedAdComplete(); });
}

// onEnabled() subscribes anew each time. Without this, the old listener would live on until the
// screen is destroyed, and one advert would be counted twice after a reopening.
void CarSelectionScript::onDisabled() { ads::unsubscribe(rewardSubscription_); }

void CarSelectionScript::onFrame() {
    // Read afresh each frame, so a change of the total made elsewhere shows without a notice.
    if (sc::Text* e = Earning.get()) e->text = coins(prefs().getInt(keys::totalEarning)) + "$";
}

void CarSelectionScript::CheckLocks() {
    setActive(lockedImage, false);
    // Any value but 0 counts as owned here; this class writes 1, which is the value Next() asks
    // for.
    if (prefs().getInt(keys::car(vehicleIndex)) != 0) {
        setActive(price, false);
        setActive(lockedImage, false);
        setActive(buyButton, false);
        if (sc::Button* n = nextbutton.get()) n->object().setActive(true);
    } else {
        setActive(buyButton, true);
        if (sc::Button* n = nextbutton.get()) n->object().setActive(false);
        setActive(lockedImage, true);
        setActive(price, true);
    }
}

void CarSelectionScript::Deactivateall() {
    for (auto& c : Cars)
        if (carspecifications* shown = c.get()) setActive(shown->carsbody, false);
}

// Repairs the shared index as well as testing it. With 5 cars, an index of 7 becomes 4, a warning
// is logged and the result is true. Only an empty roster gives false, with the index set to 0, so
// callers may use Cars[vehicleIndex] after true. The entry itself can still be an empty reference.
bool CarSelectionScript::currentIndexValid() {
    if (vehicleIndex >= 0 && vehicleIndex < static_cast<int>(Cars.size())) return true;
    int clamped = Cars.empty() ? 0 : std::clamp(vehicleIndex, 0, static_cast<int>(Cars.size()) - 1);
    log().warning("CarSelectionScript: car index " + std::to_string(vehicleIndex) + " is outside the roster; using " +
                  std::to_string(clamped));
    vehicleIndex = clamped;
    return !Cars.empty();
}

void CarSelectionScript::showCurrent() {
    if (!currentIndexValid()) return;
    if (carspecifications* shown = Cars[vehicleIndex].get()) setActive(shown->carsbody, true);
}

int CarSelectionScript::currentPrice() const {
    // prices is a separate list and may be shorter than Cars, so it needs its own bounds test; a
    // car without an entry gives 0.
    if (vehicleIndex < 0 || vehicleIndex >= static_cast<int>(prices.size())) return 0;
    return prices[vehicleIndex];
}

void CarSelectionScript::DoSpecifications() {
    if (!currentIndexValid()) return;
    carspecifications* shown = Cars[vehicleIndex].get();
    if (!shown) return;
    auto animate = [this](const sc::Ref<sc::Slider>& bar, float to) {
        if (sc::Slider* s = bar.get()) engine().tweens().slider(*s, to, 0.3f, true);
    };
    animate(carsAcceleration, shown->carAcceleration);
    animate(carsSpeed, shown->carSpeed);
    animate(carsHandling, shown->carHandling);
    animate(carsBrake, shown->carsbrake);
}

void CarSelectionScript::browseStart() {
    Deactivateall();
    // Switched off first so that the effect is enabled anew at each step, even if it is still on
    // from the last one.
    setActive(car_particles, false);
    setActive(car_particles, true);
    sounds::click(log());
}

void CarSelectionScript::LeftButtonFun() {
    browseStart();
    if (vehicleIndex > 0) --vehicleIndex;
    // Comes before the price, locks and arrows, because it may correct vehicleIndex and they must
    // use the corrected value.
    showCurrent();
    DoSpecifications();
    CheckLocks();
    if (sc::Text* c = Cash.get()) c->text = std::to_string(currentPrice()) + "$";
    setActive(rightArrow, true);
    setActive(leftArrow, vehicleIndex != 0);
}

void CarSelectionScript::RightButtonFun() {
    browseStart();
    // With 3 cars last is 2, so a step from 1 to 2 hides the right arrow. An empty roster gives
    // -1, and the index does not move.
    const int last = static_cast<int>(Cars.size()) - 1;
    if (vehicleIndex < last) ++vehicleIndex;
    showCurrent();
    DoSpecifications();
    CheckLocks();
    if (sc::Text* c = Cash.get()) c->text = std::to_string(currentPrice()) + " $ ";
    setActive(rightArrow, vehicleIndex != last);
    setActive(leftArrow, true);
}

void CarSelectionScript::BuyButton() {
    sounds::click(log());
    sc::Prefs& p = prefs();
    const std::string carKey = keys::car(vehicleIndex);
    const int32_t total = p.getInt(keys::totalEarning);
    const int cost = currentPrice();
    // Exactly the price is enough: 500 coins buy a car for 500 and leave 0.
    if (p.getInt(carKey) == 0 && total >= cost) {
        // Both sides are 32-bit; the difference is taken wide and held in range.
        const int64_t left = std::clamp<int64_t>(int64_t{total} - cost, std::numeric_limits<int32_t>::min(),
                                                 std::numeric_limits<int32_t>::max());
        // The clamp makes this narrowing lossless. As total is at least cost, left is never
        // negative, and only the upper bound could come into play.
        const auto newTotal = static_cast<int32_t>(left);
        // Coins and car are one event: a crash between them must not take the coins only.
        p.transaction([&] {
            p.setInt(keys::totalEarning, newTotal);
            p.setInt(carKey, 1);
        });
        if (sc::Text* e = Earning.get()) {
            e->text = coins(newTotal) + "$";
            engine().tweens().text(*e, " " + coins(newTotal) + " $ ", 0.4f, true, sc::Scramble::Custom, "00");
        }
        setActive(buyButton, false);
        if (sc::Button* n = nextbutton.get()) n->object().setActive(true);
    } else {
        setActive(insufficientCashPanel, true);
    }
}

void CarSelectionScript::Yes() {
    BuyButton();
    sounds::click(log());
    setActive(unlockPanel, false);
    // BuyButton() changes only the buy and next buttons on a purchase; this also clears the lock
    // image and the price.
    CheckLocks();
}

void CarSelectionScript::NO() {
    sounds::click(log());
    setActive(unlockPanel, false);
    CheckLocks();
}

void CarSelectionScript::OK() { setActive(insufficientCashPanel, false); }

void CarSelectionScript::Next() {
    sounds::click(log());
    if (prefs().getInt(keys::car(vehicleIndex)) == 1) {
        // Saved counting from 1: index 2 is stored as 3. A car not owned gets the click sound and
        // nothing else.
        prefs().setInt(keys::selectedVehicle, vehicleIndex + 1);
        Deactivateall();
        setActive(loadingPanel, true);
        startRoutine(WaitForLoading(levelSelection.get()));
    }
}

void CarSelectionScript::Back() {
    ads::showInterstitial();
    sounds::click(log());
    setActive(loadingPanel, true);
    startRoutine(WaitForLoading(mainMenu.get()));
}

void CarSelectionScript::DoLoadingAnimation(sc::Object* panel) { startRoutine(WaitForLoading(panel)); }

// Not a coroutine itself: it fills in the settings and hands back the routine of runPanelSwitch(),
// which does nothing for the screen until a caller passes it to startRoutine().
sc::Routine CarSelectionScript::WaitForLoading(sc::Object* target) {
    PanelSwitch s;
    s.target = target;
    s.screen = &object();
    s.loading = loadingPanel;
    s.bar = loadingBar;
    s.timeToLoad = timeToLoad;
    s.resetBarFirst = true;
    s.soundBeforeBar = true;
    // The callback holds this, so it may be called only while the screen's script exists.
    s.playLoadingSound = [this] { sounds::loading(log()); };
    return runPanelSwitch(engine(), std::move(s));
}

void CarSelectionScript::OpenURL(const std::string& url) {
    if (!engine().device().openUrl(url)) log().warning("Refused to open '" + url + "': not an http or https address");
}

void CarSelectionScript::ShowRewardedAd() {}
void CarSelectionScript::ShowAdsDialogueButton() {}

// The advert counts for the car on show when the reward arrives, which may not be the one shown
// when the advert began.
void CarSelectionScript::UnlockCaronRewardedAdComplete() {
    sc::Prefs& p = prefs();
    const std::string countKey = keys::carAdsShown(vehicleIndex);
    const int32_t watched = p.getInt(countKey);
    // Stops at the largest value, since adding 1 to it would overflow a signed integer.
    const int32_t now = watched == std::numeric_limits<int32_t>::max() ? watched : watched + 1;
    p.setInt(countKey, now);
    // With kAdsToOwn at 3, a stored count of 2 becomes 3 and the car is owned; further adverts
    // just write the same 1 again.
    if (now >= kAdsToOwn) p.setInt(keys::car(vehicleIndex), 1);
    CheckLocks();
}

}  // namespace game
