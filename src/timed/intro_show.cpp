/*
 * Circles a camera round the active car while this object is enabled, and runs the start lights
 * alongside. Enabling and disabling switch the camera with it.
 */
#include "timed/intro_show.hpp"

#include "level/start_countdown.hpp"
#include "platform/engine.hpp"
#include "timed/game_manager_script.hpp"

namespace game {

void IntroShow::onEnabled() {
    if (sc::Object* cam = camera.get()) cam->setActive(true);
    startRoutine(count());
}

void IntroShow::onDisabled() {
    if (sc::Object* cam = camera.get()) cam->setActive(false);
}

void IntroShow::onLateFrame() {
    sc::Object* cam = camera.get();
    GameManagerScript* gm = GameManagerScript::instance.get();
    sc::Object* car = gm ? gm->activeCar.get() : nullptr;
    if (!cam || !car) return;
    // The angle follows game time rather than a counter, so the speed does not depend on frame
    // rate: 20 degrees per second makes a turn in 18 seconds.
    const float angle = static_cast<float>(time().time()) * degreesPerSecond;
    const sc::Vec3 around = sc::Quat::euler(0, angle, 0) * sc::Vec3{0, 0, radius};
    cam->setPosition(car->position() + around + sc::Vec3::up() * height);
    cam->lookAt(car->position());
}

sc::Routine IntroShow::count() {
    sc::RoutineHandle lights = startRoutine(countToGo(log(), countdown, 1.5f));
    co_await lights;
}

}  // namespace game
