#pragma once
// An effect: a set of named techniques, each with its passes, and named
// parameters that the techniques read. The engine addresses both by name,
// keeps the handles it was given and sets parameter values between draws;
// a pass's shaders and textures reach the device at begin_pass and
// commit_changes. How a backend turns an effect file into techniques is its
// own: the headless backend reads the names from an effect description file,
// a drawing backend builds a program per technique family.

#include <cstdint>
#include <string>

#include "platform/gfx/gfx_types.h"

namespace zyn::platform {

// A technique or parameter of one effect; 0 is none.
using EffectHandle = uint32_t;

struct EffectMacro {
    std::string name;
    std::string definition;
};

// Creation flags.
constexpr uint32_t kEffectNotCloneable = 0x800;
constexpr uint32_t kEffectLargeAddressAware = 0x20000;
// Flags of Effect::begin: the effect leaves the device's states, shaders and
// samplers as the passes set them.
constexpr uint32_t kEffectDoNotSaveState = 0x1;
constexpr uint32_t kEffectDoNotSaveShaderState = 0x2;
constexpr uint32_t kEffectDoNotSaveSamplerState = 0x4;

// A technique pass's shaders: a backend's own program ids; 0 is none.
using EffectShaderId = uint32_t;

// What an effect's passes send to the device goes through a state manager
// when one is set: textures of the sampler stages, the pass's shaders, the
// render and sampler states of the pass. The manager passes them to the
// device or drops them; a backend whose effect binds its own programs asks
// the manager whether a shader must be bound (true) or is bound already.
class EffectStateManager {
public:
    virtual ~EffectStateManager() = default;
    virtual GfxResult set_texture(uint32_t stage, TextureId texture) = 0;
    [[nodiscard]] virtual bool change_vertex_shader(EffectShaderId shader) = 0;
    [[nodiscard]] virtual bool change_pixel_shader(EffectShaderId shader) = 0;
    virtual GfxResult set_render_state(RenderState state, uint32_t value) = 0;
    virtual GfxResult set_sampler_state(uint32_t sampler, SamplerState state, uint32_t value) = 0;
};

class Effect {
public:
    virtual ~Effect() = default;

    // 0 when the effect has no technique or parameter of that name. A
    // parameter array also answers its elements as "name[i]".
    [[nodiscard]] virtual EffectHandle get_technique_by_name(const char* name) = 0;
    [[nodiscard]] virtual EffectHandle get_parameter_by_name(const char* name) = 0;

    virtual GfxResult set_technique(EffectHandle technique) = 0;
    [[nodiscard]] virtual EffectHandle current_technique() const = 0;
    // Starts the current technique; `passes` receives its pass count.
    virtual GfxResult begin(uint32_t flags, uint32_t& passes) = 0;
    virtual GfxResult begin_pass(uint32_t pass) = 0;
    // Sends parameter changes made inside a pass to the device.
    virtual GfxResult commit_changes() = 0;
    virtual GfxResult end_pass() = 0;
    virtual GfxResult end() = 0;

    virtual GfxResult set_int(EffectHandle parameter, int32_t value) = 0;
    virtual GfxResult set_bool(EffectHandle parameter, bool value) = 0;
    virtual GfxResult set_float(EffectHandle parameter, float value) = 0;
    // Vectors, matrices (16 floats, row by row) and arrays of them.
    virtual GfxResult set_floats(EffectHandle parameter, const float* values, uint32_t count) = 0;
    virtual GfxResult set_ints(EffectHandle parameter, const int32_t* values, uint32_t count) = 0;
    virtual GfxResult set_texture(EffectHandle parameter, TextureId texture) = 0;

    // Around a reset of a plain device: the effect lets go of the device's
    // default-pool objects, then takes them again.
    virtual GfxResult on_lost_device() = 0;
    virtual GfxResult on_reset_device() = 0;

    // Null: the passes reach the device directly. The manager outlives its
    // use by the effect (the caller sets null before letting it go).
    virtual void set_state_manager(EffectStateManager* manager) = 0;
};

}  // namespace zyn::platform
