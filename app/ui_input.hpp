#pragma once
#include <memory>

#include "platform/engine.hpp"
#include "platform/ui.hpp"

namespace app {

// The screens over the world and the pointer and focus input they take, in framebuffer
// pixels. The window loop talks only to this; the screens layer that draws the UI model
// plugs in behind it.
class UiInput {
public:
    virtual ~UiInput() = default;
    virtual void pointerDown(float x, float y) = 0;
    virtual void pointerMove(float x, float y) = 0;
    virtual void pointerUp(float x, float y) = 0;
    virtual void wheel(float dx, float dy) = 0;
    virtual void focusMove(int dx, int dy) = 0;
    virtual void focusPress() = 0;
    // A full-screen advert is up: the game stands still behind it.
    virtual bool blocksGame() const = 0;
    virtual void update(float realSeconds) = 0;
    virtual void draw(int fbWidth, int fbHeight) = 0;
};

// Where a framebuffer pixel falls on the 1280x720 reference layout, which is scaled
// uniformly to fit and centred (letterboxed where the aspect differs).
void toReference(int fbWidth, int fbHeight, float& x, float& y);

// The button a press at reference point (x, y) reaches: the topmost clickable one under
// it in drawing order (later in the tree is on top), or null.
sc::Button* buttonUnder(sc::Engine& engine, float x, float y);

// The UI input of the window build.
std::unique_ptr<UiInput> makeUiInput(sc::Engine& engine);

}  // namespace app
