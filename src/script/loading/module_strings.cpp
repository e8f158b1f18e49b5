/*
 * Keeps the module strings and the quick strings in two global tables, both filled by
 * read_string_table and read by index. get_string_operand_text chooses between the tables and the
 * script's string registers by the operand's tag, checks the id, and sends table records through
 * get_localized_text, which prefers a translation. Texts are returned by reference, so reading a
 * table again invalidates references handed out from it earlier.
 */
#include "script/loading/module_strings.h"

#include <algorithm>

#include "core/files/text_file_reader.h"
#include "core/text/language_table.h"
#include "script/interpreter/operand.h"
#include "script/interpreter/script_context.h"

namespace zyn::script {

namespace {

// Records are appended as they are read, never pre-sized from the file's
// count, so a corrupt count ends in the reader's end-of-file error.
constexpr int32_t kReserveLimit = 4096;

std::vector<ModuleString> g_module_strings;
std::vector<ModuleString> g_quick_strings;

const core::EngineString& unexisting_string()
{
    // Static because the function returns a reference, which must outlive the call; the two
    // fallbacks below do the same.
    static const core::EngineString text("Unexisting String!");
    return text;
}

const core::EngineString& invalid_quick_string()
{
    static const core::EngineString text("Invalid Quick-String!");
    return text;
}

const core::EngineString& invalid_string_register()
{
    static const core::EngineString text("Invalid String-register!");
    return text;
}

void read_string_table(core::TextFileReader& reader, std::vector<ModuleString>& table)
{
    int32_t count = 0;
    reader.read_int(count);
    table.clear();
    // The clamp bounds only the reservation, not the loop: a count of 10000 reserves 4096 and the
    // vector grows for the rest. A negative count reserves nothing and skips the loop, leaving the
    // table empty.
    table.reserve(static_cast<size_t>(std::clamp(count, 0, kReserveLimit)));
    for (int32_t i = 0; i < count; ++i) {
        // This reference is good for one pass only, since the next emplace_back may move the
        // records.
        ModuleString& record = table.emplace_back();
        reader.read_string(record.id);
        reader.read_string(record.text);
        // Only the text is converted. The id keeps its underscores because it is the key for the
        // language table.
        record.text.underscores_to_spaces();
    }
}

}  // namespace

void read_module_strings(core::TextFileReader& reader) { read_string_table(reader, g_module_strings); }

void read_quick_strings(core::TextFileReader& reader) { read_string_table(reader, g_quick_strings); }

int32_t module_string_count() { return static_cast<int32_t>(g_module_strings.size()); }

int32_t quick_string_count() { return static_cast<int32_t>(g_quick_strings.size()); }

const ModuleString& get_module_string(int32_t index) { return g_module_strings[static_cast<size_t>(index)]; }

const ModuleString& get_quick_string(int32_t index) { return g_quick_strings[static_cast<size_t>(index)]; }

const core::EngineString& get_localized_text(const ModuleString& record)
{
    // Looked up at each call and not stored in the record, so the result follows what the language
    // table holds at that moment.
    const core::EngineString* translation = core::language_table().find_text(record.id);
    return translation != nullptr ? *translation : record.text;
}

const core::EngineString& get_string_operand_text(int64_t id, int32_t tag)
{
    switch (tag) {
    case kTagLiteral:
        // A register's text is returned as it stands, without a translation lookup.
        if (id >= 0 && id < kRegisterCount)
            return script_context().string_registers[id];
        return invalid_string_register();
    case kTagQuickString:
        // The id is compared in 64 bits before it becomes an index, so 4294967296 fails the check
        // instead of wrapping to 0.
        if (id >= 0 && id < quick_string_count())
            return get_localized_text(g_quick_strings[static_cast<size_t>(id)]);
        return invalid_quick_string();
    // Any tag other than the two above ends here, so a tag of 5 with id 0 also gives the first
    // module string.
    default:
        if (id >= 0 && id < module_string_count())
            return get_localized_text(g_module_strings[static_cast<size_t>(id)]);
        return unexisting_string();
    }
}

}  // namespace zyn::script
