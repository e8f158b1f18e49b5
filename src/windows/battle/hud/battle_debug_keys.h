#pragma once
// BattleDebugKeys: the tester's Ctrl key combinations of a running battle
// in cheat mode. Ctrl+F9 slows the battle to a fifth of its speed (the
// battle window's slow-motion flag), Ctrl+F11 pauses it (the Game's paused
// flag), Ctrl+F5 hands the player's agent to the AI and back, Ctrl+F4 and
// Ctrl+F6 wound enemies and allies, Ctrl+F7 and Ctrl+F8 rout allies and
// enemies, Ctrl+F3 wounds the player (Shift: the horse), Ctrl+H heals the
// player (Shift: the horse). With Ctrl held, the first key of that list
// pressed this frame acts, and no other.
//
// The battle window's player-input step calls `handle` first thing each
// frame, only when [General] bCheatMode is on and the mission is not a
// multiplayer battle. Main thread only.

#include <cstdint>

namespace zyn::input {
class InputState;
}
namespace zyn::mission {
class Mission;
}

namespace zyn::windows {

// The hit a debug key deals: its kind, raw damage and damage type, the
// player's agent its attacker.
struct DebugHit {
    static constexpr int32_t kOnOtherAgent = 0;
    static constexpr int32_t kOnPlayerHorse = 7;
    static constexpr int32_t kOnPlayer = 9;
    static constexpr int32_t kBluntDamage = 2;
    static constexpr float kWound = 100.0f;
    static constexpr float kHeavyWound = 200.0f;  // Ctrl+Shift+F4, Ctrl+F3
    static constexpr float kHorseWound = 1000.0f;
};

class BattleDebugKeys {
public:
    // Reads the raw keys of the frame (pressed: down now and up the frame
    // before) and changes the mission, the slow-motion flag and the Game.
    static void handle(mission::Mission& mission, const input::InputState& keys);
};

}  // namespace zyn::windows
