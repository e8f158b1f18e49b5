#pragma once
// EntityFade: a scene entity turning transparent (or opaque again) over a
// few seconds of the mission clock, then taken out of the scene or left at
// its final transparency. Corpses over the cap, bodies that cannot lie where
// they fell and agents leaving the battle go this way. The record lives in
// the mission's entity-fade pool and frees its slot when its time is up.

#include <cstdint>

#include "core/containers/block_pool.h"
#include "core/tasks/timer.h"

namespace zyn::scene {
class Entity;
}

namespace zyn::mission {

constexpr float kEntityFadeSeconds = 3.0f;

class EntityFade : public core::PoolElement {
public:
    EntityFade();  // the timer on the mission clock, then reset
    // The pool's hand-out: a fresh fade.
    void on_allocate() override { reset(); }
    // A fresh fade: the timer restarts now, no entity yet, three seconds,
    // fading out and removed at the end.
    void reset();
    // Takes the entity: it casts no shadow any more and, with `clear_owner`,
    // belongs to nobody (no agent or object answers for it).
    void set_entity(scene::Entity& entity, bool clear_owner);
    // One frame of the fade (the mission's scene holds the entity). When
    // the time is up the entity leaves the scene (or keeps its last
    // transparency) and the slot is freed.
    void update();

    // The fading entity's id in the mission's scene; -1 once the fade ended.
    // Kept by id: whatever else takes the entity out of the scene first
    // leaves the fade nothing to touch, and it simply ends.
    int32_t entity = -1;
    core::Timer timer;                    // started when the fade starts
    float duration = kEntityFadeSeconds;  // seconds
    bool remove_at_end = true;            // else the entity keeps its final transparency
    bool fade_out = true;                 // opaque to transparent; off: transparent to opaque
};

}  // namespace zyn::mission
