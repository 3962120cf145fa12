#include "replay/ghost_car.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/ghost_setting.hpp"
#include "platform/engine.hpp"
#include "platform/particles.hpp"

namespace game {

namespace {

constexpr sc::Color kGhostTint{0.78f, 0.9f, 1.0f, 1};
constexpr float kTintShare = 0.5f;
constexpr float kGhostAlpha = 0.5f;
// Within kFadeFrom metres of the player's car the ghost fades, down to kNearShare of its
// opacity at kFadeTo: both start on the same spot, and a car driven through its ghost
// should stay the car the player sees.
constexpr float kFadeFrom = 6, kFadeTo = 1.5f, kNearShare = 0.3f;

// The visible parts of `from` (the body and its trim, the wheels) under `to`, as they
// stand now, painted as a ghost. Hidden parts (the nitro's flames, the star burst) and
// effects are left out.
void copyLook(sc::Engine& e, const sc::Object& from, sc::Object& to, std::vector<sc::Object*>& painted) {
    for (const sc::Object* part : from.children()) {
        if (!part->activeSelf() || part->rect || part->get<sc::ParticleEmitter>()) continue;
        sc::Object& copy = e.create(part->name(), &to);
        copy.setLocalPosition(part->localPosition());
        copy.setLocalRotation(part->localRotation());
        copy.setLocalScale(part->localScale());
        if (part->visual) {
            copy.visual = *part->visual;
            copy.visual->color = ghostColor(part->visual->color);
            painted.push_back(&copy);
        }
        copyLook(e, *part, copy, painted);
    }
}

}  // namespace

sc::Color ghostColor(sc::Color c) {
    auto mix = [](float a, float b) { return a + (b - a) * kTintShare; };
    return {mix(c.r, kGhostTint.r), mix(c.g, kGhostTint.g), mix(c.b, kGhostTint.b), kGhostAlpha};
}

double GhostCar::moment() const {
    // Pose t is where the run's car stood after the scene's tick t (0-based), so after
    // `ticks_` ticks the car of this run is at pose ticks_ - 1 and on its way to the next.
    const sc::Time& t = time();
    const double step = t.fixedDeltaTime();
    const double share = std::clamp((t.time() - t.fixedTime()) / step, 0.0, 0.999999);
    return double(ticks_) - 1 + share;
}

void GhostCar::onStart() {
    GhostSource* source = engine().service<GhostSource>();
    const std::optional<RunKey> key = level ? level() : std::nullopt;
    const GhostTrack* kept = source && key ? source->bestTrack(*key) : nullptr;
    if (!kept || kept->poses.empty()) {
        engine().destroy(object());
        return;
    }
    track_ = *kept;
    if (sc::Text* line = nameText.get()) {
        const std::string name = source->ghostName(*key);
        line->text = "GHOST  " + name;
        line->object().setActive(!name.empty());
    }
    if (sc::Object* car = playerCar ? playerCar() : nullptr) copyLook(engine(), *car, object(), painted_);
    place();
}

void GhostCar::place() {
    const std::optional<GhostPose> pose = track_.at(moment());
    if (!pose) return;
    object().setPosition(pose->position);
    object().setRotation(pose->rotation);

    const sc::Object* car = playerCar ? playerCar() : nullptr;
    const float d = car ? (car->position() - pose->position).length() : kFadeFrom;
    const float apart = std::clamp((d - kFadeTo) / (kFadeFrom - kFadeTo), 0.0f, 1.0f);
    const float alpha = kGhostAlpha * (kNearShare + (1 - kNearShare) * apart);
    if (std::fabs(alpha - alpha_) < 0.005f) return;
    alpha_ = alpha;
    for (sc::Object* part : painted_) part->visual->color.a = alpha;
}

float GhostCar::opacity() const { return alpha_; }

sc::Object* spawnGhostCar(sc::Engine& engine, std::function<std::optional<RunKey>()> level,
                          std::function<sc::Object*()> playerCar, sc::Text* nameText) {
    if (!ghostCarShown(engine.prefs()) || !engine.service<GhostSource>()) return nullptr;
    sc::Object& ghost = engine.create(kGhostCarPath);
    auto& driver = ghost.add<GhostCar>();
    driver.level = std::move(level);
    driver.playerCar = std::move(playerCar);
    driver.nameText = nameText;
    return &ghost;
}

}  // namespace game
