#include "script/loading/global_variable_save.h"

#include "core/files/file_stream.h"
#include "script/interpreter/script_context.h"

namespace zyn::script {

void write_global_variables(core::FileStreamBase& writer)
{
    const std::vector<int64_t>& globals = script_context().global_variables;
    writer.write_int(static_cast<int32_t>(globals.size()));
    for (int64_t value : globals)
        writer.write_int64(value);
}

}  // namespace zyn::script
