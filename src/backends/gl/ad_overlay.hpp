#pragma once
#include <cstdint>
#include <optional>

#include "backends/adsim/ad_sim.hpp"
#include "backends/gl/ui_painter.hpp"

namespace sc::gl {

// The simulated network's adverts as a player sees them: banner and rectangle views where
// the network places them, and a shown full-screen advert as a card over everything with
// its kind, a countdown and, once the countdown is over, a close control. A rewarded
// advert pays its reward when its countdown ends, as watching it to the end does.
// The countdown runs on the real seconds given to update(), since the game (and with it
// the network's clock) stands still while an advert is up.
class AdOverlay {
public:
    explicit AdOverlay(AdSim& sim) : sim_(sim) {}

    bool fullScreenUp() const { return sim_.shown().has_value(); }
    void update(float realSeconds);
    void draw(UiPainter& painter);
    // A press at a reference point; true when an advert took it (nothing behind it acts).
    bool press(float x, float y);
    // Return, Escape or a pad button on the close control, which has the focus as soon
    // as it shows: closes the advert once its countdown is over.
    void pressClose();

    // Where the close control is (reference pixels) and how long until it shows.
    static ScreenRect closeRect() { return {1150, 40, 90, 90}; }
    double secondsLeft() const;

private:
    double countdown(AdSimKind kind) const;
    AdSim& sim_;
    uint64_t shownId_ = 0;
    double elapsed_ = 0;
};

}  // namespace sc::gl
