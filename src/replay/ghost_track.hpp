#pragma once
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/math.hpp"

namespace game {

// Where the car of a recorded run was at one physics tick, counted from the level scene's
// first physics tick (the start lights included, so a ghost and the player leave together).
struct GhostPose {
    uint32_t tick = 0;
    sc::Vec3 position;
    sc::Quat rotation;
};

// A recorded run's path as a ghost car drives it: poses sampled every few ticks, in
// increasing tick order.
struct GhostTrack {
    std::vector<GhostPose> poses;

    uint32_t lastTick() const { return poses.empty() ? 0 : poses.back().tick; }

    // The pose at `tick` (fractions blend between ticks), interpolated between the samples
    // around it; the first pose before the start, the last one after the end.
    std::optional<GhostPose> at(double tick) const {
        if (poses.empty()) return std::nullopt;
        if (tick <= poses.front().tick) return poses.front();
        if (tick >= poses.back().tick) return poses.back();
        auto after = std::upper_bound(poses.begin(), poses.end(), tick,
                                      [](double t, const GhostPose& p) { return t < p.tick; });
        const GhostPose& b = *after;
        const GhostPose& a = *(after - 1);
        const float share = static_cast<float>((tick - a.tick) / static_cast<double>(b.tick - a.tick));
        return GhostPose{static_cast<uint32_t>(tick), sc::lerp(a.position, b.position, share),
                         sc::slerp(a.rotation, b.rotation, share)};
    }
};

// Which level a run belongs to: an arena level (mode 1..5, level 1..15) or a timed one
// (level 1..20). `level` is the layout driven, as the bests count it; a level number that
// plays another level's layout (mode 4's 13..15) is kept in `number`, so that its runs are
// kept apart from the runs of the layout's own level.
struct RunKey {
    bool timed = false;
    int mode = 0;   // 0 for timed levels
    int level = 0;
    int number = 0;  // the level number chosen when it is not `level`, else 0

    constexpr bool operator==(const RunKey&) const = default;
    // The key of the layout's own level (number 0).
    constexpr RunKey layout() const { return {timed, mode, level, 0}; }
};

// The key of an arena run: level number `chosen` played with level `played`'s layout (only
// mode 4's levels 13..15 play another's).
constexpr RunKey arenaRunKey(int mode, int chosen, int played) {
    const bool swapped = mode == 4 && chosen >= 13 && chosen <= 15 && chosen != played;
    return {false, mode, played, swapped ? chosen : 0};
}

// Hands the level scenes the ghost to race: the best recorded run of a level. Provided on
// the engine (`engine.service<GhostSource>()`) by the run store; absent in tests that do
// not need ghosts.
class GhostSource {
public:
    virtual ~GhostSource() = default;
    // The path to race on that level: a run imported for it, else the player's best; null
    // when there is neither (or the file was unreadable).
    virtual const GhostTrack* bestTrack(const RunKey& key) = 0;
    // Whose run bestTrack gives, when it is an imported one (its file's name); else empty.
    virtual std::string ghostName(const RunKey&) { return {}; }
    // The file of the player's own best run of that level (to watch), none when none is kept.
    virtual std::optional<std::filesystem::path> bestFile(const RunKey&) { return std::nullopt; }
};

}  // namespace game
