// Opcodes 3200-3222: scripts create, fill, query, save, load and delete
// dictionaries held by handle, and pass them through HTTP as URL-encoded
// JSON. Every check reports its own script error and ends the operation,
// which stays true; only 3206 and 3207 answer a condition of their own.
// Where an operation resolves a handle and checks a file name, both run
// before either is tested, so one statement can report both. A file that
// cannot be read changes nothing and reports nothing. A save that fails (the
// file cannot be written, or its form cannot hold an entry) keeps the old
// file and reports "failed to save dictionary", as a failed array save does;
// the log says which file and why.

#include <memory>

#include "extension/collections/key_value_dictionary.h"
#include "extension/collections/script_handles.h"
#include "extension/collections/storage_file_names.h"
#include "extension/extension_families.h"
#include "operations/operand_values.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_errors.h"

namespace zyn::extension {

namespace {

constexpr const char* kTextPattern = "%s.ini";
constexpr const char* kBinaryPattern = "%s.zyndict";
constexpr const char* kJsonPattern = "%s.json";
constexpr int32_t kTextFormat = 1;
constexpr const char* kSaveFailed = "failed to save dictionary";

// Load modes: 0 clears first, 1 overwrites keys, any other keeps existing values.
constexpr int32_t kLoadClearing = 0;
constexpr int32_t kLoadOverwriting = 1;
// Copy modes of 3203: 1 overwrites, 2 adds missing keys, others do nothing.
constexpr int32_t kCopyOverwriting = 1;
constexpr int32_t kCopyMissing = 2;

KeyValueDictionary* get_dictionary_operand(const script::OperationCall& call, int32_t operand)
{
    return get_dictionary(call.ints[operand]);
}

// The dictionary of operand 0 and the cleaned file name of operand 1, or
// null. The name is checked as a string first; then the handle and the name
// are both checked before either result counts, so one statement can
// report both.
KeyValueDictionary* get_dictionary_and_file_name(const script::OperationCall& call, core::EngineString& name)
{
    if (!operations::check_string_operand(call, 1))
        return nullptr;
    KeyValueDictionary* dictionary = get_dictionary_operand(call, 0);
    const bool name_ok = check_file_name_operand(call, 1, name);
    return name_ok ? dictionary : nullptr;
}

// The same for a load, with the dictionary cleared first for load mode 0.
KeyValueDictionary* prepare_file_load(const script::OperationCall& call, core::EngineString& name)
{
    KeyValueDictionary* dictionary = get_dictionary_and_file_name(call, name);
    if (dictionary != nullptr && call.ints[2] == kLoadClearing)
        dictionary->clear();
    return dictionary;
}

const char* file_pattern(int32_t format) { return format == kTextFormat ? kTextPattern : kBinaryPattern; }

void copy_missing(const KeyValueDictionary& source, KeyValueDictionary& target)
{
    for (const auto& [key, value] : source.entries()) {
        if (!target.contains(key))
            target.set_string(key, value);
    }
}

// Loads by the mode: straight into the dictionary (after clearing it for
// mode 0), or through a temporary one whose keys fill only the gaps.
template <class Load>
void load_with_mode(KeyValueDictionary& dictionary, int32_t mode, Load load)
{
    if (mode == kLoadClearing || mode == kLoadOverwriting) {
        (void)load(dictionary);
        return;
    }
    KeyValueDictionary loaded;
    if (load(loaded))
        copy_missing(loaded, dictionary);
}

// 3200: destination.
void create_dictionary(script::OperationCall& call)
{
    call.store(register_dictionary(std::make_unique<KeyValueDictionary>()));
}

// 3201: dictionary.
void free_dictionary_operation(script::OperationCall& call)
{
    if (get_dictionary_operand(call, 0) != nullptr)
        free_dictionary(call.ints[0]);
}

// 3202: dictionary, file name, load mode, format.
void load_dictionary_file(script::OperationCall& call)
{
    core::EngineString name;
    KeyValueDictionary* dictionary = prepare_file_load(call, name);
    if (dictionary == nullptr)
        return;
    const int32_t format = call.ints[3];
    const core::EngineString path = storage_file_path(name, file_pattern(format));
    load_with_mode(*dictionary, call.ints[2], [&](KeyValueDictionary& target) {
        return format == kTextFormat ? target.load_text(path) : target.load_binary(path);
    });
}

// 3203: target, source, copy mode.
void copy_dictionary(script::OperationCall& call)
{
    KeyValueDictionary* target = get_dictionary_operand(call, 0);
    const KeyValueDictionary* source = get_dictionary_operand(call, 1);
    if (target == nullptr || source == nullptr || target == source)
        return;
    if (call.ints[2] == kCopyOverwriting) {
        for (const auto& [key, value] : source->entries())
            target->set_string(key, value);
    } else if (call.ints[2] == kCopyMissing) {
        copy_missing(*source, *target);
    }
}

// 3204: dictionary, file name, format.
void save_dictionary_file(script::OperationCall& call)
{
    core::EngineString name;
    const KeyValueDictionary* dictionary = get_dictionary_and_file_name(call, name);
    if (dictionary == nullptr)
        return;
    const int32_t format = call.ints[2];
    const core::EngineString path = storage_file_path(name, file_pattern(format));
    const bool saved = format == kTextFormat ? dictionary->save_text(path) : dictionary->save_binary(path);
    if (!saved)
        script::report_script_error("%s", kSaveFailed);
}

// 3205: dictionary.
void clear_dictionary(script::OperationCall& call)
{
    if (KeyValueDictionary* dictionary = get_dictionary_operand(call, 0))
        dictionary->clear();
}

// 3206: dictionary. True when empty, and for an invalid handle.
void dictionary_is_empty(script::OperationCall& call)
{
    const KeyValueDictionary* dictionary = get_dictionary_operand(call, 0);
    call.condition = dictionary == nullptr || dictionary->count() == 0;
}

// 3207: dictionary, key. True when the key is present (and after a failed check).
void dictionary_has_key(script::OperationCall& call)
{
    if (!operations::check_string_operand(call, 1))
        return;
    const KeyValueDictionary* dictionary = get_dictionary_operand(call, 0);
    if (dictionary != nullptr)
        call.condition = dictionary->contains(operations::get_expanded_string_operand(call, 1));
}

// 3208: destination, dictionary. 0 for an invalid handle.
void dictionary_size(script::OperationCall& call)
{
    const KeyValueDictionary* dictionary = get_dictionary_operand(call, 1);
    call.store_int(dictionary != nullptr ? dictionary->count() : 0);
}

// 3209: file name, format.
void delete_dictionary_file(script::OperationCall& call)
{
    core::EngineString name;
    if (operations::check_string_operand(call, 0) && check_file_name_operand(call, 0, name))
        delete_storage_file(storage_file_path(name, file_pattern(call.ints[1])));
}

// 3210: string register, dictionary, key, optional default.
void get_dictionary_string(script::OperationCall& call)
{
    if (!script::check_register_id(call.ints[0]) || !operations::check_string_operand(call, 2))
        return;
    const bool has_default = call.operand_count() > 3;
    if (has_default && !operations::check_string_operand(call, 3))
        return;
    const KeyValueDictionary* dictionary = get_dictionary_operand(call, 1);
    if (dictionary == nullptr)
        return;
    const core::EngineString fallback = has_default ? operations::get_expanded_string_operand(call, 3)
                                                    : core::EngineString();
    script::script_context().string_registers[call.ints[0]] =
        dictionary->get_string(operations::get_expanded_string_operand(call, 2), fallback);
}

// 3211: destination, dictionary, key, optional default. 0 for an invalid handle.
void get_dictionary_int(script::OperationCall& call)
{
    if (!operations::check_string_operand(call, 2))
        return;
    const KeyValueDictionary* dictionary = get_dictionary_operand(call, 1);
    if (dictionary == nullptr) {
        call.store(0);
        return;
    }
    const int32_t fallback = call.operand_count() > 3 ? call.ints[3] : 0;
    call.store_int(dictionary->get_int(operations::get_expanded_string_operand(call, 2), fallback));
}

// 3212: dictionary, key, value.
void set_dictionary_string(script::OperationCall& call)
{
    if (!operations::check_string_operand(call, 1) || !operations::check_string_operand(call, 2))
        return;
    if (KeyValueDictionary* dictionary = get_dictionary_operand(call, 0))
        dictionary->set_string(operations::get_expanded_string_operand(call, 1),
                               operations::get_expanded_string_operand(call, 2));
}

// 3213: dictionary, key, value.
void set_dictionary_int(script::OperationCall& call)
{
    if (!operations::check_string_operand(call, 1))
        return;
    if (KeyValueDictionary* dictionary = get_dictionary_operand(call, 0))
        dictionary->set_int(operations::get_expanded_string_operand(call, 1), call.ints[2]);
}

// 3214: string register, dictionary, index.
void get_dictionary_key(script::OperationCall& call)
{
    if (!script::check_register_id(call.ints[0]))
        return;
    if (const KeyValueDictionary* dictionary = get_dictionary_operand(call, 1)) {
        const core::EngineString none;
        script::script_context().string_registers[call.ints[0]] = dictionary->key_at(call.ints[2], none);
    }
}

// 3215: position register, dictionary, key, optional default position register.
void get_dictionary_position(script::OperationCall& call)
{
    if (!script::check_register_id(call.ints[0]) || !operations::check_string_operand(call, 2))
        return;
    const bool has_default = call.operand_count() > 3;
    if (has_default && !script::check_register_id(call.ints[3]))
        return;
    const KeyValueDictionary* dictionary = get_dictionary_operand(call, 1);
    if (dictionary == nullptr)
        return;
    script::ScriptContext& context = script::script_context();
    const core::Position fallback = has_default ? context.position_registers[call.ints[3]] : core::kIdentityPosition;
    context.position_registers[call.ints[0]] = dictionary->get_position(operations::get_expanded_string_operand(call,
                                                                                                                2),
                                                                        fallback);
}

// 3216: dictionary, key, position register.
void set_dictionary_position(script::OperationCall& call)
{
    if (!operations::check_string_operand(call, 1))
        return;
    const core::Position* position = operations::get_position_register(call, 2);
    if (position == nullptr)
        return;
    if (KeyValueDictionary* dictionary = get_dictionary_operand(call, 0))
        dictionary->set_position(operations::get_expanded_string_operand(call, 1), *position);
}

// 3217: dictionary, file name, load mode.
void load_dictionary_json(script::OperationCall& call)
{
    core::EngineString name;
    KeyValueDictionary* dictionary = prepare_file_load(call, name);
    if (dictionary == nullptr)
        return;
    const core::EngineString path = storage_file_path(name, kJsonPattern);
    load_with_mode(*dictionary, call.ints[2], [&](KeyValueDictionary& target) { return target.load_json(path); });
}

// 3218: dictionary, file name.
void save_dictionary_json(script::OperationCall& call)
{
    core::EngineString name;
    const KeyValueDictionary* dictionary = get_dictionary_and_file_name(call, name);
    if (dictionary == nullptr)
        return;
    if (!dictionary->save_json(storage_file_path(name, kJsonPattern)))
        script::report_script_error("%s", kSaveFailed);
}

// 3219: dictionary, URL-encoded JSON text, load mode.
void import_dictionary_url_json(script::OperationCall& call)
{
    if (!operations::check_string_operand(call, 1))
        return;
    KeyValueDictionary* dictionary = get_dictionary_operand(call, 0);
    if (dictionary == nullptr)
        return;
    const int32_t mode = call.ints[2];
    if (mode == kLoadClearing)
        dictionary->clear();
    const core::EngineString text = operations::get_expanded_string_operand(call, 1);
    load_with_mode(*dictionary, mode, [&](KeyValueDictionary& target) { return target.import_url_json(text); });
}

// 3220: string register, dictionary.
void export_dictionary_url_json(script::OperationCall& call)
{
    if (!script::check_register_id(call.ints[0]))
        return;
    const KeyValueDictionary* dictionary = get_dictionary_operand(call, 1);
    if (dictionary == nullptr)
        return;
    // An entry that JSON cannot hold leaves the register as it was.
    core::EngineString text;
    if (dictionary->export_url_json(text))
        script::script_context().string_registers[call.ints[0]] = text;
    else
        script::report_script_error("failed to write dictionary as URL-encoded JSON");
}

// 3221: dictionary, key.
void remove_dictionary_key(script::OperationCall& call)
{
    if (!operations::check_string_operand(call, 1))
        return;
    if (KeyValueDictionary* dictionary = get_dictionary_operand(call, 0))
        dictionary->remove(operations::get_expanded_string_operand(call, 1));
}

// 3222: file name.
void delete_dictionary_json(script::OperationCall& call)
{
    core::EngineString name;
    if (operations::check_string_operand(call, 0) && check_file_name_operand(call, 0, name))
        delete_storage_file(storage_file_path(name, kJsonPattern));
}

constexpr operations::OperationEntry kDictionaryOperationsTable[] = {
    {script::kOpDictionaryCreate, create_dictionary},
    {script::kOpDictionaryFree, free_dictionary_operation},
    {script::kOpDictionaryLoadFile, load_dictionary_file},
    {script::kOpDictionaryCopy, copy_dictionary},
    {script::kOpDictionarySaveFile, save_dictionary_file},
    {script::kOpDictionaryClear, clear_dictionary},
    {script::kOpDictionaryIsEmpty, dictionary_is_empty},
    {script::kOpDictionaryHasKey, dictionary_has_key},
    {script::kOpDictionaryStoreCount, dictionary_size},
    {script::kOpDictionaryDeleteFile, delete_dictionary_file},
    {script::kOpDictionaryGetString, get_dictionary_string},
    {script::kOpDictionaryStoreInt, get_dictionary_int},
    {script::kOpDictionarySetString, set_dictionary_string},
    {script::kOpDictionarySetInt, set_dictionary_int},
    {script::kOpDictionaryGetKey, get_dictionary_key},
    {script::kOpDictionaryGetPosition, get_dictionary_position},
    {script::kOpDictionarySetPosition, set_dictionary_position},
    {script::kOpDictionaryLoadJson, load_dictionary_json},
    {script::kOpDictionarySaveJson, save_dictionary_json},
    {script::kOpDictionaryImportUrlJson, import_dictionary_url_json},
    {script::kOpDictionaryExportUrlJson, export_dictionary_url_json},
    {script::kOpDictionaryRemoveKey, remove_dictionary_key},
    {script::kOpDictionaryDeleteJson, delete_dictionary_json},
};
static_assert(operations::entries_match(kDictionaryOperationsTable, kDictionaryOpcodes));

}  // namespace

std::span<const operations::OperationEntry> dictionary_operations() { return kDictionaryOperationsTable; }

}  // namespace zyn::extension
