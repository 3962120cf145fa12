/*
 * Builds the menu's daily reward button, the screen it opens and the claim pop-up, then ties them
 * together with raw pointers. The panel's DailyRewardds receives the status text, claim button,
 * cell template, grid and settings, while the watcher on the menu button receives the badge and
 * that same component. Clicks run from listener to component: CLAIM calls ClaimReward, OK calls
 * the pop-up's Hide, and the open and BACK buttons switch the panel on and off. The engine and the
 * objects captured by the listeners must live as long as the buttons that use them.
 */
#include "scenes/daily_reward_screen.hpp"

#include <string>

#include "level/sounds.hpp"
#include "frontend/ui_layout.hpp"
#include "platform/engine.hpp"
#include "platform/layout.hpp"
#include "rewards/claim_reward_panel.hpp"
#include "rewards/claim_waiting_badge.hpp"
#include "rewards/daily_rewardds.hpp"
#include "rewards/manager_for_rewards.hpp"

namespace game {

namespace {

using ui::at;
namespace colour = ui::colour;

constexpr float kW = 1280, kH = 720;
constexpr const char* kGoldPicture = "coin";
constexpr const char* kArrowPicture = "arrow_up";

// The day cell grid: four cells a row.
constexpr int kGridColumns = 4;
constexpr float kCellW = 230, kCellH = 170;
constexpr float kCellGapX = 33, kCellGapY = 20;
constexpr float kGridW = kGridColumns * kCellW + (kGridColumns - 1) * kCellGapX;

constexpr sc::Color kDayColour{0.20f, 0.24f, 0.36f, 1};
constexpr sc::Color kTodayColour{0.95f, 0.62f, 0.12f, 1};
constexpr sc::Color kArrowColour{0.55f, 0.85f, 1.0f, 1};

// One day cell as the template gives it: background, day label, kind icon, amount.
RewardPref& makeDayCell(sc::Engine& e, sc::Object& parent) {
    // The cell is made at 0, 0 because the grid's layout gives it its place; its children are
    // placed from the cell's own corner. The icon is centred by (230 - 60) / 2 = 85.
    sc::Object& cell = ui::panel(e, &parent, "DayCell", at(0, 0, kCellW, kCellH), kDayColour);
    auto& pref = cell.add<RewardPref>();
    pref.background = cell.get<sc::Image>();
    pref.defaultColor = kDayColour;
    pref.currentStreakColor = kTodayColour;
    pref.dayText = &ui::text(e, &cell, "DayText", at(0, 8, kCellW, 40), "Day", 30);
    pref.rewardIcon = &ui::image(e, &cell, "RewardIcon", at((kCellW - 60) / 2, 52, 60, 60), colour::gold, kGoldPicture);
    pref.rewardValue = &ui::text(e, &cell, "RewardValue", at(0, 118, kCellW, 44), "0", 34);
    // Both picture names are handed over so that one template serves either kind of reward; the
    // icon starts out with the gold one.
    pref.rewardGold = kGoldPicture;
    pref.rewardArrow = kArrowPicture;
    return pref;
}

void click(sc::Engine& e) { sounds::click(e.log()); }

}  // namespace

void buildDailyRewardScreen(sc::Engine& e, sc::Object& mainMenu, const DailyRewardSettings& settings) {
    sc::Button& open =
        ui::button(e, &mainMenu, "DailyRewardButton", at(1040, 300, 210, 90), colour::secondary, "DAILY REWARD", 24);
    // Overhangs the button's top right corner by 14 each way: it starts 14 above the top edge and
    // ends at 180 + 44 = 224 on a button 210 wide.
    sc::Image& badge = ui::image(e, &open.object(), "Badge", at(180, -14, 44, 44), colour::danger);
    ui::text(e, &badge.object(), "Mark", at(0, 0, 44, 44), "!", 30);

    // Opaque: the main menu stays up behind it.
    const sc::Color backdrop{colour::panel.r, colour::panel.g, colour::panel.b, 1};
    sc::Object& panel = ui::panel(e, &mainMenu, "DailyRewardPanel", at(0, 0, kW, kH), backdrop, false);
    auto& screen = panel.add<DailyRewardds>();
    ui::text(e, &panel, "Title", at(390, 20, 500, 70), "DAILY REWARD", 40);
    sc::Object* panelObj = &panel;
    ui::button(e, &panel, "CloseButton", at(30, 20, 150, 60), colour::neutral, "BACK")
        .addListener("click sound + hide DailyRewardPanel", [&e, panelObj] {
            click(e);
            panelObj->setActive(false);
        });

    // Two rows, wide enough for the largest balance ("2,147,483,647").
    sc::Object& wallet = ui::group(e, &panel, "Wallet", at(1010, 10, 260, 92));
    auto& manager = wallet.add<ManagerForRewards>();
    // Each wallet row is 46 high and its 40 high icon sits 3 below the row's top, which puts the
    // second icon at 46 + 3 = 49.
    ui::image(e, &wallet, "GoldIcon", at(0, 3, 40, 40), colour::gold, kGoldPicture);
    manager.goldText = &ui::text(e, &wallet, "GoldText", at(48, 0, 212, 46), "0", 24, sc::TextAlign::Left);
    ui::image(e, &wallet, "ArrowIcon", at(0, 49, 40, 40), kArrowColour, kArrowPicture);
    manager.arrowsText = &ui::text(e, &wallet, "ArrowsText", at(48, 46, 212, 46), "0", 24, sc::TextAlign::Left);

    // Four cells and three gaps make 4 * 230 + 3 * 33 = 1019, so the grid starts at x 130.5. Two
    // rows end at 120 + 360 = 480, 15 above the status line; a ninth cell would need a third row,
    // which would run into that text.
    sc::Object& grid = ui::group(e, &panel, "RewardsGrid", at((kW - kGridW) / 2, 120, kGridW, 2 * kCellH + kCellGapY));
    auto& layout = grid.add<sc::GridLayout>();
    layout.columns = kGridColumns;
    layout.cellWidth = kCellW;
    layout.cellHeight = kCellH;
    layout.spacingX = kCellGapX;
    layout.spacingY = kCellGapY;

    // Clear of the menu's banner, which stays up along the screen's bottom edge.
    screen.status = &ui::text(e, &panel, "Status", at(140, 495, 1000, 50), "", 30);
    sc::Button& claim = ui::button(e, &panel, "ClaimButton", at(490, 560, 300, 90), colour::primary, "CLAIM", 40);
    DailyRewardds* rules = &screen;
    // Unlike the other three buttons built here, this listener plays no click itself and leaves
    // everything to ClaimReward.
    claim.addListener("DailyRewardds.ClaimReward", [rules] { rules->ClaimReward(); });
    claim.interactable = false;  // until the screen has looked at the last claim
    screen.claimBtn = &claim;
    // The maker function is handed over, not a finished cell, since the day cells are made under
    // the grid only when the screen first opens.
    screen.rewardPref = sc::Prefab<RewardPref>(makeDayCell);
    screen.rewardsGrid = &grid;
    screen.rewardds = settings.rewards;
    screen.maxStreakCount = settings.maxStreakCount;
    screen.claimCoolDown = settings.claimCoolDown;
    screen.claimDeadLine = settings.claimDeadLine;

    // The pop-up registers itself when the screen first opens and hides at once; while it
    // is up only its own control takes touches.
    sc::Object& popup = ui::panel(e, &panel, "ClaimRewardPopup", at(0, 0, kW, kH), colour::backdrop);
    popup.add<sc::Modal>();
    auto& pop = popup.add<ClaimRewardPanel>();
    // The group goes on the pop-up's root, the parent of the box and of everything inside it.
    pop.cg = &popup.add<sc::Group>();
    sc::Object& box = ui::panel(e, &popup, "Box", ui::centred(kW, kH, 520, 320), colour::dialogue);
    pop.rewardIcon = &ui::image(e, &box, "RewardIcon", at(210, 30, 100, 100), colour::gold, kGoldPicture);
    pop.rewardValue = &ui::text(e, &box, "Message", at(20, 140, 480, 60), "", 36);
    pop.rewardGold = kGoldPicture;
    pop.rewardArrow = kArrowPicture;
    ClaimRewardPanel* popPtr = &pop;
    ui::button(e, &box, "CloseButton", at(170, 225, 180, 70), colour::primary, "OK")
        .addListener("click sound + ClaimRewardPanel.Hide", [&e, popPtr] {
            click(e);
            popPtr->Hide();
        });

    open.addListener("click sound + show DailyRewardPanel", [&e, panelObj] {
        click(e);
        panelObj->setActive(true);
    });
    // Added to the menu button's object, which lies outside the panel, so hiding the panel does
    // not take the watcher with it.
    auto& watcher = open.object().add<ClaimWaitingBadge>();
    watcher.badge = &badge.object();
    watcher.screen = &screen;
}

}  // namespace game
