/*
 * Reads the stunt meter on the player's car once a frame and turns its numbers into text. The
 * level, its best splits and the star total are fetched once in onStart, so the differences shown
 * stay tied to the bests as they stood then. Checkpoints and the finish share one line through
 * showSplit, where a newer message replaces the older and restarts its timer. Times are compared
 * as whole hundredths of a second.
 */
#include "stunts/time_attack_hud.hpp"

#include <cmath>

#include "platform/engine.hpp"
#include "platform/vehicle.hpp"
#include "stunts/medal_book.hpp"
#include "stunts/personal_bests.hpp"
#include "stunts/stunt_meter.hpp"

namespace game {

namespace {

int hundredths(float seconds) { return static_cast<int>(std::lround(static_cast<double>(seconds) * 100)); }

void setShown(sc::Text* text, bool shown) {
    if (text && text->object().activeSelf() != shown) text->object().setActive(shown);
}

}  // namespace

std::string TimeAttackHud::splitLine(int index, int cs, std::optional<int> bestCs) {
    std::string s = "CP " + std::to_string(index) + "  " + formatRunTime(cs);
    // Negative means ahead of the best: 1234 against 1276 is -42 hundredths.
    if (bestCs) s += "  " + signedSeconds(cs - *bestCs);
    return s;
}

StuntMeter* TimeAttackHud::meter() {
    sc::Object* car = playerCar ? playerCar() : nullptr;
    return car ? car->get<StuntMeter>() : nullptr;
}

void TimeAttackHud::onStart() {
    setShown(splitText.get(), false);
    if (level) level_ = level();
    // Without a level the pair keeps its -1, so there are no best splits and bestCs_ stays 0,
    // which onFrame takes as no best.
    if (level_.first >= 0) {
        bestSplits_ = parseSplits(prefs().getString(medal_keys::splits(level_.first, level_.second)).value_or(""));
        bestCs_ = readBests(prefs(), level_.first, level_.second).centiseconds;
    }
    if (starTotal) total_ = starTotal();
}

void TimeAttackHud::showSplit(std::string text, std::optional<int> delta) {
    sc::Text* t = splitText.get();
    if (!t) return;
    t->text = std::move(text);
    // A tie counts as ahead; with nothing to compare, the line is white.
    t->color = !delta ? sc::Color::white() : *delta <= 0 ? kAhead : kBehind;
    splitFor_ = kSplitSeconds;
    setShown(t, true);
}

void TimeAttackHud::onFrame() {
    StuntMeter* m = meter();
    if (!m) return;
    const std::optional<float> finish = m->finishSeconds();
    // Once there is a finish time it replaces the running one, so the clock stands still.
    const int now = hundredths(finish.value_or(m->runSeconds()));
    if (sc::Text* t = timeText.get()) t->text = formatRunTime(now);
    if (sc::Text* t = starsText.get()) {
        t->text = "STARS " + std::to_string(m->count(StuntKind::Star));
        if (total_ >= 0) t->text += "/" + std::to_string(total_);
    }
    if (sc::Text* t = speedText.get()) {
        const auto* car = m->get<sc::CarController>();
        const float kmh = car ? std::fabs(car->speed()) * 3.6f : 0;
        t->text = std::to_string(static_cast<int>(std::lround(kmh))) + " KM/H";
    }

    const std::vector<int>& splits = m->splits();
    // Catches up when several checkpoints arrive in one frame; the last one stays visible. Index 0
    // reads "CP 1".
    while (shownSplits_ < splits.size()) {
        const size_t i = shownSplits_++;
        const std::optional<int> best = i < bestSplits_.size() ? std::optional<int>(bestSplits_[i]) : std::nullopt;
        showSplit(splitLine(static_cast<int>(i) + 1, splits[i], best), best ? std::optional<int>(splits[i] - *best) : std::nullopt);
    }
    if (finish && !finishShown_) {
        finishShown_ = true;
        std::string line = "FINISH " + formatRunTime(now);
        std::optional<int> delta;
        if (bestCs_ > 0) {
            delta = now - bestCs_;
            line += "  " + signedSeconds(*delta) + " BEST";
        }
        if (const MedalBook* book = engine().service<MedalBook>(); book && level_.first >= 0) {
            if (const std::optional<int> author = book->authors.of(level_.first, level_.second)) {
                const Medal next = MedalRules::next(book->rules.medalFor(now, *author));
                if (next != Medal::None)
                    line += "  " + signedSeconds(now - book->rules.limit(next, *author)).substr(1) + " TO " + medalName(next);
                else
                    line += "  GOLD";
            }
        }
        showSplit(line, delta);
    }
    if (splitFor_ > 0) {
        // Unscaled time keeps slow motion from stretching the display.
        splitFor_ -= time().unscaledDeltaTime();
        if (splitFor_ <= 0) setShown(splitText.get(), false);
    }
}

}  // namespace game
