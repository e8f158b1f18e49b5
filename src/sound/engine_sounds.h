#pragma once
// The sounds the engine itself plays, by index. Other subsystems reach them
// through SoundSystem::engine_sound_ids, which maps each index to the
// module's sound of the same name after every read of sounds.txt.

#include <cstdint>

namespace zyn::sound {

constexpr int32_t kEngineSoundCount = 130;

// Indices used by the sound system itself (relay distances) and by the mission.
constexpr int32_t kSndRain = 8;
constexpr int32_t kSndReleaseCrossbow = 38;
constexpr int32_t kSndBattle = 99;
constexpr int32_t kSndArrowHitBody = 100;
constexpr int32_t kSndPlayerHitByArrow = 102;
constexpr int32_t kSndMpArrowHitTarget = 125;
constexpr int32_t kSndReleaseCrossbowFar = 127;
constexpr int32_t kSndBulletHitBody = 128;

// The module sound name of each engine sound, "snd_click" first.
extern const char* const kEngineSoundNames[kEngineSoundCount];

// Relay distance of every engine sound before sounds.txt is read, in metres.
float default_engine_sound_relay_distance(int32_t index);

}  // namespace zyn::sound
