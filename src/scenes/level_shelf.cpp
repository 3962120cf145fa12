#include "scenes/level_shelf.hpp"

#include <atomic>
#include <memory>

namespace game {

namespace {
// A load frame builds its scene and the frame after it starts every behaviour of it: the
// shelf builds nothing in either.
constexpr int kQuietFramesBeforeBuilding = 2;
}  // namespace

uint64_t newContentId() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

LevelShelf& LevelShelf::of(sc::Engine& engine) {
    if (auto* shelf = engine.service<LevelShelf>()) return *shelf;
    auto shelf = std::make_shared<LevelShelf>(engine);
    engine.provide<LevelShelf>(shelf);
    return *shelf;
}

LevelShelf::LevelShelf(sc::Engine& engine) : engine_(engine) { engine_.addSystem(this); }

LevelShelf::~LevelShelf() { engine_.removeSystem(this); }

sc::Object* LevelShelf::take(Key key) {
    auto it = shelf_.find(key);
    if (it == shelf_.end()) return nullptr;
    sc::Object* level = it->second.get();
    shelf_.erase(it);
    stocked_ = false;
    return level;
}

void LevelShelf::shows(Key key, sc::Object& level, Untouched untouched) {
    if (key.content == 0) return;
    shown_.push_back(Shown{key, &level, std::move(untouched)});
}

void LevelShelf::stock(uint64_t content, size_t count, Builder build) {
    if (content == 0 || count == 0 || !build) return;
    for (const Stock& s : stock_)
        if (s.content == content) return;
    stock_.push_back(Stock{content, count, std::move(build)});
    stocked_ = false;
}

size_t LevelShelf::size() const {
    size_t n = 0;
    for (const auto& [key, level] : shelf_) n += level.get() ? 1 : 0;
    return n;
}

void LevelShelf::put(Key key, sc::Object& level) {
    sc::Ref<sc::Object>& slot = shelf_[key];
    if (slot.get()) {
        // One of each is enough: a second copy goes with its scene.
        engine_.destroy(level);
        return;
    }
    slot = &level;
}

bool LevelShelf::untouched(const sc::Object& level, const Untouched& u) {
    const sc::Component* route = u.route.get();
    if (!route || !u.everActive || u.everActive(*route) || level.activeSelf() || level.parent() != u.parent.get())
        return false;
    for (const sc::Ref<sc::Object>& o : u.sleepers)
        if (!o.get() || o.get()->activeSelf()) return false;
    return true;
}

void LevelShelf::beforeSceneUnload() {
    quietFrames_ = 0;
    std::vector<Shown> shown = std::move(shown_);
    shown_.clear();
    // The levels played go with the scene: their places on the shelf are to be filled again.
    stocked_ = false;
    for (Shown& s : shown) {
        sc::Object* level = s.level.get();
        if (!level || level->destroyed() || !untouched(*level, s.untouched)) continue;
        if (engine_.setAside(*level)) put(s.key, *level);
    }
}

void LevelShelf::afterFrame() {
    if (quietFrames_ < kQuietFramesBeforeBuilding) {
        ++quietFrames_;
        return;
    }
    if (!stocked_) stocked_ = !buildOneAhead();
}

bool LevelShelf::showing(Key key) const {
    for (const Shown& s : shown_)
        if (s.key == key && s.level.get()) return true;
    return false;
}

bool LevelShelf::buildOneAhead() {
    for (const Stock& s : stock_) {
        for (size_t i = 0; i < s.count; ++i) {
            const Key key{s.content, i};
            auto it = shelf_.find(key);
            if (it != shelf_.end() && it->second.get()) continue;
            // A level the running scene shows comes back to the shelf when the scene goes,
            // unless it is played: built again only then.
            if (showing(key)) continue;
            sc::Object& level = s.build(engine_, i);
            if (!engine_.setAside(level)) {
                engine_.destroy(level);
                continue;
            }
            shelf_[key] = &level;
            return true;
        }
    }
    return false;
}

}  // namespace game
