/*
 * Ties script handles to heap objects. Registering gives the object up to the context's handle
 * pool under its type's tag, lookups cast what the pool holds under that tag, and freeing deletes
 * the object before its slot is released. The casts are unchecked, so the tag passed to the pool
 * must belong to the type cast to.
 */
#include "extension/script_handles.h"

#include "core/game_context.h"
#include "extension/key_value_dictionary.h"
#include "extension/multi_array.h"
#include "script/script_errors.h"

KeyValueDictionary* GameContext::get_dictionary(int32_t handle)
{
    auto* dictionary = static_cast<KeyValueDictionary*>(handle_pool.get(dictionary_type_tag, handle));
    if (dictionary == nullptr)
        report_script_error("operand [%i] is not a valid dictionary", handle);
    return dictionary;
}

MultiArray* GameContext::get_array(int32_t handle)
{
    auto* array = static_cast<MultiArray*>(handle_pool.get(array_type_tag, handle));
    if (array == nullptr || !array->is_valid()) {
        report_script_error("operand [%i] is not a valid array", handle);
        return nullptr;
    }
    return array;
}

int32_t register_dictionary(std::unique_ptr<KeyValueDictionary> dictionary)
{
    GameContext& context = game_context();
    return context.handle_pool.allocate(context.dictionary_type_tag, dictionary.release());
}

int32_t register_array(std::unique_ptr<MultiArray> array)
{
    GameContext& context = game_context();
    return context.handle_pool.allocate(context.array_type_tag, array.release());
}

void free_dictionary(int32_t handle)
{
    GameContext& context = game_context();
    delete static_cast<KeyValueDictionary*>(context.handle_pool.get(context.dictionary_type_tag, handle));
    context.handle_pool.release(context.dictionary_type_tag, handle);
}

void free_array(int32_t handle)
{
    GameContext& context = game_context();
    // Asks the pool rather than get_array, so an array that fails is_valid is still deleted and a
    // bad handle raises no script error; deleting null does nothing.
    delete static_cast<MultiArray*>(context.handle_pool.get(context.array_type_tag, handle));
    context.handle_pool.release(context.array_type_tag, handle);
}

void destroy_script_objects()
{
    const HandlePool& pool = game_context().handle_pool;
    // Each slot is tried as both types, since the call with the wrong tag changes nothing.
    for (int32_t handle = 0; handle < pool.slot_count(); ++handle) {
        free_dictionary(handle);
        free_array(handle);
    }
}
