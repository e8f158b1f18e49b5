#pragma once
// The field builders of the event catalogues and the fields more than one
// event or form shares, each written once with its width and range: the
// catalogue's field lists, the mission events' forms and the clamping the
// forms do before writing all take them from here.

#include <cstdint>

#include "network/events/event_catalogue.h"

namespace zyn::network::field {

constexpr EventField u(int16_t n) { return {FieldKind::unsigned_bits, n}; }
constexpr EventField u(WidthName width) { return {FieldKind::unsigned_bits, 0, width}; }
constexpr EventField id1(int16_t n) { return {FieldKind::id_plus_one, n}; }
constexpr EventField id1(WidthName width) { return {FieldKind::id_plus_one, 0, width}; }
constexpr EventField biased(int16_t n, int32_t k) { return {FieldKind::biased, n, WidthName::fixed, k}; }
constexpr EventField flag() { return {FieldKind::flag, 1}; }
constexpr EventField q(int16_t n, float min, float step)
{
    return {FieldKind::quantized, n, WidthName::fixed, 0, min, step};
}
constexpr EventField vec3(int16_t n, float min, float step)
{
    return {FieldKind::vector3, n, WidthName::fixed, 0, min, step};
}
constexpr EventField frame(int16_t n, float min, float step)
{
    return {FieldKind::frame, n, WidthName::fixed, 0, min, step};
}
constexpr EventField dir(float min, float step) { return {FieldKind::direction, 17, WidthName::fixed, 0, min, step}; }
constexpr EventField str(int32_t max) { return {FieldKind::text, 16, WidthName::fixed, max}; }
constexpr EventField u64() { return {FieldKind::word64, 64}; }
constexpr EventField optional(int32_t count) { return {FieldKind::optional, 1, WidthName::fixed, count}; }
constexpr EventField repeat() { return {FieldKind::repeat, 0}; }

constexpr EventField kFlag = flag();
constexpr EventField kWord = u(32);     // any 32-bit value, as its bit pattern
constexpr EventField kAgent = id1(10);  // an agent id, -1..1022
constexpr EventField kMissileId = u(10);
constexpr EventField kPropInstance = u(14);
constexpr EventField kPlayerId = id1(WidthName::player);
constexpr EventField kSceneFrame = frame(17, -50.0f, 0.01f);  // metres
constexpr EventField kBoneFrame = frame(10, -10.0f, 0.02f);   // metres from the bone
constexpr EventField kPropFrame = frame(13, -40.0f, 0.01f);   // metres from the prop
constexpr EventField kSoundId = u(WidthName::sound);
constexpr EventField kSoundFlags = u(12);
constexpr EventField kSoundPosition = vec3(15, -50.0f, 0.05f);  // metres
constexpr EventField kPitch = q(5, -0.1f, 0.08f);
constexpr EventField kKnockback = vec3(12, -100.0f, 0.05f);  // a push of the player's own agent
constexpr EventField kDuration = q(17, 0.0f, 0.01f);         // seconds
constexpr EventField kTurnFollows = optional(1);             // a prop animation turns: its turn follows
constexpr EventField kTurn = q(20, -3000.0f, 0.01f);         // degrees
constexpr EventField kHitOffset = vec3(10, -10.0f, 0.02f);   // metres from the agent
constexpr EventField kHitDirection = dir(-1.02f, 0.01f);
constexpr EventField kHitStrength = q(12, 0.0f, 0.25f);
constexpr EventField kDamageType = u(2);
constexpr EventField kCell = biased(7, 3);  // a network cell, -3..124
constexpr EventField kBone = u(6);
constexpr EventField kDivision = u(7);
constexpr EventField kOrderKind = u(5);
constexpr EventField kOrderCount = u(5);
constexpr EventField kPropHitPoints = biased(14, 1000);
constexpr EventField kAttackDelay = q(8, 0.0f, 0.01f);  // seconds

// The agent death's fields (read and written by its own code: which follow depends on the form).
constexpr EventField kKillIcon = u(5);
constexpr EventField kDeathForm = u(2);
constexpr EventField kDeathPoint = vec3(11, -50.0f, 0.05f);  // metres
constexpr EventField kDeathAction = id1(9);

}  // namespace zyn::network::field
