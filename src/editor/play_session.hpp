#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "editor/test_drive.hpp"
#include "editor/user_level.hpp"
#include "platform/behaviour.hpp"
#include "platform/ref.hpp"

// Playing one of the player's levels (from MY LEVELS or `--play-level FILE`): the level is
// driven from its start line; at the finish the time is held against the author's medal
// times. The level file is watched while it is played: saved again, the level restarts as
// saved, or, when the new file is unusable, goes on as it was with the error shown.
namespace game {

class LevelWorkshop;

namespace play_paths {
inline constexpr const char* kSession = "PlaySession";
inline constexpr const char* kResultPanel = "Canvas/ResultPanel";
inline constexpr const char* kResultText = "Canvas/ResultPanel/Box/Result";
inline constexpr const char* kRestartButton = "Canvas/ResultPanel/Box/RestartButton";
inline constexpr const char* kBackButton = "Canvas/ResultPanel/Box/BackButton";
inline constexpr const char* kMessage = "Canvas/Message";
}  // namespace play_paths

class PlaySession : public sc::Behaviour {
public:
    LevelWorkshop* workshop = nullptr;

    // Reads the file and starts the drive; false, with the error shown, when unusable.
    bool open(const std::filesystem::path& file);
    void restart();
    void back();
    TestDrive* drive() const { return drive_.get(); }
    const std::optional<UserLevel>& level() const { return level_; }
    const std::string& message() const { return message_; }
    // How many times the file was reloaded while playing.
    int reloads() const { return reloads_; }
    // The medal a finished time earns against the author's times ("gold", ...), or empty.
    static std::string medalFor(const UserLevel& level, float time);

protected:
    void onStart() override;
    void onFrame() override;
    void onDestroyed() override;

private:
    void fileChanged(const std::filesystem::path& file);
    void ended(const DriveResult& result);
    void show(std::string text);

    std::filesystem::path file_;
    std::optional<UserLevel> level_;
    sc::Ref<TestDrive> drive_;
    int watchId_ = 0;
    int reloads_ = 0;
    std::string message_;
};

}  // namespace game
