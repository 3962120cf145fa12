/*
 * Runs the list of the player's levels: a window of kRows rows over the sorted names, a selection,
 * a status line and the rename and delete dialogues. Button handlers call the methods here, which
 * go to the workshop's store or open another scene. After a change on disk the names are read
 * again and the selection is set anew. refresh() then draws everything from names_, selected_,
 * first_, status_ and typed_, so a method that changes one of these has to end in it for the
 * change to show.
 */
#include "editor/my_levels_screen.hpp"

#include <algorithm>

#include "editor/level_workshop.hpp"
#include "frontend/ui_layout.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/ui.hpp"

namespace game {

namespace paths = my_levels_paths;

// Empty when there is nothing to select. selected_ is 0 even with no levels, so the actions test
// this name and not the index.
std::string MyLevelsScreen::selectedName() const {
    return selected_ >= 0 && selected_ < static_cast<int>(names_.size()) ? names_[static_cast<size_t>(selected_)]
                                                                         : std::string();
}

void MyLevelsScreen::onStart() { reload(); }

void MyLevelsScreen::reload() {
    names_ = workshop ? workshop->store().names() : std::vector<std::string>{};
    // With no levels the upper bound is max(0, 0 - 1) = 0, which keeps it from falling below the
    // lower one.
    selected_ = std::clamp(selected_, 0, std::max(0, static_cast<int>(names_.size()) - 1));
    refresh();
}

void MyLevelsScreen::say(std::string text) {
    // The text stands in place of the level count until another say() replaces it.
    status_ = std::move(text);
    refresh();
}

void MyLevelsScreen::select(int index) {
    selected_ = std::clamp(index, 0, std::max(0, static_cast<int>(names_.size()) - 1));
    refresh();
}

void MyLevelsScreen::scroll(int by) {
    first_ = std::clamp(first_ + by, 0, std::max(0, static_cast<int>(names_.size()) - kRows));
    refresh();
}

void MyLevelsScreen::refresh() {
    sc::Engine& e = engine();
    first_ = std::clamp(first_, 0, std::max(0, static_cast<int>(names_.size()) - kRows));
    // Moves the window just far enough to hold the selection. If kRows were 8, selecting index 10
    // with first_ at 0 would give 10 - 8 + 1 = 3, showing levels 3 to 10.
    if (selected_ < first_) first_ = selected_;
    if (selected_ >= first_ + kRows) first_ = selected_ - kRows + 1;
    for (int r = 0; r < kRows; ++r) {
        sc::Object* row = e.find(std::string(paths::kList) + "/Row" + std::to_string(r));
        if (!row) continue;
        const int index = first_ + r;
        row->setActive(index < static_cast<int>(names_.size()));
        if (index >= static_cast<int>(names_.size())) continue;
        if (auto* label = row->find("Label")) label->get<sc::Text>()->text = names_[static_cast<size_t>(index)];
        row->get<sc::Image>()->color = index == selected_ ? ui::colour::secondary : ui::colour::neutral;
        auto* b = row->get<sc::Button>();
        // A row stands for another level after scrolling and refresh() runs many times, so the old
        // listener has to go; otherwise one press would select several indexes in turn.
        b->removeAllListeners();
        b->addListener("MyLevelsScreen.select(" + std::to_string(index) + ")", [this, index] { select(index); });
    }
    const bool any = !names_.empty();
    for (const char* p : {paths::kEditButton, paths::kPlayButton, paths::kDuplicateButton, paths::kRenameButton,
                          paths::kDeleteButton})
        if (sc::Object* o = e.find(p)) o->get<sc::Button>()->interactable = any;
    std::string line = status_;
    if (line.empty())
        line = any ? std::to_string(names_.size()) + (names_.size() == 1 ? " level" : " levels") + " in " +
                         (workshop ? workshop->store().folder().string() : std::string())
                   : "No levels of your own yet: NEW makes one";
    if (sc::Object* o = e.find(paths::kStatus)) o->get<sc::Text>()->text = line;
    if (sc::Object* o = e.find(paths::kRenameText)) o->get<sc::Text>()->text = typed_ + "_";
}

void MyLevelsScreen::newLevel() {
    if (workshop) workshop->edit(engine(), std::nullopt);
}

void MyLevelsScreen::edit() {
    if (!workshop || selectedName().empty()) return;
    workshop->edit(engine(), workshop->store().fileOf(selectedName()));
}

void MyLevelsScreen::play() {
    if (!workshop || selectedName().empty()) return;
    workshop->play(engine(), workshop->store().fileOf(selectedName()));
}

void MyLevelsScreen::duplicate() {
    if (!workshop || selectedName().empty()) return;
    try {
        const std::string copy = workshop->store().duplicate(selectedName(), workshop->carCount());
        names_ = workshop->store().names();
        // The names come back sorted, so the copy may land anywhere in the list and is looked up
        // by name.
        selected_ = static_cast<int>(std::find(names_.begin(), names_.end(), copy) - names_.begin());
        say("Made " + copy);
    } catch (const std::exception& e) {
        say(std::string("Cannot duplicate: ") + e.what());
    }
}

void MyLevelsScreen::startRename() {
    if (selectedName().empty()) return;
    typed_ = selectedName();
    renaming_ = true;
    if (sc::Object* o = engine().find(paths::kRenamePanel)) o->setActive(true);
    refresh();
}

// `name` may refer to typed_ itself, as when typeKeys() calls this, so typed_ must not change
// before the last use of `name`.
bool MyLevelsScreen::renameTo(const std::string& name) {
    if (!workshop || selectedName().empty()) return false;
    // The dialogue closes before the attempt. A refused name therefore leaves it closed, with the
    // reason on the status line and the selection unchanged.
    renaming_ = false;
    if (sc::Object* o = engine().find(paths::kRenamePanel)) o->setActive(false);
    try {
        workshop->store().rename(selectedName(), name);
    } catch (const std::exception& e) {
        say(std::string("Not renamed: ") + e.what());
        return false;
    }
    names_ = workshop->store().names();
    selected_ = static_cast<int>(std::find(names_.begin(), names_.end(), name) - names_.begin());
    say("Renamed to " + name);
    return true;
}

void MyLevelsScreen::askDelete() {
    if (selectedName().empty()) return;
    if (sc::Object* o = engine().find(paths::kDeletePanel)) o->setActive(true);
}

void MyLevelsScreen::confirmDelete() {
    if (sc::Object* o = engine().find(paths::kDeletePanel)) o->setActive(false);
    if (!workshop || selectedName().empty()) return;
    // Kept for the messages, because after the names are read again the same index means another
    // level.
    const std::string name = selectedName();
    try {
        workshop->store().remove(name);
    } catch (const std::exception& e) {
        say(std::string("Not deleted: ") + e.what());
        return;
    }
    names_ = workshop->store().names();
    // The index stays, so the level after the deleted one becomes selected. Deleting the last of
    // five leaves four names, and clamp(4, 0, 3) selects index 3.
    selected_ = std::clamp(selected_, 0, std::max(0, static_cast<int>(names_.size()) - 1));
    say("Deleted " + name + " (kept as " + name + ".json.bak)");
}

void MyLevelsScreen::back() {
    if (workshop) workshop->back(engine());
}

void MyLevelsScreen::typeKeys() {
    const sc::Input& in = engine().input();
    // Escape and Return end the typing for this frame, so characters pressed together with them
    // are dropped. typed_ keeps its text after Escape, but startRename() sets it afresh.
    if (in.keyDown(sc::key::Escape)) {
        renaming_ = false;
        if (sc::Object* o = engine().find(paths::kRenamePanel)) o->setActive(false);
        return;
    }
    if (in.keyDown(sc::key::Return)) {
        renameTo(typed_);
        return;
    }
    bool changed = false;
    if (in.keyDown(sc::key::Backspace) && !typed_.empty()) typed_.pop_back(), changed = true;
    const bool shift = in.keyHeld(sc::key::LeftShift);
    // Key codes are taken as ASCII, where 32 to 126 are the printable characters. The limit of 40
    // is the one in LevelStore::nameProblem; a character that a name cannot have, such as '.', can
    // still be typed and is refused by the store on Return.
    for (int c = 32; c < 127; ++c) {
        if (!in.keyDown(c) || typed_.size() >= 40) continue;
        char ch = static_cast<char>(c);
        // With shift held, 'b' becomes 98 - 97 + 65 = 66, which is 'B'. Of the other keys only '-'
        // changes, giving the '_' that names allow.
        if (shift && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        if (shift && ch == '-') ch = '_';
        typed_.push_back(ch);
        changed = true;
    }
    if (changed) refresh();
}

void MyLevelsScreen::onFrame() {
    if (renaming_) typeKeys();
}

}  // namespace game
