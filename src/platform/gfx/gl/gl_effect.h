#pragma once
// An effect of the GL device: the techniques and parameters come from the
// effect's description file (effect_description.h), each technique runs
// the GLSL program of its family (gl_programs.h), and the parameter values
// are kept here and sent to the program as uniforms of the same names at
// begin_pass and commit_changes. Texture parameters bind the unit the
// programs read them from, with the sampling the original effect gave that
// sampler (filtered and wrapped; shadow, depth and screen textures clamped).
// The effect's macros that hold numbers (the post-effect settings, the
// switches) become uniforms of the same names.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/effect.h"
#include "platform/gfx/effect_description.h"
#include "platform/gfx/effect_values.h"

namespace zyn::platform {

class GlDevice;
struct GlProgram;

// A macro's numbers, sent as a uniform of its name: one int, one float or a vec4.
struct GlEffectMacro {
    std::string name;
    std::array<float, 4> values{};
    uint32_t count = 0;
    bool integer = true;  // its one number is written without a point or exponent
};

class GlEffect final : public Effect {
public:
    GlEffect(GlDevice& device, std::string path, EffectDescription description,
             const std::vector<EffectMacro>& macros = {});
    ~GlEffect() override;

    EffectHandle get_technique_by_name(const char* name) override;
    EffectHandle get_parameter_by_name(const char* name) override;
    GfxResult set_technique(EffectHandle technique) override;
    [[nodiscard]] EffectHandle current_technique() const override { return m_technique; }
    GfxResult begin(uint32_t flags, uint32_t& passes) override;
    GfxResult begin_pass(uint32_t pass) override;
    GfxResult commit_changes() override;
    GfxResult end_pass() override;
    GfxResult end() override;
    GfxResult set_int(EffectHandle parameter, int32_t value) override;
    GfxResult set_bool(EffectHandle parameter, bool value) override;
    GfxResult set_float(EffectHandle parameter, float value) override;
    GfxResult set_floats(EffectHandle parameter, const float* values, uint32_t count) override;
    GfxResult set_ints(EffectHandle parameter, const int32_t* values, uint32_t count) override;
    GfxResult set_texture(EffectHandle parameter, TextureId texture) override;
    GfxResult on_lost_device() override { return GfxResult::ok; }
    GfxResult on_reset_device() override { return GfxResult::ok; }
    // The GL effect filters its own repeats: a program is bound only when
    // it is not the one in use and only changed values reach it, and it
    // sets no render states; so it takes no state manager.
    void set_state_manager(EffectStateManager*) override {}

private:
    // Where this effect's values go in one program: each value parameter's
    // uniform, each texture parameter's bound-flag uniform, each macro's
    // (-1: the program has none). Found by name once per program, the
    // first time the effect sends to it; every later send is by index.
    struct ProgramLocations {
        bool found = false;
        std::vector<int32_t> parameters;
        std::vector<int32_t> macros;
    };
    const ProgramLocations& locations_in(const GlProgram& program);
    // Sends the values changed since the program's last send of this
    // effect's values, or all of them when it last held another effect's;
    // the device's lock is held.
    void send_values(const GlProgram& program);
    void send_value(uint32_t parameter, int32_t location);
    // `changed`: the texture changed since the program's last send; its
    // sampling is set again then, or when `resample` says the technique's
    // clamping changed.
    void bind_texture(uint32_t parameter, int32_t bound_location, bool changed, bool resample);
    void send_macros(const ProgramLocations& at);
    void note_change(uint32_t parameter);

    GlDevice& m_device;
    std::string m_path;
    EffectDescription m_description;
    EffectValues m_values;
    // The effect counts its changes; each parameter keeps the count of its
    // last change, each program the count at its last send, so a program
    // gets what changed since it last held these values, whichever other
    // programs ran in between.
    uint64_t m_change_count = 1;
    std::vector<uint64_t> m_changed_at;
    // The parameters changed, in order: entry k is change m_log_base + k + 1.
    // A program sent to since m_log_base gets only the entries after its
    // send (a draw changes a few of many parameters); an older one looks at
    // every parameter's count. Emptied when it grows long.
    std::vector<uint32_t> m_change_log;
    uint64_t m_log_base = 1;
    // Where each texture parameter is bound and how it is sampled, found
    // from its name once rather than at every send (unit -1: not a texture
    // the programs read).
    struct TextureSlot {
        int32_t unit = -1;
        bool clamped = false;
        bool point = false;
    };
    std::vector<TextureSlot> m_texture_slots;
    std::vector<uint32_t> m_bound_textures;     // the texture parameters with a unit
    std::vector<ProgramLocations> m_locations;  // by program family
    std::vector<GlEffectMacro> m_macros;
    EffectHandle m_technique = 0;
    bool m_begun = false;
    int32_t m_pass = -1;
    bool m_clamp_textures = false;   // the running technique samples every texture clamped
    bool m_sampled_clamped = false;  // the clamping the bound textures' sampling was last set for
};

}  // namespace zyn::platform
