#pragma once
#include "rewards/daily_reward_settings.hpp"

namespace sc {
class Engine;
class Object;
}  // namespace sc

namespace game {

// Object paths of the daily reward screen of the menu scene. The day cells are made when
// the screen first opens: kDailyRewardGrid + "/Day1" ... "/Day8", each with "DayText",
// "RewardIcon" and "RewardValue".
namespace menu_paths {
inline constexpr const char* kDailyRewardButton = "Canvas/MainMenuPanel/DailyRewardButton";
inline constexpr const char* kDailyRewardBadge = "Canvas/MainMenuPanel/DailyRewardButton/Badge";
inline constexpr const char* kDailyReward = "Canvas/MainMenuPanel/DailyRewardPanel";
inline constexpr const char* kDailyRewardCloseButton = "Canvas/MainMenuPanel/DailyRewardPanel/CloseButton";
inline constexpr const char* kDailyRewardGrid = "Canvas/MainMenuPanel/DailyRewardPanel/RewardsGrid";
inline constexpr const char* kDailyRewardStatus = "Canvas/MainMenuPanel/DailyRewardPanel/Status";
inline constexpr const char* kDailyRewardClaimButton = "Canvas/MainMenuPanel/DailyRewardPanel/ClaimButton";
inline constexpr const char* kWallet = "Canvas/MainMenuPanel/DailyRewardPanel/Wallet";
inline constexpr const char* kWalletGoldText = "Canvas/MainMenuPanel/DailyRewardPanel/Wallet/GoldText";
inline constexpr const char* kWalletArrowsText = "Canvas/MainMenuPanel/DailyRewardPanel/Wallet/ArrowsText";
inline constexpr const char* kClaimPopup = "Canvas/MainMenuPanel/DailyRewardPanel/ClaimRewardPopup";
inline constexpr const char* kClaimPopupIcon = "Canvas/MainMenuPanel/DailyRewardPanel/ClaimRewardPopup/Box/RewardIcon";
inline constexpr const char* kClaimPopupMessage = "Canvas/MainMenuPanel/DailyRewardPanel/ClaimRewardPopup/Box/Message";
inline constexpr const char* kClaimPopupCloseButton =
    "Canvas/MainMenuPanel/DailyRewardPanel/ClaimRewardPopup/Box/CloseButton";
}  // namespace menu_paths

// The daily reward screen of the main menu: its button with the badge, and the screen
// itself (a panel of `mainMenu`, hidden until the button opens it) with the claim pop-up
// as its modal dialogue, wired from the scene's settings.
void buildDailyRewardScreen(sc::Engine& engine, sc::Object& mainMenu, const DailyRewardSettings& settings);

}  // namespace game
