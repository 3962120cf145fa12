/*
 * Checks how the composed settings keys are spelled and that no two of the keys tried here are
 * equal. Spellings are compared with literal text, because a value is found again only under the
 * exact key it was saved with.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/pref_keys.hpp"

namespace {

TEST(PrefsKeys, ComposedKeysAppendPlainDecimal) {
    const std::pair<std::string, const char*> cases[] = {
        {game::keys::unlockedLevel(1), "UnlockedLevel1"}, {game::keys::unlockedLevel(5), "UnlockedLevel5"},
        {game::keys::levelNo(2), "levelno2"},             {game::keys::car(0), "car0"},
        {game::keys::car(12), "car12"},                   {game::keys::carAdsShown(3), "car3adsShown"},
        {game::keys::carAdsShown(10), "car10adsShown"},
    };
    for (const auto& [key, expected] : cases) EXPECT_EQ(key, expected);
}

TEST(PrefsKeys, NoTwoKeysOfTheGameCoincide) {
    std::set<std::string> all;
    size_t count = 0;
    // The counter goes up on every call while the set drops repeats, so one collision leaves
    // all.size() one below count.
    auto add = [&](std::string key) {
        ++count;
        all.insert(std::move(key));
    };
    for (std::string_view key : game::keys::fixedKeys) add(std::string(key));
    for (int mode = 1; mode <= 5; ++mode) {
        add(game::keys::unlockedLevel(mode));
        add(game::keys::levelNo(mode));
    }
    for (int car = 0; car < 30; ++car) {
        add(game::keys::car(car));
        add(game::keys::carAdsShown(car));
    }
    EXPECT_EQ(all.size(), count);
    EXPECT_EQ(all.count("UnlockedLevel"), 1u) << "the timed levels' counter is a key of its own";
}

}  // namespace
