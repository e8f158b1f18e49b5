/*
 * Writes the script context's live globals in index order, so with none set only a zero count goes
 * out.
 */
#include "script/global_variable_save.h"

#include "core/file_stream.h"
#include "script/script_context.h"

void write_global_variables(FileStreamBase& writer)
{
    const std::vector<int64_t>& globals = script_context().global_variables;
    writer.write_int(static_cast<int32_t>(globals.size()));
    for (int64_t value : globals)
        writer.write_int64(value);
}
