#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace sc {

class Engine;

// Progress of an asynchronous scene load: 0 up to 0.9 while loading, then the scene is
// activated (when allowed) and the load is done with progress 1.
class AsyncLoad {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation = true;

private:
    friend class EngineCore;
    float progress_ = 0;
    bool done_ = false;
    int framesLoading_ = 0;
    int target_ = -1;
};

// Builds a scene's objects. Everything created while it runs belongs to that scene and
// receives its lifecycle hooks only after the builder returns.
using SceneBuilder = std::function<void(Engine&)>;

// The scenes of the game, by name and by build index (the order of registration).
class SceneManager {
public:
    virtual ~SceneManager() = default;
    virtual int add(std::string name, SceneBuilder builder) = 0;
    virtual int count() const = 0;
    virtual int indexOf(std::string_view name) const = 0;  // -1 when unknown
    virtual std::string nameOf(int buildIndex) const = 0;

    // Replaces the loaded scene at the end of this frame. Unknown scenes are logged and ignored.
    virtual void load(std::string_view name) = 0;
    virtual void load(int buildIndex) = 0;
    virtual std::shared_ptr<AsyncLoad> loadAsync(std::string_view name) = 0;
    virtual std::shared_ptr<AsyncLoad> loadAsync(int buildIndex) = 0;

    virtual std::string activeName() const = 0;
    virtual int activeIndex() const = 0;  // -1 before the first load
    virtual bool loading() const = 0;
};

}  // namespace sc
