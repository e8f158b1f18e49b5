#pragma once
// The extension's objects behind script handles: registering new arrays and
// dictionaries in the game context's handle pool, freeing them, and the
// typed lookups (GameContext::get_dictionary and get_array, defined here)
// that report a bad handle as a script error.

#include <cstdint>
#include <memory>

class KeyValueDictionary;
class MultiArray;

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
