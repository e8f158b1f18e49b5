/*
 * Turns a script's string operand into a checked name, then into a path in the module's storage
 * folder. The path builder does not check the name again.
 */
#include "extension/collections/storage_file_names.h"

#include "core/context/game_context.h"
#include "operations/operand_values.h"
#include "platform/fs/file_system.h"
#include "script/interpreter/script_errors.h"

namespace zyn::extension {

bool check_file_name_operand(const script::OperationCall& call, int32_t operand, core::EngineString& name)
{
    name = operations::get_expanded_string_operand(call, operand);
    return script::check_file_path(name);
}

core::EngineString storage_file_path(const core::EngineString& name, const char* pattern)
{
    core::EngineString file_name;
    // With the pattern "%s.ini", the name "scores" becomes "scores.ini" before the folder is
    // added.
    file_name.append_format(pattern, name.c_str());
    return core::game_context().get_module_storage_path(file_name);
}

void delete_storage_file(const core::EngineString& path)
{
    if (!path.empty())
        (void)platform::remove_file(platform::resolve_path(path.c_str()));
}

}  // namespace zyn::extension
