#pragma once
// What the agent contacts see and may change of a movement step, and the
// rules of contacts where the moving agent is a horse
// (agent_horse_contacts.cpp), which the contact step applies.

#include <cstdint>

#include "core/math/vec3.h"

namespace zyn::core {
struct Position;
}
namespace zyn::resources {
class CapsuleBody;
class FaceBody;
struct Contact;
}  // namespace zyn::resources
namespace zyn::scene {
class Entity;
}

namespace zyn::mission {

class Agent;

// What the agent contacts see and may change in a movement step.
struct AgentContactStep {
    core::Vec3 displacement;          // of this step, may be shortened or bent
    float turn = 0.0f;                // the horse's turn of this step, may be refused (0)
    core::Vec3 side_direction;        // of the facing, horizontal
    core::Position* frame = nullptr;  // the working frame, whose origin they may move
    bool may_rear = true;             // cleared when the contact allows no rearing
};

// The agent's body capsule (as Agent::get_body_capsule) placed by the
// frame: its box is made once, where the frame puts it.
void place_body_capsule(const Agent& agent, const core::Position& frame, resources::CapsuleBody& body);

// The entity whose physics body holds the collision face; null for the
// static world and without a scene.
[[nodiscard]] scene::Entity* find_face_entity(const resources::FaceBody* face);

// A horse moving forward into infantry keeps part of the push-back: a
// friendly rider's horse presses through, others by charge and skill.
// `before` is the displacement before this contact's push-back.
void press_through_infantry(Agent& horse, const Agent& infantry, const core::Vec3& before, AgentContactStep& step);
// A horse meeting another horse ahead side-steps it or is held (may rear).
void meet_horse(Agent& horse, const Agent& other, const resources::Contact& contact, AgentContactStep& step);
// A fast horse hurts the infantry on foot it runs into.
void bump_infantry(Agent& horse, Agent& infantry, const resources::Contact& contact);

}  // namespace zyn::mission
