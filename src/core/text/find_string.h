#pragma once
// Looking a text up in a list of texts.

#include <cstdint>
#include <vector>

#include "core/text/engine_string.h"

namespace zyn::core {

// Index of the first entry equal to the text (length first, then the
// bytes), or -1 when none is.
int32_t find_string_in_vector(const std::vector<EngineString>& strings, const EngineString& text);

}  // namespace zyn::core
