#pragma once
// SlotArray: the script machine's growable array of 64-bit slot values that
// scripts keep on records (a team's slots, a mission object's slots). A
// read beyond the end yields 0; a write to slot n first grows the array to
// n + 1 slots. A negative slot is never valid: reads give 0, writes are
// refused.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zyn::script {

class SlotArray {
public:
    [[nodiscard]] int64_t get(int32_t slot) const
    {
        return slot >= 0 && static_cast<size_t>(slot) < m_values.size() ? m_values[static_cast<size_t>(slot)] : 0;
    }
    bool set(int32_t slot, int64_t value)
    {
        if (slot < 0)
            return false;
        if (static_cast<size_t>(slot) >= m_values.size())
            m_values.resize(static_cast<size_t>(slot) + 1, 0);
        m_values[static_cast<size_t>(slot)] = value;
        return true;
    }
    void clear() { m_values.clear(); }
    [[nodiscard]] int32_t size() const { return static_cast<int32_t>(m_values.size()); }

private:
    std::vector<int64_t> m_values;
};

}  // namespace zyn::script
