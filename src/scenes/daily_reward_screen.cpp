#include "scenes/daily_reward_screen.hpp"

#include <string>

#include "core/screen_library.hpp"
#include "level/sounds.hpp"
#include "platform/engine.hpp"
#include "platform/layout.hpp"
#include "platform/ui.hpp"
#include "rewards/claim_reward_panel.hpp"
#include "rewards/claim_waiting_badge.hpp"
#include "rewards/daily_rewardds.hpp"
#include "rewards/manager_for_rewards.hpp"

namespace game {

namespace {

constexpr const char* kGoldPicture = "coin";
constexpr const char* kArrowPicture = "arrow_up";

// The day cell grid: four cells a row.
constexpr int kGridColumns = 4;
constexpr float kCellW = 230, kCellH = 170;
constexpr float kCellGapX = 33, kCellGapY = 20;

constexpr sc::Color kTodayColour{0.95f, 0.62f, 0.12f, 1};

// One day cell as the file's template gives it: background, day label, kind icon, amount.
RewardPref& makeDayCell(sc::Engine& e, sc::Object& parent) {
    sc::Object& cell = screens(e).buildTemplate(e, "daily_reward", "DayCell", &parent);
    auto& pref = cell.add<RewardPref>();
    pref.background = &wired<sc::Image>(cell);
    pref.defaultColor = pref.background->color;
    pref.currentStreakColor = kTodayColour;
    pref.dayText = &wired<sc::Text>(cell, "DayText");
    pref.rewardIcon = &wired<sc::Image>(cell, "RewardIcon");
    pref.rewardValue = &wired<sc::Text>(cell, "RewardValue");
    pref.rewardGold = kGoldPicture;
    pref.rewardArrow = kArrowPicture;
    return pref;
}

void click(sc::Engine& e) { sounds::click(e.log()); }

}  // namespace

void buildDailyRewardScreen(sc::Engine& e, sc::Object& mainMenu, const DailyRewardSettings& settings) {
    // The menu's button with its waiting badge, and the screen itself, opaque: the main menu
    // stays up behind it (data/screens/daily_reward.json).
    screens(e).buildAll(e, "daily_reward", &mainMenu);
    sc::Button& open = wired<sc::Button>(mainMenu, "DailyRewardButton");
    sc::Object& panel = wired(mainMenu, "DailyRewardPanel");
    auto& screen = panel.add<DailyRewardds>();
    sc::Object* panelObj = &panel;
    wired<sc::Button>(panel, "CloseButton").addListener("click sound + hide DailyRewardPanel", [&e, panelObj] {
        click(e);
        panelObj->setActive(false);
    });

    // Two rows, wide enough for the largest balance ("2,147,483,647").
    sc::Object& wallet = wired(panel, "Wallet");
    auto& manager = wallet.add<ManagerForRewards>();
    manager.goldText = &wired<sc::Text>(wallet, "GoldText");
    manager.arrowsText = &wired<sc::Text>(wallet, "ArrowsText");

    sc::Object& grid = wired(panel, "RewardsGrid");
    auto& layout = grid.add<sc::GridLayout>();
    layout.columns = kGridColumns;
    layout.cellWidth = kCellW;
    layout.cellHeight = kCellH;
    layout.spacingX = kCellGapX;
    layout.spacingY = kCellGapY;

    // Clear of the menu's banner, which stays up along the screen's bottom edge.
    screen.status = &wired<sc::Text>(panel, "Status");
    sc::Button& claim = wired<sc::Button>(panel, "ClaimButton");  // locked until the screen has looked at the last claim
    DailyRewardds* rules = &screen;
    claim.addListener("DailyRewardds.ClaimReward", [rules] { rules->ClaimReward(); });
    screen.claimBtn = &claim;
    screen.rewardPref = sc::Prefab<RewardPref>(makeDayCell);
    screen.rewardsGrid = &grid;
    screen.rewardds = settings.rewards;
    screen.maxStreakCount = settings.maxStreakCount;
    screen.claimCoolDown = settings.claimCoolDown;
    screen.claimDeadLine = settings.claimDeadLine;

    // The pop-up registers itself when the screen first opens and hides at once; while it
    // is up only its own control takes touches.
    sc::Object& popup = wired(panel, "ClaimRewardPopup");
    auto& pop = popup.add<ClaimRewardPanel>();
    pop.cg = &wired<sc::Group>(popup);
    pop.rewardIcon = &wired<sc::Image>(popup, "Box/RewardIcon");
    pop.rewardValue = &wired<sc::Text>(popup, "Box/Message");
    pop.rewardGold = kGoldPicture;
    pop.rewardArrow = kArrowPicture;
    ClaimRewardPanel* popPtr = &pop;
    wired<sc::Button>(popup, "Box/CloseButton").addListener("click sound + ClaimRewardPanel.Hide", [&e, popPtr] {
        click(e);
        popPtr->Hide();
    });

    open.addListener("click sound + show DailyRewardPanel", [&e, panelObj] {
        click(e);
        panelObj->setActive(true);
    });
    auto& watcher = open.object().add<ClaimWaitingBadge>();
    watcher.badge = &wired(open.object(), "Badge");
    watcher.screen = &screen;
}

}  // namespace game
