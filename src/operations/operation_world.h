#pragma once
// What the base and extension operations ask of the subsystems that own the
// game's objects: the campaign Game, the Mission and its scene, the window
// stack with its scene views and the UI's mouse. The program's world
// implements the entries and its wiring installs it; the defaults describe a
// program with no campaign, no mission and no window. The input state and the
// game keys, below the operations, are called directly.

#include <cstdint>

#include "core/math/vec2.h"
#include "core/math/vec3.h"
#include "core/text/engine_string.h"

namespace zyn::core {
struct Position;
template <class Interface>
class Seam;
}  // namespace zyn::core

namespace zyn::operations {

// Window ids of the window stack that the position operations test.
constexpr int32_t kMapBarWindow = 6;
constexpr int32_t kTacticalWindow = 10;

class OperationWorld {
public:
    virtual ~OperationWorld() = default;

    // The campaign Game.
    virtual bool has_game() { return false; }
    // Nonzero while the player's chat or console line is open (3 for the console).
    virtual int32_t chat_input_state() { return 0; }
    // Weather value 1 or 2, 0..1 (0.5 after a game reset).
    virtual float weather_value(int32_t which) { return 0.5f; }
    virtual void set_weather_value(int32_t which, float value) {}
    // The player's last frame; false when there is no Game.
    virtual bool get_player_last_frame(core::Position& frame) { return false; }

    // The Mission's scene.
    virtual bool has_mission_scene() { return false; }
    // A ray cast through the scene from a to b (at most 100,000 long): true when it finds
    // neither terrain nor a scene body between the points.
    virtual bool is_segment_clear(const core::Vec3& a, const core::Vec3& b) { return true; }
    // The mission's area rectangle; false without a mission scene.
    virtual bool get_mission_area(core::Vec2& min, core::Vec2& max) { return false; }
    // Heights at (x, y): the terrain's, and the ground's with objects
    // included; false without a mission scene.
    virtual bool get_terrain_height(float x, float y, float& height) { return false; }
    virtual bool get_ground_height(float x, float y, float& height) { return false; }
    // The ground below the point in the scene: the ground height and its normal
    // ((0, 0, 1) when the ground gives none); false without a scene.
    virtual bool find_ground_below(const core::Vec3& point, float& height, core::Vec3& normal) { return false; }

    // The window stack and the UI.
    virtual int32_t top_window_id() { return -1; }
    // The UI's mouse position in screen coordinates.
    virtual core::Vec2 mouse_position() { return core::Vec2(); }
    // In the scene view of a window: a point's screen position ((-1, -1)
    // behind the camera), and the mouse ray's start and second point.
    // False when the window has no scene view.
    virtual bool world_to_screen(int32_t window, const core::Vec3& point, core::Vec2& screen) { return false; }
    virtual bool get_mouse_ray(int32_t window, core::Vec3& start, core::Vec3& second) { return false; }
    // The text of an overlay of the running presentation (checked by the caller).
    virtual core::EngineString overlay_text(int32_t overlay) { return core::EngineString(); }

    // Multiplayer: the player's profiles (name, face keys as hexadecimal
    // text), the server's join passwords of access levels 3 and 2, and a
    // connected player's network address as text.
    virtual int32_t multiplayer_profile_count() { return 0; }
    virtual core::EngineString multiplayer_profile_name(int32_t profile) { return core::EngineString(); }
    virtual core::EngineString multiplayer_profile_face_keys(int32_t profile) { return core::EngineString(); }
    virtual core::EngineString join_password(int32_t access_level) { return core::EngineString(); }
    virtual core::EngineString player_address_text(int32_t player) { return core::EngineString(); }
};


// The installed world; null restores the defaults.
core::Seam<OperationWorld>& operation_world_seam();
OperationWorld& operation_world();
void set_operation_world(OperationWorld* world);

}  // namespace zyn::operations
