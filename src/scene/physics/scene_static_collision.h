#pragma once
// The sound side of a scene's collision bodies (the rest is Scene's own:
// set_static_collision and add_physics_body).

#include "platform/audio/audio_system.h"

namespace zyn::core {
struct Position;
struct Vec3;
}  // namespace zyn::core
namespace zyn::sound {
class SoundSystem;
}
namespace zyn::resources {
class Body;
}

namespace zyn::scene {

// An occlusion geometry of the body's faces placed by the frame and scale;
// none when the sound system cannot make one (the caller goes on without
// occlusion). Bodies with flag 0x8000 or 0x0002 get an inactive geometry.
// The occlusion factor scales how much each face muffles.
platform::GeometryHandle create_entity_sound_geometry(const resources::Body& body, const core::Position& frame,
                                                      const core::Vec3& scale, float occlusion_factor = 1.0f);
// The same with the given sound system in place of the program's.
platform::GeometryHandle create_entity_sound_geometry(sound::SoundSystem& sound, const resources::Body& body,
                                                      const core::Position& frame, const core::Vec3& scale,
                                                      float occlusion_factor = 1.0f);

}  // namespace zyn::scene
