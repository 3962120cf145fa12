#pragma once
#include "engine/automation_commands.hpp"

namespace sc {

class AdSim;

// The automation commands that steer and read the simulated network: ads.policy,
// ads.state, ads.close and ads.reward (docs/automation.md, "Advertising"). `sim` must
// outlive `commands`.
void registerAdsCommands(AutomationCommands& commands, AdSim& sim);

// The network's state as ads.state reports it; requests from sequence number `sinceSeq`
// on (1 is the first request).
Json adsStateJson(const AdSim& sim, uint64_t sinceSeq = 1);

}  // namespace sc
