#pragma once
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "platform/engine.hpp"
#include "platform/object.hpp"
#include "platform/ref.hpp"

namespace game {

// A number for a content just loaded, never given before in this process: what the shelf
// keys its levels by.
uint64_t newContentId();

// Levels built ahead of the scenes that show them, held out of every scene
// (Engine::setAside) until a scene's builder takes them. A scene of many levels plays
// one; the others go back on the shelf when the scene unloads, as long as they were never
// played, so loading the scene again (the next level, a restart, a return from the menu)
// builds only the level that was played. The shelf fills up again one level per quiet
// frame, never in a frame that loads a scene or the frame after it.
//
// A level is only ever shelved untouched: built and never active. What a builder takes is
// the level a fresh build would make, object for object.
class LevelShelf final : public sc::EngineSystem {
public:
    struct Key {
        uint64_t content = 0;  // the content the level is built from (0: never shelved)
        size_t index = 0;      // the level within it
        auto operator<=>(const Key&) const = default;
    };
    // Builds level `index` of a content as an inactive root of the running scene.
    using Builder = std::function<sc::Object&(sc::Engine&, size_t index)>;
    // What tells whether a level shown by a scene is still as it was built: it is still a
    // child of `parent`, switched off, `route`'s level was never active (the component's
    // created hook), and each of `sleepers` is still switched off.
    struct Untouched {
        sc::Ref<sc::Object> parent;
        sc::Ref<sc::Component> route;
        bool (*everActive)(const sc::Component&) = nullptr;
        std::vector<sc::Ref<sc::Object>> sleepers;
    };

    // The engine's shelf, made on first use.
    static LevelShelf& of(sc::Engine& engine);
    explicit LevelShelf(sc::Engine& engine);
    ~LevelShelf() override;
    LevelShelf(const LevelShelf&) = delete;
    LevelShelf& operator=(const LevelShelf&) = delete;

    // The level built ahead for `key`, off the shelf and still set aside (the caller brings
    // it back into its scene), or null.
    sc::Object* take(Key key);
    // A level the scene being built shows: when that scene unloads it goes back on the
    // shelf if `untouched` holds, else it goes with the scene.
    void shows(Key key, sc::Object& level, Untouched untouched);
    // Levels 0 .. count-1 of `content` to keep built ahead, made with `build` (a content
    // stocked already stays as it is).
    void stock(uint64_t content, size_t count, Builder build);

    // Levels on the shelf now.
    size_t size() const;

    void beforeSceneUnload() override;
    void afterFrame() override;

private:
    struct Shown {
        Key key;
        sc::Ref<sc::Object> level;
        Untouched untouched;
    };
    struct Stock {
        uint64_t content;
        size_t count;
        Builder build;
    };
    void put(Key key, sc::Object& level);
    bool buildOneAhead();
    bool showing(Key key) const;
    static bool untouched(const sc::Object& level, const Untouched& u);

    sc::Engine& engine_;
    std::map<Key, sc::Ref<sc::Object>> shelf_;
    std::vector<Shown> shown_;
    std::vector<Stock> stock_;
    bool stocked_ = true;   // every stocked level is on the shelf: nothing to build
    int quietFrames_ = 0;   // frames since the last scene load
};

}  // namespace game
