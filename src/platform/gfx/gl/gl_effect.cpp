/*
 * Keeps an effect's parameter values on the CPU and sends them as uniforms and texture bindings to
 * the GLSL program that the chosen technique's name selects. The calls nest: set_technique, begin,
 * begin_pass, any number of setter and commit_changes rounds, end_pass, end; a call out of turn
 * answers invalid_call. Setters only store a value and number the change. Each program remembers
 * which effect last sent to it and at which change number, so begin_pass and commit_changes send
 * just what is newer, or everything when another effect has used the program since.
 */
#include "platform/gfx/gl/gl_effect.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/fs/file_system.h"
#include "platform/gfx/gl/gl_device.h"
#include "platform/gfx/gl/gl_programs.h"

namespace zyn::platform {
namespace {

// Changes the log keeps before it starts again; a program not sent to
// since then looks at every parameter once.
constexpr size_t kChangeLogLength = 1024;

// The numbers of a macro's text: "((int)2)" holds 2, "(float4( 1.0f, 2.0f,
// 3.0f, 4.0f ))" holds four (the 4 of float4 belongs to a word); at most four.
GlEffectMacro parse_macro(const EffectMacro& macro)
{
    GlEffectMacro out;
    out.name = macro.name;
    const std::string& text = macro.definition;
    for (size_t i = 0; i < text.size() && out.count < out.values.size();) {
        const char c = text[i];
        const bool starts_number = std::isdigit(static_cast<unsigned char>(c)) ||
                                   ((c == '-' || c == '.') && i + 1 < text.size() &&
                                    (std::isdigit(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '.'));
        // A digit straight after a letter, digit or underscore is part of a name: in "float4(
        // 1.0f" the 4 is skipped and 1.0 is the first value.
        const bool in_word = i > 0 && (std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_');
        if (!starts_number || in_word) {
            ++i;
            continue;
        }
        char* end = nullptr;
        const float value = std::strtof(text.c_str() + i, &end);
        const size_t length = static_cast<size_t>(end - (text.c_str() + i));
        if (length == 0) {
            ++i;
            continue;
        }
        // The search may run past this number, so the hit counts only inside its length. In "2,
        // 1.5" the point at index 4 leaves the 2 an integer; the 1.5 then clears the flag for the
        // whole macro.
        if (text.find_first_of(".eE", i) < i + length)
            out.integer = false;
        out.values[out.count++] = value;
        i += length;
        while (i < text.size() && (text[i] == 'f' || text[i] == 'F'))
            ++i;
    }
    return out;
}

}  // namespace

// The effect keeps a reference to the device and uses it again in its destructor, so the device
// must outlive it. The values are built from the member description, because the argument has
// already been moved from.
GlEffect::GlEffect(GlDevice& device, std::string path, EffectDescription description,
                   const std::vector<EffectMacro>& macros)
    : m_device(device)
    , m_path(std::move(path))
    , m_description(std::move(description))
    , m_values(m_description)
    , m_changed_at(m_description.parameters.size(), 1)
    , m_texture_slots(m_description.parameters.size())
    , m_locations(static_cast<size_t>(GlProgramFamily::count))
{
    // Texture parameters get their unit and sampling from their names, once. Those without a unit
    // (below 0) stay out of m_bound_textures, so bind_texture can use the unit without testing it.
    for (uint32_t i = 0; i < m_description.parameters.size(); ++i) {
        const EffectParameterInfo& parameter = m_description.parameters[i];
        if (parameter.type != EffectParameterType::texture)
            continue;
        const GlTextureSampling sampling = gl_texture_sampling(parameter.name);
        m_texture_slots[i] = {gl_texture_unit(parameter.name), sampling.clamped, sampling.point};
        if (m_texture_slots[i].unit >= 0)
            m_bound_textures.push_back(i);
    }
    for (const EffectMacro& macro : macros) {
        GlEffectMacro parsed = parse_macro(macro);
        // Macros whose text holds no number have nothing to send and are dropped.
        if (parsed.count > 0)
            m_macros.push_back(std::move(parsed));
    }
    GlDevice::Use use(m_device);
    m_device.count_effect(1);
}

// Programs recognise the last sender by its address. Without forgetting it here, a new effect
// allocated at the same address would pass for this one and its values would not be sent in full.
GlEffect::~GlEffect()
{
    GlDevice::Use use(m_device);
    m_device.programs().forget_values_from(this);
    m_device.count_effect(-1);
}

// Handles are the index plus one, so that 0 can mean not found; users of m_technique subtract the
// one again.
EffectHandle GlEffect::get_technique_by_name(const char* name)
{
    for (size_t i = 0; i < m_description.techniques.size(); ++i) {
        if (m_description.techniques[i].name == name)
            return static_cast<EffectHandle>(i + 1);
    }
    return 0;
}

EffectHandle GlEffect::get_parameter_by_name(const char* name) { return m_values.find(name); }

// Refused between begin and end, since begin_pass and end work on the technique that begin
// reported the passes of.
GfxResult GlEffect::set_technique(EffectHandle technique)
{
    if (technique == 0 || technique > m_description.techniques.size() || m_begun)
        return GfxResult::invalid_call;
    m_technique = technique;
    return GfxResult::ok;
}

GfxResult GlEffect::begin(uint32_t flags, uint32_t& passes)
{
    passes = 0;
    if (m_begun || m_technique == 0)
        return GfxResult::invalid_call;
    m_begun = true;
    passes = m_description.techniques[m_technique - 1].passes;
    return GfxResult::ok;
}

// The program depends on the technique's name alone; the pass number is checked against the
// technique's count and then only marks the pass as open.
GfxResult GlEffect::begin_pass(uint32_t pass)
{
    if (!m_begun || m_pass >= 0 || pass >= m_description.techniques[m_technique - 1].passes)
        return GfxResult::invalid_call;
    GlDevice::Use use(m_device);
    if (!use.current())
        return GfxResult::device_lost;
    std::string errors;
    const GlProgramFamily family = gl_program_family(m_description.techniques[m_technique - 1].name);
    const GlProgram* program = m_device.programs().get(family, errors);
    if (!program)
        return GfxResult::invalid_call;
    // Set only once the program is there, so a failed begin_pass leaves no pass open and end still
    // succeeds.
    m_pass = static_cast<int32_t>(pass);
    // Must come before send_values, which compares it with the clamping last applied to decide on
    // new sampler states.
    m_clamp_textures = gl_technique_clamps_textures(m_description.techniques[m_technique - 1].name);
    m_device.use_program(program);
    send_values(*program);
    // Follows send_values because glUniform writes to the program in use, which send_values has
    // just selected.
    if (program->hdr_output >= 0)
        glUniform1i(program->hdr_output, gl_technique_is_hdr(m_description.techniques[m_technique - 1].name) ? 1 : 0);
    return GfxResult::ok;
}

// Values set after begin_pass stay in memory until this call or the next begin_pass, so it belongs
// before a draw that needs them.
GfxResult GlEffect::commit_changes()
{
    if (m_pass < 0)
        return GfxResult::invalid_call;
    GlDevice::Use use(m_device);
    if (const GlProgram* program = m_device.current_program(); program && use.current())
        send_values(*program);
    return GfxResult::ok;
}

// The device keeps the program until end takes it away.
GfxResult GlEffect::end_pass()
{
    if (m_pass < 0)
        return GfxResult::invalid_call;
    m_pass = -1;
    return GfxResult::ok;
}

GfxResult GlEffect::end()
{
    if (!m_begun || m_pass >= 0)
        return GfxResult::invalid_call;
    m_begun = false;
    GlDevice::Use use(m_device);
    m_device.use_program(nullptr);
    return GfxResult::ok;
}

// Looks the uniforms up once per program family and keeps the result, indexed like the parameters
// and the macros. A location of -1 marks what the program lacks, and the senders skip it. For a
// texture the location is that of its "bound" flag, not of the sampler.
const GlEffect::ProgramLocations& GlEffect::locations_in(const GlProgram& program)
{
    ProgramLocations& at = m_locations[static_cast<size_t>(program.family)];
    if (at.found)
        return at;
    at.found = true;
    at.parameters.assign(m_description.parameters.size(), -1);
    for (size_t i = 0; i < m_description.parameters.size(); ++i) {
        const EffectParameterInfo& parameter = m_description.parameters[i];
        if (parameter.type != EffectParameterType::texture)
            at.parameters[i] = program.uniform(parameter.name);
        else if (m_texture_slots[i].unit >= 0)
            at.parameters[i] = program.uniform(kGlTextureBoundPrefix + parameter.name);
    }
    for (const GlEffectMacro& macro : m_macros)
        at.macros.push_back(program.uniform(macro.name));
    return at;
}

void GlEffect::send_values(const GlProgram& program)
{
    // The glUniform calls below have no program argument, so this one must be in use first.
    m_device.use_gl_program(program.name);
    const ProgramLocations& at = locations_in(program);
    const bool all = program.values_from != this;
    // Read before the two lines below overwrite it; the new mark is the current change count, as
    // everything up to it goes out in this call.
    const uint64_t sent_at = program.values_sent_at;
    program.values_from = this;
    program.values_sent_at = m_change_count;
    if (all)
        send_macros(at);
    // Textures are bound at every send (the device's own bindings may have
    // changed in between); their sampling is set when they change.
    const bool resample = m_clamp_textures != m_sampled_clamped;
    m_sampled_clamped = m_clamp_textures;
    for (const uint32_t i : m_bound_textures) {
        const bool changed = all || m_changed_at[i] > sent_at;
        bind_texture(i, at.parameters[i], changed, changed || resample);
    }
    // Changes up to m_log_base are no longer in the log, so a program last served before that
    // compares every parameter's change number instead.
    if (all || sent_at < m_log_base) {
        for (uint32_t i = 0; i < m_description.parameters.size(); ++i) {
            if (all || m_changed_at[i] > sent_at)
                send_value(i, at.parameters[i]);
        }
    } else {
        // A parameter changed more than once since is sent at its last change only.
        for (size_t k = static_cast<size_t>(sent_at - m_log_base); k < m_change_log.size(); ++k) {
            // Entry k is change m_log_base + k + 1. With base 10 and a program served at 12, the
            // walk starts at k = 2, change 13. If a parameter changed at 13 and 15, its entry for
            // 13 does not match m_changed_at and it is sent once, at 15.
            const uint32_t i = m_change_log[k];
            if (m_changed_at[i] == m_log_base + k + 1)
                send_value(i, at.parameters[i]);
        }
    }
}

void GlEffect::bind_texture(uint32_t parameter, int32_t bound_location, bool changed, bool resample)
{
    const TextureSlot& slot = m_texture_slots[parameter];
    const TextureId texture = static_cast<TextureId>(m_values.ints(parameter)[0]);
    if (changed && bound_location >= 0)
        glUniform1i(bound_location, texture != 0 ? 1 : 0);
    // The unit keeps its earlier texture; the flag sent above as 0 is what tells the program there
    // is none.
    if (texture == 0)
        return;
    const uint32_t stage = static_cast<uint32_t>(slot.unit);
    m_device.bind_texture_locked(stage, texture);
    if (!resample)
        return;
    // Either the texture's own name or the technique can ask for clamping, which is why a change
    // of technique alone calls for resampling.
    const uint32_t address = slot.clamped || m_clamp_textures ? kAddressClamp : kAddressWrap;
    const uint32_t filter = slot.point ? kFilterPoint : kFilterLinear;
    m_device.set_sampler_state_locked(stage, SamplerState::address_u, address);
    m_device.set_sampler_state_locked(stage, SamplerState::address_v, address);
    m_device.set_sampler_state_locked(stage, SamplerState::min_filter, filter);
    m_device.set_sampler_state_locked(stage, SamplerState::mag_filter, filter);
    m_device.set_sampler_state_locked(stage, SamplerState::mip_filter, filter);
}

// Sends the whole parameter, all array elements included, even if one element changed. The log
// also lists textures, whose location is the flag's, so their case must send nothing.
void GlEffect::send_value(uint32_t parameter, int32_t location)
{
    if (location < 0)
        return;
    const EffectParameterInfo& info = m_description.parameters[parameter];
    // A plain parameter may have array length 0, and a count of 0 would upload nothing.
    const GLsizei count = static_cast<GLsizei>(std::max<uint32_t>(info.array_length, 1));
    switch (info.type) {
    case EffectParameterType::boolean:
    case EffectParameterType::integer:
        glUniform1iv(location, count, m_values.ints(parameter).data());
        break;
    case EffectParameterType::float1:
        glUniform1fv(location, count, m_values.floats(parameter).data());
        break;
    case EffectParameterType::float2:
        glUniform2fv(location, count, m_values.floats(parameter).data());
        break;
    case EffectParameterType::float3:
        glUniform3fv(location, count, m_values.floats(parameter).data());
        break;
    case EffectParameterType::float4:
        glUniform4fv(location, count, m_values.floats(parameter).data());
        break;
    // Row-by-row floats read column by column: the programs multiply M * v (see gl_programs.h).
    case EffectParameterType::float4x4:
        glUniformMatrix4fv(location, count, GL_FALSE, m_values.floats(parameter).data());
        break;
    case EffectParameterType::texture:
        break;  // bound by bind_texture
    }
}

// The values depend on the effect and not on its setters, so they go out only when the program
// last served another effect.
void GlEffect::send_macros(const ProgramLocations& at)
{
    for (size_t i = 0; i < m_macros.size(); ++i) {
        const GlEffectMacro& macro = m_macros[i];
        const int32_t location = at.macros[i];
        if (location < 0)
            continue;
        // GL rejects a float uniform set through glUniform1i, so the spelling of the macro picks
        // the call: "2" goes as an int, "2.0" as a float.
        if (macro.count == 1 && macro.integer)
            glUniform1i(location, static_cast<GLint>(macro.values[0]));
        else if (macro.count == 1)
            glUniform1f(location, macro.values[0]);
        else if (macro.count == 4)
            glUniform4fv(location, 1, macro.values.data());
    }
}

// Keeps m_change_count equal to m_log_base plus the log's length after every call, which
// send_values relies on to turn a change number into an index.
void GlEffect::note_change(uint32_t parameter)
{
    m_changed_at[parameter] = ++m_change_count;
    // With base 1 and 1024 entries the log covers changes 2 to 1025. Change 1026 empties it and
    // sets the base to 1025: a program served at 1025 can still use the log, one served at 1024
    // compares all parameters.
    if (m_change_log.size() >= kChangeLogLength) {
        m_change_log.clear();
        m_log_base = m_change_count - 1;
    }
    m_change_log.push_back(parameter);
}

// An unknown handle or a refused store changes no number, so nothing is sent again for it.
GfxResult GlEffect::set_ints(EffectHandle parameter, const int32_t* values, uint32_t count)
{
    const EffectValues::Slot* target = m_values.slot(parameter);
    if (!target || !m_values.set_ints(*target, values, count))
        return GfxResult::invalid_call;
    note_change(target->parameter);
    return GfxResult::ok;
}

GfxResult GlEffect::set_floats(EffectHandle parameter, const float* values, uint32_t count)
{
    const EffectValues::Slot* target = m_values.slot(parameter);
    if (!target || !m_values.set_floats(*target, values, count))
        return GfxResult::invalid_call;
    note_change(target->parameter);
    return GfxResult::ok;
}

GfxResult GlEffect::set_int(EffectHandle parameter, int32_t value) { return set_ints(parameter, &value, 1); }

GfxResult GlEffect::set_bool(EffectHandle parameter, bool value)
{
    const int32_t number = value ? 1 : 0;
    return set_ints(parameter, &number, 1);
}

GfxResult GlEffect::set_float(EffectHandle parameter, float value) { return set_floats(parameter, &value, 1); }

// The texture's id is stored as the parameter's integer and cast back in bind_texture. The type
// check keeps ids out of ordinary integer parameters.
GfxResult GlEffect::set_texture(EffectHandle parameter, TextureId texture)
{
    const EffectValues::Slot* target = m_values.slot(parameter);
    if (!target || m_values.type(target->parameter) != EffectParameterType::texture)
        return GfxResult::invalid_call;
    const int32_t value = static_cast<int32_t>(texture);
    return set_ints(parameter, &value, 1);
}

GfxResult GlDevice::create_effect_from_file(const std::string& path, const std::vector<EffectMacro>& macros,
                                            uint32_t flags, std::unique_ptr<Effect>& out, std::string& errors)
{
    // Cleared first, so that every failure leaves the caller with no effect. Programs are not
    // fetched here: one that cannot be had shows up as invalid_call from begin_pass.
    out.reset();
    errors.clear();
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
    out = std::make_unique<GlEffect>(*this, path, std::move(description), macros);
    return GfxResult::ok;
}

}  // namespace zyn::platform
