/*
 * Carries out the bookkeeping of an effect without compiling or drawing anything.
 * create_effect_from_file parses a description file and builds the effect; the caller then selects
 * a technique and nests begin, begin_pass, end_pass and end, with commit_changes allowed inside a
 * pass. Setters store values in m_values and flag the parameter, and send_pass_state later turns
 * those flags into texture calls on the state manager or the device. Misuse is reported through
 * call_error and answered with a failure code. The call log, the counters and the mutex live in
 * the state shared with the device.
 */
#include "platform/gfx/headless/headless_effect.h"

#include <algorithm>

#include "platform/fs/file_system.h"
#include "platform/gfx/headless/headless_device.h"
#include "platform/gfx/headless/headless_graphics_state.h"

namespace zyn::platform {
namespace {

// Technique names are returned by reference, so the answer for an unknown handle needs static
// lifetime; a local string would dangle.
const std::string kNoName;

}  // namespace

// m_values is built from the member m_description, not from the parameter, which has been moved
// from by then. This relies on m_description being declared before m_values in the class, since
// members are initialised in declaration order.
HeadlessEffect::HeadlessEffect(HeadlessDevice& device, std::shared_ptr<HeadlessGraphicsBackend::State> state,
                               std::string path, EffectDescription description, std::vector<EffectMacro> macros)
    : m_device(device)
    , m_state(std::move(state))
    , m_path(std::move(path))
    , m_description(std::move(description))
    , m_macros(std::move(macros))
    , m_values(m_description)
{
    // Only texture parameters use up a stage number: the types float, texture, float, texture give
    // -1, 0, -1, 1.
    int32_t stage = 0;
    for (const EffectParameterInfo& parameter : m_description.parameters)
        m_texture_stage.push_back(parameter.type == EffectParameterType::texture ? stage++ : -1);
    m_texture_changed.assign(m_description.parameters.size(), false);
    std::lock_guard<std::mutex> lock(m_state->mutex);
    ++m_state->stats.effects_live;
    ++m_state->stats.effects_not_lost;
}

HeadlessEffect::~HeadlessEffect()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    --m_state->stats.effects_live;
    // on_lost_device has already taken a lost effect out of this count, so subtracting again would
    // make it one too low.
    if (!m_lost)
        --m_state->stats.effects_not_lost;
}

// Handles are the index plus one, which leaves 0 free to mean "not found"; the third technique has
// handle 3.
EffectHandle HeadlessEffect::get_technique_by_name(const char* name)
{
    for (size_t i = 0; i < m_description.techniques.size(); ++i) {
        if (m_description.techniques[i].name == name)
            return static_cast<EffectHandle>(i + 1);
    }
    return 0;
}

EffectHandle HeadlessEffect::get_parameter_by_name(const char* name) { return m_values.find(name); }

// Takes no lock, because methods here call it while they already hold the state's mutex.
const std::string& HeadlessEffect::technique_name(EffectHandle technique) const
{
    if (technique == 0 || technique > m_description.techniques.size())
        return kNoName;
    return m_description.techniques[technique - 1].name;
}

GfxResult HeadlessEffect::set_technique(EffectHandle technique)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // Recorded before the checks, so a refused call shows in the log too.
    m_state->record("effect.set_technique", technique_name(technique));
    if (technique == 0 || technique > m_description.techniques.size()) {
        m_state->call_error("effect " + m_path + ": technique handle " + std::to_string(technique) +
                            " is not one of its own");
        return GfxResult::invalid_call;
    }
    // begin_pass indexes the techniques with m_technique and relies on it staying put from begin
    // to end; even setting the same technique again is refused.
    if (m_begun) {
        m_state->call_error("effect " + m_path + ": technique changed while one runs");
        return GfxResult::invalid_call;
    }
    m_technique = technique;
    return GfxResult::ok;
}

EffectHandle HeadlessEffect::current_technique() const { return m_technique; }

GfxResult HeadlessEffect::begin(uint32_t flags, uint32_t& passes)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->record("effect.begin", technique_name(m_technique));
    // Cleared before the checks, so a caller that loops over the passes after a failed begin runs
    // none.
    passes = 0;
    if (m_begun || m_technique == 0 || m_lost) {
        m_state->call_error("effect " + m_path + ": begin without a technique, twice or while lost");
        return GfxResult::invalid_call;
    }
    m_begun = true;
    passes = m_description.techniques[m_technique - 1].passes;
    (void)flags;
    return GfxResult::ok;
}

GfxResult HeadlessEffect::begin_pass(uint32_t pass)
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        // The order of the tests matters: m_begun implies a valid technique, so the index
        // m_technique - 1 is evaluated only when it cannot wrap around from 0. With 2 passes, pass
        // may be 0 or 1.
        if (!m_begun || m_pass >= 0 || pass >= m_description.techniques[m_technique - 1].passes) {
            m_state->call_error("effect " + m_path + ": begin_pass " + std::to_string(pass) + " out of order");
            return GfxResult::invalid_call;
        }
        m_pass = static_cast<int32_t>(pass);
        m_state->active_technique = technique_name(m_technique);
    }
    // Outside the block above because send_pass_state locks the same mutex, and std::mutex is not
    // recursive.
    send_pass_state(true);
    return GfxResult::ok;
}

// Works in two steps: it collects the textures to send under the lock, then makes the outgoing
// calls from that local list with the lock released, so that a callee may take the mutex itself.
void HeadlessEffect::send_pass_state(bool begin)
{
    std::vector<std::pair<uint32_t, TextureId>> textures;
    EffectHandle technique = 0;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        technique = m_technique;
        for (size_t i = 0; i < m_texture_stage.size(); ++i) {
            const int32_t stage = m_texture_stage[i];
            // Texture parameters beyond the device's last stage are left out and keep their
            // changed flag.
            if (stage < 0 || static_cast<uint32_t>(stage) >= HeadlessDevice::kTextureStages)
                continue;
            const std::vector<int32_t>& value = m_values.ints(static_cast<uint32_t>(i));
            const TextureId texture = value.empty() ? 0 : static_cast<TextureId>(value[0]);
            // A changed parameter is sent even when its texture is 0, which clears the stage. An
            // unchanged one is sent only at begin_pass and only if it holds a texture.
            if (m_texture_changed[i] || (begin && texture != 0))
                textures.emplace_back(static_cast<uint32_t>(stage), texture);
            m_texture_changed[i] = false;
        }
    }
    if (begin) {
        // The manager's answer decides whether the bind is recorded: false means no shader call
        // appears in the log. Without a manager both binds are recorded.
        const bool vertex = !m_manager || m_manager->change_vertex_shader(technique);
        const bool pixel = !m_manager || m_manager->change_pixel_shader(technique);
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (vertex)
            m_state->record("set_vertex_shader", technique_name(technique));
        if (pixel)
            m_state->record("set_pixel_shader", technique_name(technique));
    }
    for (const auto& [stage, texture] : textures) {
        if (m_manager)
            (void)m_manager->set_texture(stage, texture);
        else
            (void)m_device.set_texture(stage, texture);
    }
}

GfxResult HeadlessEffect::commit_changes()
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (m_pass < 0) {
            m_state->call_error("effect " + m_path + ": commit_changes outside a pass");
            return GfxResult::invalid_call;
        }
        // Counts only commits made inside a pass; refused ones return above.
        ++m_commits;
    }
    send_pass_state(false);
    return GfxResult::ok;
}

// Leaves m_begun set, so another begin_pass may follow before end.
GfxResult HeadlessEffect::end_pass()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_pass < 0) {
        m_state->call_error("effect " + m_path + ": end_pass outside a pass");
        return GfxResult::invalid_call;
    }
    m_pass = -1;
    m_state->active_technique.clear();
    return GfxResult::ok;
}

GfxResult HeadlessEffect::end()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (!m_begun || m_pass >= 0) {
        m_state->call_error("effect " + m_path + ": end without begin or inside a pass");
        return GfxResult::invalid_call;
    }
    m_begun = false;
    return GfxResult::ok;
}

// Looks up a parameter for the setters and reports an unknown handle under the name of the calling
// method. The caller must hold the state's mutex, as call_error works on the shared state.
const EffectValues::Slot* HeadlessEffect::slot(EffectHandle parameter, const char* call)
{
    const EffectValues::Slot* found = m_values.slot(parameter);
    if (!found)
        m_state->call_error("effect " + m_path + ": " + call + " with parameter handle " + std::to_string(parameter));
    return found;
}

GfxResult HeadlessEffect::set_ints(EffectHandle parameter, const int32_t* values, uint32_t count)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    const EffectValues::Slot* target = slot(parameter, "set_ints");
    if (!target)
        return GfxResult::invalid_call;
    if (m_state->recording)
        m_state->record("effect.set", target->name);
    if (!m_values.set_ints(*target, values, count)) {
        m_state->call_error("effect " + m_path + ": " + std::to_string(count) + " integers for " + target->name);
        return GfxResult::invalid_call;
    }
    // Set for any parameter type and even when the value is the same as before; send_pass_state
    // looks only at those with a stage.
    m_texture_changed[target->parameter] = true;
    return GfxResult::ok;
}

GfxResult HeadlessEffect::set_floats(EffectHandle parameter, const float* values, uint32_t count)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    const EffectValues::Slot* target = slot(parameter, "set_floats");
    if (!target)
        return GfxResult::invalid_call;
    if (m_state->recording)
        m_state->record("effect.set", target->name);
    if (!m_values.set_floats(*target, values, count)) {
        m_state->call_error("effect " + m_path + ": " + std::to_string(count) + " floats for " + target->name);
        return GfxResult::invalid_call;
    }
    return GfxResult::ok;
}

GfxResult HeadlessEffect::set_int(EffectHandle parameter, int32_t value) { return set_ints(parameter, &value, 1); }

GfxResult HeadlessEffect::set_bool(EffectHandle parameter, bool value)
{
    const int32_t number = value ? 1 : 0;
    return set_ints(parameter, &number, 1);
}

GfxResult HeadlessEffect::set_float(EffectHandle parameter, float value) { return set_floats(parameter, &value, 1); }

// Checks the type under the lock, then releases it before set_ints, which locks again and does the
// storing, flagging and recording.
GfxResult HeadlessEffect::set_texture(EffectHandle parameter, TextureId texture)
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        const EffectValues::Slot* target = slot(parameter, "set_texture");
        if (!target)
            return GfxResult::invalid_call;
        if (m_description.parameters[target->parameter].type != EffectParameterType::texture) {
            m_state->call_error("effect " + m_path + ": a texture for " + target->name);
            return GfxResult::invalid_call;
        }
    }
    const int32_t value = static_cast<int32_t>(texture);
    return set_ints(parameter, &value, 1);
}

// Safe to repeat: the counter moves only on the change from not lost to lost. Stored values stay
// as they are, and begin refuses until on_reset_device.
GfxResult HeadlessEffect::on_lost_device()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (!m_lost)
        --m_state->stats.effects_not_lost;
    m_lost = true;
    return GfxResult::ok;
}

GfxResult HeadlessEffect::on_reset_device()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_lost)
        ++m_state->stats.effects_not_lost;
    m_lost = false;
    return GfxResult::ok;
}

std::vector<float> HeadlessEffect::float_values(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_values.float_values(name);
}

std::vector<int32_t> HeadlessEffect::int_values(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_values.int_values(name);
}

// Takes no lock of its own because int_values does; holding it here would deadlock.
TextureId HeadlessEffect::texture_value(const std::string& name) const
{
    const std::vector<int32_t> values = int_values(name);
    return values.empty() ? 0 : static_cast<TextureId>(values[0]);
}

// On failure out stays empty and errors names the path; the return value tells an injected fault,
// a missing file and a parse error apart.
GfxResult HeadlessDevice::create_effect_from_file(const std::string& path, const std::vector<EffectMacro>& macros,
                                                  uint32_t flags, std::unique_ptr<Effect>& out, std::string& errors)
{
    out.reset();
    errors.clear();
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->record("create_effect_from_file", path);
        // Taken before the file is read, so a pending fault is used up even when the path does not
        // exist.
        if (const GfxResult fault = m_state->take_creation_fault(HeadlessObjectKind::effect); fault != GfxResult::ok) {
            errors = path + ": the effect could not be created";
            return fault;
        }
    }
    const std::optional<std::string> text = read_file(resolve_path(path));
    if (!text) {
        errors = path + ": file not found";
        return GfxResult::not_found;
    }
    EffectDescription description;
    std::string error;
    if (!parse_effect_description(*text, description, error)) {
        errors = path + "(" + error + ")";
        return GfxResult::invalid_data;
    }
    (void)flags;
    // The effect's constructor locks the state's mutex, so it must not be held here. The effect
    // keeps a reference to this device and sends its textures there when it has no manager.
    out = std::make_unique<HeadlessEffect>(*this, m_state, path, std::move(description), macros);
    return GfxResult::ok;
}

}  // namespace zyn::platform
