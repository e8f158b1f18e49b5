#pragma once
// Named shared memory that another program publishes (the positional-audio
// link of a voice chat program). The engine only ever opens an existing
// object; it never creates one.

#include <cstddef>
#include <string>

namespace zyn::platform {

// Maps `size` bytes of the existing shared-memory object `name` (a plain
// name without '/') for reading and writing. Null when there is no such
// object, the name is refused, or the object cannot be mapped. The mapping
// is never undone: it stays until the process ends.
void* map_existing_shared_memory(const std::string& name, size_t size);

}  // namespace zyn::platform
