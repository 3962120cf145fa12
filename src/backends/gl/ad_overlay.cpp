/*
 * Draws the adverts over the game and turns presses on them into calls on screen_. The adverts are
 * read from screen_ at each call; the only state kept here is the id of the full-screen advert
 * being timed and the real seconds counted for it. update() moves that count and asks for the
 * reward, while press(), pressClose() and draw() all ask secondsLeft() whether the countdown is
 * over, so the close control shows and works on the same condition. A new advert has to pass
 * through update() before a click can close it, because press() compares the ids.
 */
#include "backends/gl/ad_overlay.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace sc::gl {

namespace {

Color kindColour(AdKind kind) {
    switch (kind) {
        case AdKind::Rewarded: return {0.50f, 0.22f, 0.80f, 1};
        case AdKind::AppOpen: return {0.08f, 0.55f, 0.52f, 1};
        default: return {0.16f, 0.42f, 0.88f, 1};
    }
}

const char* kindTitle(AdKind kind) {
    switch (kind) {
        case AdKind::Rewarded: return "REWARDED VIDEO";
        case AdKind::AppOpen: return "APP OPEN AD";
        case AdKind::Interstitial: return "INTERSTITIAL AD";
        case AdKind::Rectangle: return "RECTANGLE AD";
        case AdKind::Banner: return "BANNER AD";
    }
    return "AD";
}

}  // namespace

// Takes the smaller of the network's remaining time and the count kept here, and never goes below
// zero. With a countdown of 5, 2 seconds counted and 4.5 left at the network, the answer is 3.
// Until update() has met this advert's id the count is taken as 0, so time spent on an earlier
// advert is not charged to it.
double AdOverlay::secondsLeft() const {
    auto shown = screen_.shown();
    if (!shown) return 0;
    // The network's own count too: where the game's frames run on behind the advert (an
    // automation session in a window), they bring its close control as they do headless.
    return std::max(0.0, std::min(shown->secondsLeft, shown->countdownSeconds - (shown->id == shownId_ ? elapsed_ : 0)));
}

void AdOverlay::update(float realSeconds) {
    auto shown = screen_.shown();
    if (!shown) {
        // Forgetting the id makes the next advert count from zero even if it comes with the same
        // id.
        shownId_ = 0;
        return;
    }
    if (shown->id != shownId_) shownId_ = shown->id, elapsed_ = 0;
    elapsed_ += std::max(0.0f, realSeconds);
    // Runs after the count has moved, so the reward is asked for in the very update that ends the
    // countdown; one already granted is not asked for again.
    if (shown->kind == AdKind::Rewarded && !shown->rewardGranted && secondsLeft() <= 0) screen_.rewardShown();
}

bool AdOverlay::press(float x, float y) {
    if (auto shown = screen_.shown()) {
        if (shown->id == shownId_ && secondsLeft() <= 0 && closeRect().contains(x, y)) screen_.closeShown();
        return true;  // the advert covers the whole screen
    }
    // Reached only with no full-screen advert up, so a banner hidden under one gets no click. The
    // first visible view that contains the point takes the press.
    for (const BannerViewState& v : screen_.views()) {
        if (!v.visible()) continue;
        ScreenRect r{v.rect.x, v.rect.y, v.rect.width, v.rect.height};
        if (r.contains(x, y)) {
            screen_.clickView(v.id);
            return true;
        }
    }
    return false;
}

void AdOverlay::pressClose() {
    if (auto shown = screen_.shown(); shown && secondsLeft() <= 0) screen_.closeShown();
}

void AdOverlay::draw(UiPainter& p) {
    for (const BannerViewState& v : screen_.views()) {
        if (!v.visible()) continue;
        ScreenRect r{v.rect.x, v.rect.y, v.rect.width, v.rect.height};
        const bool rect = v.kind == AdKind::Rectangle;
        p.rect(r, Color{0.97f, 0.97f, 0.95f, 1}, 4);
        p.rect(r, Color{0.55f, 0.55f, 0.6f, 1}, 4, 2);
        p.rect(ScreenRect{r.x + 6, r.y + 6, 34, 20}, Color{1, 0.78f, 0.1f, 1}, 3);
        p.text(ScreenRect{r.x + 6, r.y + 6, 34, 20}, "Ad", TextStyle{14, Color::black(), TextAlign::Center, false, true, false});
        const std::string label = std::string(rect ? "Test rectangle " : "Test banner ") +
                                  std::to_string(v.size.width) + "x" + std::to_string(v.size.height);
        p.text(ScreenRect{r.x + 44, r.y, r.width - 50, rect ? 40.0f : r.height}, label,
               TextStyle{rect ? 20 : 18, Color{0.2f, 0.2f, 0.25f, 1}, TextAlign::Left, false, true, false});
        if (rect) {
            p.rect(ScreenRect{r.x + 20, r.y + 50, r.width - 40, r.height - 110}, kindColour(AdKind::Interstitial), 8);
            p.text(ScreenRect{r.x + 20, r.y + 50, r.width - 40, r.height - 110}, "stuntcar ads",
                   TextStyle{28, Color::white(), TextAlign::Center, false, true});
            p.text(ScreenRect{r.x + 10, r.y + r.height - 55, r.width - 20, 45}, v.unitId,
                   TextStyle{14, Color{0.35f, 0.35f, 0.4f, 1}, TextAlign::Center, false, false, false});
        }
    }

    auto shown = screen_.shown();
    if (!shown) return;
    const UiViewport& vp = p.viewport();
    // Sized from the framebuffer, so the dimming spans all of it, whereas the card below has a
    // fixed place in reference units.
    p.pixelRect(0, 0, float(vp.fbWidth), float(vp.fbHeight), Color{0.02f, 0.02f, 0.04f, 0.94f});
    const Color c = kindColour(shown->kind);
    ScreenRect card{190, 110, 900, 500};
    p.rect(card, c, 28);
    p.rect(ScreenRect{card.x + 30, card.y + 30, 70, 36}, Color{1, 0.78f, 0.1f, 1}, 6);
    p.text(ScreenRect{card.x + 30, card.y + 30, 70, 36}, "AD", TextStyle{22, Color::black(), TextAlign::Center, false, true, false});
    p.text(ScreenRect{card.x, card.y + 110, card.width, 80}, kindTitle(shown->kind),
           TextStyle{56, Color::white(), TextAlign::Center, false, true});
    p.text(ScreenRect{card.x, card.y + 190, card.width, 40}, "A test advert of the simulated network",
           TextStyle{26, Color{1, 1, 1, 0.85f}, TextAlign::Center, false});
    p.text(ScreenRect{card.x, card.y + 232, card.width, 30}, shown->unitId,
           TextStyle{20, Color{1, 1, 1, 0.6f}, TextAlign::Center, false, false, false});

    // The floor keeps a countdown of zero from being divided by below. For a countdown of 5 with 2
    // left, done is 1 - 2 / 5 = 0.6, which fills 420 of the track's 700 units.
    const double total = std::max(0.001, shown->countdownSeconds);
    const double left = secondsLeft();
    ScreenRect track{card.x + 100, card.y + 320, card.width - 200, 22};
    p.rect(track, Color{0, 0, 0, 0.35f}, 11);
    const float done = float(std::clamp(1.0 - left / total, 0.0, 1.0));
    if (done > 0) p.rect(ScreenRect{track.x, track.y, track.width * done, track.height}, Color{1, 0.85f, 0.25f, 1}, 11);

    std::string status;
    // Rounds up, so 2.3 seconds left reads as 3. The tiny subtraction keeps a value such as
    // 3.0000001 from reading as 4.
    const int secs = int(std::ceil(left - 1e-6));
    if (shown->kind == AdKind::Rewarded)
        status = shown->rewardGranted || left <= 0 ? "Reward earned!" : "Reward in " + std::to_string(secs) + " s";
    else
        status = left <= 0 ? "You can close the advert" : "Close in " + std::to_string(secs) + " s";
    p.text(ScreenRect{card.x, card.y + 370, card.width, 60}, status, TextStyle{34, Color::white(), TextAlign::Center, false, true});

    if (left <= 0) {
        ScreenRect x = closeRect();
        // The focus ring: Return, Escape or the pad close it as well as a click does.
        p.circle(x.x + x.width / 2, x.y + x.height / 2, x.width / 2 + 8, Color{1, 0.85f, 0.25f, 1});
        p.circle(x.x + x.width / 2, x.y + x.height / 2, x.width / 2, Color{1, 1, 1, 0.95f});
        p.text(x, "\xC3\x97", TextStyle{64, Color{0.1f, 0.1f, 0.12f, 1}, TextAlign::Center, false, true, false});
    }
}

}  // namespace sc::gl
