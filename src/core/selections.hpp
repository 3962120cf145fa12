#pragma once

namespace game {

// The process-wide selections that carry a choice from the menus into a level scene.
// They live for the whole run of the app and are not saved.
struct Selections {
    // 1-based number of the level last pressed on the level screen.
    static inline int selectedLevelNo = 0;
    // The mode number last pressed on a mode button (set even when that mode is locked).
    static inline int selectedMode = 0;
    // 0-based index of the car shown on the car screen.
    static inline int vehicleIndex = 0;

    // A fresh run of the app (tests start each case from here).
    static void reset() {
        selectedLevelNo = 0;
        selectedMode = 0;
        vehicleIndex = 0;
    }
};

}  // namespace game
