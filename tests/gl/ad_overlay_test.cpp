#include "backends/gl/ad_overlay.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/ads.hpp"

namespace {

// An advert screen that is no network at all: the overlay must need nothing more than the
// platform's interface to show, count down, close and pay.
struct ScreenOfAdverts : sc::AdScreen {
    std::optional<sc::ShownAdvert> up;
    std::vector<sc::BannerViewState> banners;
    int closes = 0, rewards = 0;
    std::vector<uint64_t> clicks;

    std::vector<sc::BannerViewState> views() const override { return banners; }
    std::optional<sc::ShownAdvert> shown() const override { return up; }
    bool closeShown() override {
        if (!up) return false;
        up.reset();
        ++closes;
        return true;
    }
    // Grants once for each advert: the flag is kept on the advert itself, so a second call returns
    // false and is not counted.
    bool rewardShown() override {
        if (!up || up->rewardGranted) return false;
        up->rewardGranted = true;
        ++rewards;
        return true;
    }
    bool clickView(uint64_t id) override {
        clicks.push_back(id);
        return true;
    }
};

sc::ShownAdvert advert(sc::AdKind kind, double countdown) {
    sc::ShownAdvert a;
    a.id = 7;
    a.kind = kind;
    a.unitId = "unit";
    // The network's own clock stands still behind a window's advert: only the overlay counts.
    a.secondsLeft = countdown;
    a.countdownSeconds = countdown;
    return a;
}

void tapClose(sc::gl::AdOverlay& overlay) {
    const sc::ScreenRect r = sc::gl::AdOverlay::closeRect();
    overlay.press(r.x + r.width / 2, r.y + r.height / 2);
}

TEST(AdOverlayOnAnyScreen, CountsTheScreensOwnCountdownBeforeItClosesOrPays) {
    struct Case {
        sc::AdKind kind;
        double countdown;  // real seconds, as the screen gives it
        int rewards;       // paid once the countdown is over
    };
    const Case cases[] = {
        {sc::AdKind::Interstitial, 3, 0},
        {sc::AdKind::AppOpen, 1.5, 0},
        {sc::AdKind::Rewarded, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.countdown);
        ScreenOfAdverts screen;
        screen.up = advert(c.kind, c.countdown);
        sc::gl::AdOverlay overlay(screen);
        EXPECT_TRUE(overlay.fullScreenUp());
        // Stops a tenth of a second short: for the 3 second advert, 2.9 pass and 0.1 is left. Both
        // ways of closing, the tap and pressClose, must do nothing yet.
        overlay.update(float(c.countdown) - 0.1f);
        EXPECT_NEAR(overlay.secondsLeft(), 0.1, 1e-4);
        tapClose(overlay);
        overlay.pressClose();
        EXPECT_EQ(screen.closes, 0) << "closed before its countdown was over";
        EXPECT_EQ(screen.rewards, 0);

        // Goes 0.1 s past the end, where the time left stays at 0 instead of going negative. The
        // reward comes from this update, before anyone closes the advert.
        overlay.update(0.2f);
        EXPECT_EQ(overlay.secondsLeft(), 0);
        EXPECT_EQ(screen.rewards, c.rewards);
        overlay.update(1);
        EXPECT_EQ(screen.rewards, c.rewards) << "paid twice";
        tapClose(overlay);
        EXPECT_EQ(screen.closes, 1);
        EXPECT_FALSE(overlay.fullScreenUp());
    }
}

TEST(AdOverlayOnAnyScreen, ATapOnAVisibleBannerClicksItAndOnlyThatOne) {
    ScreenOfAdverts screen;
    sc::BannerViewState shown, hidden;
    shown.id = 1, shown.loaded = true, shown.rect = sc::UiRect{100, 600, 320, 50};
    hidden.id = 2, hidden.loaded = true, hidden.hidden = true, hidden.rect = sc::UiRect{500, 600, 320, 50};
    screen.banners = {shown, hidden};
    sc::gl::AdOverlay overlay(screen);
    // The first point lies inside the shown banner, x 100 to 420 and y 600 to 650. The second is
    // inside the hidden one, and the third misses both.
    EXPECT_TRUE(overlay.press(200, 620));
    EXPECT_FALSE(overlay.press(600, 620)) << "a hidden view takes no tap";
    EXPECT_FALSE(overlay.press(200, 300));
    EXPECT_EQ(screen.clicks, std::vector<uint64_t>{1});
}

}  // namespace
