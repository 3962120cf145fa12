#pragma once
#include <string>
#include <vector>

#include "platform/object.hpp"

namespace sc {

// One clip of an animation: its name and its length in seconds.
struct AnimationClip {
    std::string name;
    float length = 0;
};

// Plays animation clips on layers. Behaviours only ask it how long the clip now playing on
// a layer is (an intro's length decides when play starts); what the clip moves is scene data.
class Animator : public Component {
public:
    // The clip playing on each layer; layer 0 first.
    std::vector<AnimationClip> layers;

    // Length in seconds of the clip on `layer`; 0 when that layer plays nothing.
    float currentClipLength(size_t layer = 0) const { return layer < layers.size() ? layers[layer].length : 0.0f; }
    bool hasClip(size_t layer = 0) const { return layer < layers.size(); }
};

}  // namespace sc
