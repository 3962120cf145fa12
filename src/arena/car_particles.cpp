/*
 * Switches two exhaust effects on, and off again from a timed routine.
 */
#include "arena/car_particles.hpp"

namespace game {

void CarParticles::CarBrust() {
    if (sc::Object* e = exhaustEffect1.get()) e->setActive(true);
    if (sc::Object* e = exhaustEffect2.get()) e->setActive(true);
    startRoutine(burst());
}

sc::Routine CarParticles::burst() {
    co_await sc::WaitSeconds{kBurstSeconds};
    // Looked up again, since an effect may be destroyed during the wait.
    if (sc::Object* e = exhaustEffect1.get()) e->setActive(false);
    if (sc::Object* e = exhaustEffect2.get()) e->setActive(false);
}

}  // namespace game
