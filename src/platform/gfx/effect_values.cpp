/*
 * Stores the current values of an effect's parameters and gives them out by handle or by name. The
 * constructor lays out a slot for each parameter and one for each array element. A handle is a
 * slot's index plus a fixed base, and an element's slot covers part of its parameter's storage, so
 * a write through either shows in the other. The setters take a slot already resolved from a
 * handle and answer false for the wrong kind of value or too many of them.
 */
#include "platform/gfx/effect_values.h"

#include <algorithm>

namespace zyn::platform {
namespace {

// Parameter handles follow the technique handles.
constexpr EffectHandle kFirstParameterHandle = 0x10000;

}  // namespace

EffectValues::EffectValues(const EffectDescription& description)
{
    for (uint32_t i = 0; i < description.parameters.size(); ++i) {
        const EffectParameterInfo& parameter = description.parameters[i];
        // Has to come before is_int_type(i) below, which reads this entry.
        m_types.push_back(parameter.type);
        const uint32_t components = effect_parameter_components(parameter.type);
        const uint32_t elements = std::max<uint32_t>(parameter.array_length, 1);
        m_slots.push_back(Slot{parameter.name, i, 0, components * elements});
        // A float4 array of length 3 gets one slot of 12 values, then element slots starting at 0,
        // 4 and 8 with 4 values each. A length of 0 adds no element slots.
        for (uint32_t e = 0; e < parameter.array_length; ++e)
            m_slots.push_back(Slot{parameter.name + "[" + std::to_string(e) + "]", i, e * components, components});
        Values values;
        if (is_int_type(i))
            values.ints.assign(components * elements, 0);
        else
            values.floats.assign(components * elements, 0.0f);
        m_values.push_back(std::move(values));
    }
}

bool EffectValues::is_int_type(uint32_t parameter) const
{
    const EffectParameterType type = m_types[parameter];
    return type == EffectParameterType::boolean || type == EffectParameterType::integer ||
           type == EffectParameterType::texture;
}

EffectHandle EffectValues::find(const char* name) const
{
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].name == name)
            return kFirstParameterHandle + static_cast<EffectHandle>(i);
    }
    return 0;
}

const EffectValues::Slot* EffectValues::slot(EffectHandle handle) const
{
    // The lower bound is tested first, because the unsigned subtraction would wrap for a smaller
    // handle.
    if (handle < kFirstParameterHandle || handle - kFirstParameterHandle >= m_slots.size())
        return nullptr;
    return &m_slots[handle - kFirstParameterHandle];
}

bool EffectValues::set_ints(const Slot& slot, const int32_t* values, uint32_t count)
{
    // Fewer values than the slot holds are allowed and leave the rest unchanged.
    if (!is_int_type(slot.parameter) || count > slot.count)
        return false;
    std::copy(values, values + count, m_values[slot.parameter].ints.begin() + slot.first);
    return true;
}

bool EffectValues::set_floats(const Slot& slot, const float* values, uint32_t count)
{
    if (is_int_type(slot.parameter) || count > slot.count)
        return false;
    std::copy(values, values + count, m_values[slot.parameter].floats.begin() + slot.first);
    return true;
}

std::vector<float> EffectValues::float_values(const std::string& name) const
{
    for (const Slot& s : m_slots) {
        const std::vector<float>& floats = m_values[s.parameter].floats;
        // A parameter kept as integers has no floats, so asking for it here gives an empty result.
        if (s.name == name && !floats.empty())
            return {floats.begin() + s.first, floats.begin() + s.first + s.count};
    }
    return {};
}

std::vector<int32_t> EffectValues::int_values(const std::string& name) const
{
    for (const Slot& s : m_slots) {
        const std::vector<int32_t>& ints = m_values[s.parameter].ints;
        if (s.name == name && !ints.empty())
            return {ints.begin() + s.first, ints.begin() + s.first + s.count};
    }
    return {};
}

}  // namespace zyn::platform
