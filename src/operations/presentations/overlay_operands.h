#pragma once
// What the presentation operations share in reading their operands: the
// running presentation (the operations that need one end silently without
// it), an overlay operand checked against its list, a text operand checked
// and expanded, and a milliseconds operand as seconds.

#include <cstdint>
#include <optional>

#include "core/math/vec2.h"
#include "core/text/engine_string.h"

namespace zyn::script {
struct OperationCall;
}
namespace zyn::ui {
class Presentation;
}

namespace zyn::operations {

// The running presentation when operand i names one of its overlays; null
// (with "Invalid Overlay ID: %d" reported) otherwise.
[[nodiscard]] ui::Presentation* presentation_with_overlay(const script::OperationCall& call, int32_t operand);
// The expanded text of string operand i, or nothing after its check reported.
[[nodiscard]] std::optional<core::EngineString> checked_text(const script::OperationCall& call, int32_t operand);
// The (x, y) of position register operand i's origin, or nothing after its check reported.
[[nodiscard]] std::optional<core::Vec2> register_xy(const script::OperationCall& call, int32_t operand);
// A time operand in milliseconds, as seconds.
[[nodiscard]] float milliseconds_to_seconds(int32_t milliseconds);

}  // namespace zyn::operations
