#pragma once
// Random bytes from the operating system's source, for values an outsider
// must not be able to predict (connection keys).

#include <cstddef>

namespace zyn::platform {

// Fills the buffer; false when the source cannot deliver (the buffer is then unspecified).
[[nodiscard]] bool fill_system_random(void* buffer, size_t byte_count);

}  // namespace zyn::platform
