#pragma once
// The extension's objects behind script handles: the handle pool of its
// arrays and dictionaries, registering and freeing them, and the typed
// lookups that report a bad handle as a script error.

#include <cstdint>
#include <memory>

#include "core/context/handle_pool.h"

namespace zyn::extension {

class KeyValueDictionary;
class MultiArray;

// The arrays and dictionaries by script handle, kept across games. The two
// types are registered at construction, "dictionary" first; the pool is
// cleared at exit.
struct ScriptHandles {
    ScriptHandles();
    ~ScriptHandles();
    ScriptHandles(const ScriptHandles&) = delete;
    ScriptHandles& operator=(const ScriptHandles&) = delete;

    core::HandlePool handle_pool;
    core::HandleTypeTag dictionary_type_tag = nullptr;
    core::HandleTypeTag array_type_tag = nullptr;
};
ScriptHandles& script_handles();

// The dictionary or the valid array behind a script handle; otherwise the
// script error "operand [%i] is not a valid dictionary" (or "... array") and null.
[[nodiscard]] KeyValueDictionary* get_dictionary(int32_t handle);
[[nodiscard]] MultiArray* get_array(int32_t handle);

// Registers the object under its type's tag and returns the handle.
[[nodiscard]] int32_t register_dictionary(std::unique_ptr<KeyValueDictionary> dictionary);
[[nodiscard]] int32_t register_array(std::unique_ptr<MultiArray> array);
// Destroys the object and releases its handle; a handle of another type,
// free or out of range changes nothing.
void free_dictionary(int32_t handle);
void free_array(int32_t handle);

// Destroys every registered array and dictionary and releases their
// handles, for tests that need a clean pool. The program itself leaves the
// objects still registered at exit to the end of the process.
void destroy_script_objects();

}  // namespace zyn::extension
