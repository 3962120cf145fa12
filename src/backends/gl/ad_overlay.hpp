#pragma once
#include <cstdint>
#include <optional>

#include "backends/gl/ui_painter.hpp"
#include "platform/ads.hpp"

namespace sc::gl {

// The adverts as a player sees them: banner and rectangle views where
// the network places them, and a shown full-screen advert as a card over everything with
// its kind, a countdown and, once the countdown is over, a close control. A rewarded
// advert pays its reward when its countdown ends, as watching it to the end does.
// The countdown runs on the real seconds given to update(), since the game (and with it
// the network's clock) stands still while an advert is up.
// It reads the adverts through the platform's AdScreen, whichever network stands behind it.
class AdOverlay {
public:
    explicit AdOverlay(AdScreen& screen) : screen_(screen) {}

    bool fullScreenUp() const { return screen_.shown().has_value(); }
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
    AdScreen& screen_;
    uint64_t shownId_ = 0;
    double elapsed_ = 0;
};

}  // namespace sc::gl
