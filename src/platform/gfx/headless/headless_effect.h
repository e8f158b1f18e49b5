#pragma once
// The headless device's effect: techniques and parameters by the names of
// its effect description file, every value set kept so that tests can read
// what the engine gave the effect, and its use checked (passes only inside
// begin and end, no technique change while one runs).

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/effect.h"
#include "platform/gfx/effect_description.h"
#include "platform/gfx/effect_values.h"
#include "platform/gfx/headless/headless_graphics.h"

namespace zyn::platform {

class HeadlessDevice;

// A pass sends its texture parameters to the sampler stages in the order
// the description lists them (the first texture parameter on stage 0): all
// that hold a texture at begin_pass, the changed ones at commit_changes.
// Its shaders are the technique's; without a state manager every
// begin_pass binds them.
class HeadlessEffect final : public Effect {
public:
    HeadlessEffect(HeadlessDevice& device, std::shared_ptr<HeadlessGraphicsBackend::State> state, std::string path,
                   EffectDescription description, std::vector<EffectMacro> macros);
    ~HeadlessEffect() override;

    EffectHandle get_technique_by_name(const char* name) override;
    EffectHandle get_parameter_by_name(const char* name) override;
    GfxResult set_technique(EffectHandle technique) override;
    [[nodiscard]] EffectHandle current_technique() const override;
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
    GfxResult on_lost_device() override;
    GfxResult on_reset_device() override;
    void set_state_manager(EffectStateManager* manager) override { m_manager = manager; }

    // What tests look at: the values of a parameter (all its elements), by name.
    [[nodiscard]] std::vector<float> float_values(const std::string& name) const;
    [[nodiscard]] std::vector<int32_t> int_values(const std::string& name) const;
    [[nodiscard]] TextureId texture_value(const std::string& name) const;
    [[nodiscard]] const std::string& technique_name(EffectHandle technique) const;
    [[nodiscard]] const std::string& path() const { return m_path; }
    [[nodiscard]] const std::vector<EffectMacro>& macros() const { return m_macros; }
    [[nodiscard]] int32_t commit_count() const { return m_commits; }
    [[nodiscard]] bool is_lost() const { return m_lost; }

private:
    const EffectValues::Slot* slot(EffectHandle parameter, const char* call);
    // Sends the pass's shaders (at begin_pass) and textures to the manager
    // or the device; called without the state's lock.
    void send_pass_state(bool begin);

    HeadlessDevice& m_device;
    EffectStateManager* m_manager = nullptr;
    std::vector<int32_t> m_texture_stage;  // per parameter; -1 for other types
    std::vector<bool> m_texture_changed;   // per parameter, since the last send

    std::shared_ptr<HeadlessGraphicsBackend::State> m_state;
    std::string m_path;
    EffectDescription m_description;
    std::vector<EffectMacro> m_macros;
    EffectValues m_values;
    EffectHandle m_technique = 0;
    bool m_begun = false;
    int32_t m_pass = -1;
    int32_t m_commits = 0;
    bool m_lost = false;
};

}  // namespace zyn::platform
