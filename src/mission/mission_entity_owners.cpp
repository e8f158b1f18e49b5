/*
 * Keeps one table by agent index, one by mission object index and a capped list of ragdoll
 * contacts, all in one shared instance. Setters grow a table to reach an index; getters never do,
 * and answer a default beyond its end. Contacts pile up until they are taken, and clear empties
 * all three.
 */
#include "mission/mission_entity_owners.h"

#include <utility>

#include "scene/physics/physics_bridge.h"

namespace zyn::mission {

float MissionEntityOwners::agent_time_scale(int32_t agent_index) const
{
    if (agent_index < 0 || static_cast<size_t>(agent_index) >= m_time_scales.size())
        return 1.0f;
    return m_time_scales[static_cast<size_t>(agent_index)];
}

const resources::ScenePropInstance* MissionEntityOwners::scene_prop_of_object(int32_t object_index) const
{
    if (object_index < 0 || static_cast<size_t>(object_index) >= m_props.size())
        return nullptr;
    const resources::ScenePropInstance& prop = m_props[static_cast<size_t>(object_index)];
    // A gap left by growing the table has no kind and reads as no prop. The pointer goes stale
    // when set_object_scene_prop grows the table or clear runs.
    return prop.kind ? &prop : nullptr;
}

bool MissionEntityOwners::set_agent_time_scale(int32_t agent_index, float scale)
{
    if (agent_index < 0)
        return false;
    // Agents skipped over by the growth get normal speed, 1.
    if (static_cast<size_t>(agent_index) >= m_time_scales.size())
        m_time_scales.resize(static_cast<size_t>(agent_index) + 1, 1.0f);
    m_time_scales[static_cast<size_t>(agent_index)] = scale;
    return true;
}

bool MissionEntityOwners::set_object_scene_prop(int32_t object_index, const resources::ScenePropInstance& prop)
{
    if (object_index < 0)
        return false;
    if (static_cast<size_t>(object_index) >= m_props.size())
        m_props.resize(static_cast<size_t>(object_index) + 1);
    m_props[static_cast<size_t>(object_index)] = prop;
    return true;
}

void MissionEntityOwners::ragdoll_contact(const scene::RagdollBodyListener& listener,
                                          const platform::PhysicsBody& other,
                                          const platform::PhysicsContactPoint& point)
{
    if (m_ragdoll_contacts.size() < kMaxRagdollContacts)
        m_ragdoll_contacts.push_back({listener.body, &other, listener.flag, point});
}

std::vector<RagdollContact> MissionEntityOwners::take_ragdoll_contacts()
{
    // Hands the list over without copying and leaves an empty one to collect anew.
    return std::exchange(m_ragdoll_contacts, {});
}

void MissionEntityOwners::clear()
{
    m_time_scales.clear();
    m_props.clear();
    m_ragdoll_contacts.clear();
}

MissionEntityOwners& mission_entity_owners()
{
    static MissionEntityOwners owners;
    return owners;
}

}  // namespace zyn::mission
