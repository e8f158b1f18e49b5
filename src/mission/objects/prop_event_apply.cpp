#include "mission/objects/prop_event_apply.h"

#include <cmath>

#include "core/context/script_registers.h"
#include "core/log/log.h"
#include "mission/mission.h"
#include "mission/objects/mission_object.h"

namespace zyn::mission {

namespace {

constexpr int32_t kLargestObjectId = 16383;  // 14 bits
constexpr int32_t kLargestAgentId = 1022;    // an id + 1 in 10 bits
constexpr uint32_t kTurningFlag = 1;         // prop_animation: `value` is the turn
constexpr float kTurnHundredths = 100.0f;    // the turn travels in hundredths of a degree
// The hit trigger's parameters past the prop and the agent start cleared.
constexpr int32_t kFirstClearedParam = 2;
constexpr int32_t kHitFrameRegister = 1;

const char* kind_name(MissionEventKind kind)
{
    switch (kind) {
    case MissionEventKind::prop_hit:
        return "a prop hit";
    case MissionEventKind::prop_animation:
        return "a prop animation";
    case MissionEventKind::prop_animation_stop:
        return "a prop animation's stop";
    case MissionEventKind::prop_used:
        return "a prop use";
    case MissionEventKind::prop_animation_from:
        return "a prop animation under way";
    default:
        return "a prop move";
    }
}

bool refuse(const MissionEvent& event, const char* what, int32_t value)
{
    core::log_warning("Synchronization error: %s names %s %d, which this mission does not have", kind_name(event.kind),
                      what, value);
    return false;
}

bool refuse_number(const MissionEvent& event, const char* what)
{
    core::log_warning("Synchronization error: %s carries a bad %s", kind_name(event.kind), what);
    return false;
}

// The live object the event names; null (logged) when there is none.
MissionObject* named_object(Mission& m, const MissionEvent& event)
{
    if (event.object < 0 || event.object > kLargestObjectId || !m.is_live_mission_object(event.object)) {
        refuse(event, "object", event.object);
        return nullptr;
    }
    return &m.get_mission_object(event.object);
}

// A prop_animation moves from where the object stands to `frame`; a
// prop_animation_from first puts it at `frame` and moves it on to `target`.
bool apply_animation(MissionObject& object, const MissionEvent& event)
{
    const bool from = event.kind == MissionEventKind::prop_animation_from;
    if (!is_finite_frame(event.frame))
        return refuse_number(event, from ? "start frame" : "target frame");
    if (from && !is_finite_frame(event.target))
        return refuse_number(event, "target frame");
    if (!std::isfinite(event.seconds) || event.seconds < 0.0f)
        return refuse_number(event, "duration");
    const float degrees = (event.flags & kTurningFlag) != 0 ? static_cast<float>(event.value) / kTurnHundredths : 0.0f;
    if (from)
        object.set_position(event.frame);
    object.start_animation(event.seconds, from ? event.target : event.frame, degrees);
    return true;
}

// The hit as the server saw it: its hit points, then the kind's hit trigger
// with the prop, the agent and the hit frame; a prop left with none goes
// out of play after its trigger ran.
bool apply_hit(Mission& m, MissionObject& object, const MissionEvent& event)
{
    if (!object.is_scene_prop())
        return refuse(event, "scene prop", event.object);
    if (event.agent != -1 && (event.agent < 0 || event.agent > kLargestAgentId || !m.is_live_agent(event.agent)))
        return refuse(event, "agent", event.agent);
    if (!is_finite_frame(event.frame))
        return refuse_number(event, "hit frame");
    object.hit_points = static_cast<float>(event.value);
    core::ScriptRegisters& registers = core::script_registers();
    registers.set_trigger_param(0, object.index);
    registers.set_trigger_param(1, event.agent);
    for (int32_t i = kFirstClearedParam; i < core::ScriptRegisters::kTriggerParamCount; ++i)
        registers.set_trigger_param(i, 0);
    registers.position_registers[kHitFrameRegister] = event.frame;
    object.run_kind_trigger(kTriggerPropHit);
    if (object.hit_points <= 0.0f)
        object.set_active(false);
    return true;
}

}  // namespace

bool is_finite_frame(const core::Position& frame)
{
    for (const core::Vec4* row : {&frame.s, &frame.f, &frame.u, &frame.origin})
        if (!std::isfinite(row->x) || !std::isfinite(row->y) || !std::isfinite(row->z))
            return false;
    return true;
}

bool is_prop_event(MissionEventKind kind)
{
    return kind == MissionEventKind::prop_hit || kind == MissionEventKind::prop_animation ||
           kind == MissionEventKind::prop_animation_stop || kind == MissionEventKind::prop_position ||
           kind == MissionEventKind::prop_used || kind == MissionEventKind::prop_animation_from;
}

bool apply_prop_event(Mission& m, const MissionEvent& event)
{
    if (!is_prop_event(event.kind))
        return false;
    MissionObject* object = named_object(m, event);
    if (object == nullptr)
        return false;
    switch (event.kind) {
    case MissionEventKind::prop_hit:
        return apply_hit(m, *object, event);
    case MissionEventKind::prop_animation:
    case MissionEventKind::prop_animation_from:
        return apply_animation(*object, event);
    case MissionEventKind::prop_animation_stop:
        object->stop_animation();
        return true;
    case MissionEventKind::prop_used:
        // The server let the player's agent begin: the player's side of the start.
        if (!object->is_scene_prop())
            return refuse(event, "scene prop", event.object);
        m.start_player_prop_use(event.object);
        return true;
    default:
        if (!is_finite_frame(event.frame))
            return refuse_number(event, "frame");
        object->set_position(event.frame);
        return true;
    }
}

}  // namespace zyn::mission
