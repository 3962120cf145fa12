#include "scenes/track_builder.hpp"

#include "arena/finish.hpp"
#include "platform/physics.hpp"

namespace game {

void buildTrackBlocks(sc::Engine& engine, sc::Object& track, const TrackLayout& layout, bool versus) {
    for (const TrackBlock& b : layout.blocks) {
        sc::Object& o = engine.create(b.name, &track);
        o.setLocalPosition(b.position);
        o.setLocalRotation(b.rotation);
        o.visual = b.visual;
        if (!b.collider) continue;
        o.setTag(b.tag);
        auto& box = o.add<sc::BoxCollider>(b.size);
        if (b.trigger) {
            box.setTrigger(true);
            o.setLayer(kVolumeLayer);
        } else {
            o.setLayer(kTrackLayer);
        }
        // In a versus race an opponent crossing a "finish2" line first fails the player.
        // "Finish" lines need no such behaviour: the opponent's own AIcar reports those, and
        // a second report of the same arrival would skip the second-chance offer.
        if (versus && b.tag == "finish2") o.add<finish>();
    }
}

}  // namespace game
