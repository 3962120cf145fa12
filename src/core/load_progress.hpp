#pragma once
#include <memory>
#include <string>

#include "platform/ref.hpp"
#include "platform/routine.hpp"
#include "platform/scene.hpp"

namespace sc {
class Slider;
class Text;
}  // namespace sc

namespace game {

// What a loading bar shows for an asynchronous load's progress (0..1): progress x 112,
// truncated. 112 rather than 100 because the platform reports 0.9 just before it
// activates the scene, and 0.9 x 112 fills a 0..100 bar.
int loadProgressValue(float progress);
// The percentage label for a bar value: a blank, the number and "%" (" 56%").
std::string loadPercentText(int value);

// Follows `load` until it is done: each frame the bar (and the label, when given) shows
// the progress, then the routine waits a frame. Ends at once when `load` is null (the
// platform refused the scene and logged why).
sc::Routine followLoadProgress(std::shared_ptr<sc::AsyncLoad> load, sc::Ref<sc::Slider> bar,
                               sc::Ref<sc::Text> label = {});

}  // namespace game
