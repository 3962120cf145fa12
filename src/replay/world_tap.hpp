#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace game {

// What runs need of the physics world, without knowing which one it is: its fingerprint as
// it is now, and the state it carries from one scene to the next (read as a level starts,
// set again before its replay builds it).
struct WorldTap {
    std::function<uint64_t()> hash;
    std::function<std::vector<uint64_t>()> state;
    std::function<void(const std::vector<uint64_t>&)> setState;
};

}  // namespace game
