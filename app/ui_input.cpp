#include "ui_input.hpp"

#include <algorithm>

#include "platform/ui.hpp"
#include "scenes/arena_scene.hpp"

namespace app {

void toReference(int fbWidth, int fbHeight, float& x, float& y) {
    if (fbWidth <= 0 || fbHeight <= 0) return;
    const float scale = std::min(float(fbWidth) / 1280.0f, float(fbHeight) / 720.0f);
    x = (x - (float(fbWidth) - 1280.0f * scale) / 2) / scale;
    y = (y - (float(fbHeight) - 720.0f * scale) / 2) / scale;
}

sc::Button* buttonUnder(sc::Engine& engine, float x, float y) {
    sc::Button* top = nullptr;
    for (sc::Button* b : engine.findAll<sc::Button>()) {
        if (!b->object().rect || !sc::screenRect(b->object()).contains(x, y)) continue;
        if (b->whyNotClickable().empty()) top = b;
    }
    return top;
}

namespace {

// Presses through the UI model's own hit test; draws nothing. A press acts on release
// inside the same button, as on a phone; an on-screen driving control holds its key for
// as long as it is pressed.
class ModelUiInput : public UiInput {
public:
    explicit ModelUiInput(sc::Engine& engine) : engine_(engine) {}

    void pointerDown(float x, float y) override {
        toReference(fbWidth_, fbHeight_, x, y);
        pressed_ = buttonUnder(engine_, x, y);
        if (auto* control = pressed_ ? pressed_->get<game::KeyControl>() : nullptr) {
            heldKey_ = control->key;
            engine_.input().press(heldKey_);
        }
    }
    void pointerMove(float, float) override {}
    void pointerUp(float x, float y) override {
        toReference(fbWidth_, fbHeight_, x, y);
        if (heldKey_ >= 0) {
            engine_.input().release(heldKey_);
            heldKey_ = -1;
            pressed_ = nullptr;
            return;
        }
        sc::Button* under = buttonUnder(engine_, x, y);
        if (under && under == pressed_) under->click();
        pressed_ = nullptr;
    }
    void wheel(float, float) override {}
    void focusMove(int, int) override {}
    void focusPress() override {}
    bool blocksGame() const override { return false; }
    void update(float) override {}
    void draw(int fbWidth, int fbHeight) override {
        fbWidth_ = fbWidth;
        fbHeight_ = fbHeight;
    }

private:
    sc::Engine& engine_;
    sc::Button* pressed_ = nullptr;  // only compared, never called after a frame ran
    int heldKey_ = -1;
    int fbWidth_ = 1280, fbHeight_ = 720;
};

}  // namespace

std::unique_ptr<UiInput> makeUiInput(sc::Engine& engine) { return std::make_unique<ModelUiInput>(engine); }

}  // namespace app
