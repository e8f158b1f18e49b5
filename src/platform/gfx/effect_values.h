#pragma once
// The values of an effect's parameters, as every backend keeps them: the
// names the engine may ask for (a parameter, and each element of an array
// parameter as "name[i]") with the handles an effect hands out for them,
// and the values set, per parameter (booleans, integers and textures as
// integers, the rest as floats).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/effect.h"
#include "platform/gfx/effect_description.h"

namespace zyn::platform {

class EffectValues {
public:
    // A parameter or one element of an array parameter.
    struct Slot {
        std::string name;
        uint32_t parameter = 0;  // index into the description's parameters
        uint32_t first = 0;      // first value of the slot within the parameter's storage
        uint32_t count = 0;      // values of the slot
    };

    explicit EffectValues(const EffectDescription& description);

    // 0 when no parameter or element has the name.
    [[nodiscard]] EffectHandle find(const char* name) const;
    // Null for a handle that is not one of these.
    [[nodiscard]] const Slot* slot(EffectHandle handle) const;
    [[nodiscard]] bool is_int_type(uint32_t parameter) const;
    [[nodiscard]] EffectParameterType type(uint32_t parameter) const { return m_types[parameter]; }

    // False when the slot holds the other kind of value or fewer values.
    bool set_ints(const Slot& slot, const int32_t* values, uint32_t count);
    bool set_floats(const Slot& slot, const float* values, uint32_t count);

    [[nodiscard]] const std::vector<float>& floats(uint32_t parameter) const { return m_values[parameter].floats; }
    [[nodiscard]] const std::vector<int32_t>& ints(uint32_t parameter) const { return m_values[parameter].ints; }
    // The values of a name (all elements of a whole parameter); empty when none.
    [[nodiscard]] std::vector<float> float_values(const std::string& name) const;
    [[nodiscard]] std::vector<int32_t> int_values(const std::string& name) const;

private:
    struct Values {
        std::vector<float> floats;
        std::vector<int32_t> ints;
    };
    std::vector<EffectParameterType> m_types;
    std::vector<Slot> m_slots;
    std::vector<Values> m_values;  // one per parameter of the description
};

}  // namespace zyn::platform
