#pragma once
// EventValues: one received or to-be-sent event as plain values, in the
// order of its fields. Scalars take one value each (integers, flags and the
// 64-bit words in `integer`, quantised floats in `number`, vectors in
// `vector`), so a field always has the same index whatever the event
// carried: a field behind an unset flag keeps its slot and reads 0. Frames
// and the one text field of an event have slots of their own.

#include <array>
#include <cstdint>

#include "core/math/position.h"
#include "core/math/vec3.h"
#include "core/text/engine_string.h"

namespace zyn::network {

struct EventValue {
    int64_t integer = 0;
    float number = 0.0f;
    core::Vec3 vector;
};

struct EventValues {
    static constexpr int32_t kMaxValues = 40;
    static constexpr int32_t kMaxFrames = 2;

    uint16_t type = 0;
    int32_t value_count = 0;
    std::array<EventValue, kMaxValues> values{};
    int32_t frame_count = 0;
    std::array<core::Position, kMaxFrames> frames{};
    core::EngineString text;

    [[nodiscard]] int32_t int_at(int32_t i) const
    {
        return static_cast<int32_t>(values[static_cast<size_t>(i)].integer);
    }
    [[nodiscard]] int64_t wide_at(int32_t i) const { return values[static_cast<size_t>(i)].integer; }
    [[nodiscard]] float float_at(int32_t i) const { return values[static_cast<size_t>(i)].number; }
    [[nodiscard]] const core::Vec3& vector_at(int32_t i) const { return values[static_cast<size_t>(i)].vector; }

    // Appenders for builders; past kMaxValues they do nothing.
    void add_int(int64_t value);
    void add_float(float value);
    void add_vector(const core::Vec3& value);
    void add_frame(const core::Position& frame);
};

}  // namespace zyn::network
