/*
 * Expands a script operand into a checked file name, turns such a name into a module storage path,
 * and removes files by path.
 */
#include "extension/storage_file_names.h"

#include "core/game_context.h"
#include "operations/operand_values.h"
#include "platform/fs/file_system.h"
#include "script/script_errors.h"

bool check_file_name_operand(const OperationCall& call, int32_t operand, EngineString& name)
{
    name = get_expanded_string_operand(call, operand);
    return check_file_path(name);
}

EngineString storage_file_path(const EngineString& name, const char* pattern)
{
    EngineString file_name;
    file_name.append_format(pattern, name.c_str());
    // Pattern "%s.ini" and name "scores" give "scores.ini" here.
    return game_context().get_module_storage_path(file_name);
}

void delete_storage_file(const EngineString& path)
{
    // An empty path is never resolved.
    if (!path.empty())
        (void)platform::remove_file(platform::resolve_path(path.c_str()));
}
