#pragma once
#include <string>
#include <vector>

#include "platform/behaviour.hpp"

// MY LEVELS: the player's own levels, listed from the data folder's levels/, with New,
// Edit, Play, Duplicate, Rename and Delete.
namespace game {

class LevelWorkshop;

namespace my_levels_paths {
inline constexpr const char* kPanel = "Canvas/MyLevelsPanel";
inline constexpr const char* kList = "Canvas/MyLevelsPanel/List";  // + "/Row" + n
inline constexpr const char* kNewButton = "Canvas/MyLevelsPanel/NewButton";
inline constexpr const char* kEditButton = "Canvas/MyLevelsPanel/EditButton";
inline constexpr const char* kPlayButton = "Canvas/MyLevelsPanel/PlayButton";
inline constexpr const char* kDuplicateButton = "Canvas/MyLevelsPanel/DuplicateButton";
inline constexpr const char* kRenameButton = "Canvas/MyLevelsPanel/RenameButton";
inline constexpr const char* kDeleteButton = "Canvas/MyLevelsPanel/DeleteButton";
inline constexpr const char* kBackButton = "Canvas/MyLevelsPanel/BackButton";
inline constexpr const char* kStatus = "Canvas/MyLevelsPanel/Status";
inline constexpr const char* kRenamePanel = "Canvas/RenamePanel";
inline constexpr const char* kRenameText = "Canvas/RenamePanel/Box/Name";
inline constexpr const char* kRenameOkButton = "Canvas/RenamePanel/Box/OkButton";
inline constexpr const char* kDeletePanel = "Canvas/DeletePanel";
inline constexpr const char* kDeleteYesButton = "Canvas/DeletePanel/Box/YesButton";
inline constexpr const char* kDeleteNoButton = "Canvas/DeletePanel/Box/NoButton";
}  // namespace my_levels_paths

class MyLevelsScreen : public sc::Behaviour {
public:
    static constexpr int kRows = 8;
    LevelWorkshop* workshop = nullptr;

    const std::vector<std::string>& names() const { return names_; }
    // The selected level's name, empty when there is none.
    std::string selectedName() const;
    void select(int index);
    void scroll(int by);

    void newLevel();
    void edit();
    void play();
    void duplicate();
    // Opens the rename box on the selected level's name; typed keys change it.
    void startRename();
    // Renames the selected level; false, with the reason shown, when refused.
    bool renameTo(const std::string& name);
    void askDelete();
    void confirmDelete();
    void back();
    const std::string& status() const { return status_; }
    const std::string& typedName() const { return typed_; }

protected:
    void onStart() override;
    void onFrame() override;

private:
    void reload();
    void refresh();
    void say(std::string text);
    void typeKeys();

    std::vector<std::string> names_;
    int selected_ = 0;
    int first_ = 0;
    std::string status_;
    std::string typed_;
    bool renaming_ = false;
};

}  // namespace game
