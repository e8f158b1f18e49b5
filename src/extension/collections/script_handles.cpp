/*
 * Keeps the extension's dictionaries and arrays alive behind integer handles, with one pool shared
 * by every function here. Registering moves an object from its unique_ptr into the pool, a lookup
 * turns the handle back into a typed pointer, and freeing deletes the object and gives the slot
 * back. The pool stores untyped pointers, so the type tag passed with each handle is what makes
 * the static_casts valid.
 */
#include "extension/collections/script_handles.h"

#include "extension/collections/key_value_dictionary.h"
#include "extension/collections/multi_array.h"
#include "script/interpreter/script_errors.h"

namespace zyn::extension {

ScriptHandles::ScriptHandles()
{
    dictionary_type_tag = handle_pool.add_type_name("dictionary");
    array_type_tag = handle_pool.add_type_name("array");
}

ScriptHandles::~ScriptHandles() { handle_pool.clear(); }

ScriptHandles& script_handles()
{
    // Built on the first call, so both type tags exist before any handle can be registered or
    // looked up.
    static ScriptHandles handles;
    return handles;
}

KeyValueDictionary* get_dictionary(int32_t handle)
{
    const ScriptHandles& handles = script_handles();
    auto* dictionary = static_cast<KeyValueDictionary*>(handles.handle_pool.get(handles.dictionary_type_tag, handle));
    if (dictionary == nullptr)
        script::report_script_error("operand [%i] is not a valid dictionary", handle);
    return dictionary;
}

MultiArray* get_array(int32_t handle)
{
    const ScriptHandles& handles = script_handles();
    auto* array = static_cast<MultiArray*>(handles.handle_pool.get(handles.array_type_tag, handle));
    // An array must also pass is_valid(), so a non-null pointer can still end in the script error.
    if (array == nullptr || !array->is_valid()) {
        script::report_script_error("operand [%i] is not a valid array", handle);
        return nullptr;
    }
    return array;
}

int32_t register_dictionary(std::unique_ptr<KeyValueDictionary> dictionary)
{
    ScriptHandles& handles = script_handles();
    return handles.handle_pool.allocate(handles.dictionary_type_tag, dictionary.release());
}

int32_t register_array(std::unique_ptr<MultiArray> array)
{
    ScriptHandles& handles = script_handles();
    return handles.handle_pool.allocate(handles.array_type_tag, array.release());
}

void free_dictionary(int32_t handle)
{
    ScriptHandles& handles = script_handles();
    // The pointer is fetched before the slot is released, and deleting null does nothing.
    delete static_cast<KeyValueDictionary*>(handles.handle_pool.get(handles.dictionary_type_tag, handle));
    handles.handle_pool.release(handles.dictionary_type_tag, handle);
}

void free_array(int32_t handle)
{
    ScriptHandles& handles = script_handles();
    // Looks in the pool directly instead of through get_array(), so an invalid array can still be
    // freed, without a script error.
    delete static_cast<MultiArray*>(handles.handle_pool.get(handles.array_type_tag, handle));
    handles.handle_pool.release(handles.array_type_tag, handle);
}

void destroy_script_objects()
{
    const core::HandlePool& pool = script_handles().handle_pool;
    // Each handle is tried as both types; the tag that does not fit finds nothing to free.
    for (int32_t handle = 0; handle < pool.slot_count(); ++handle) {
        free_dictionary(handle);
        free_array(handle);
    }
}

}  // namespace zyn::extension
