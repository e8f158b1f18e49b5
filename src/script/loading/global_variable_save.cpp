/*
 * Saves and restores the script's global variables through one template, so that writing and
 * reading cannot drift apart in field order. Reading fills a temporary vector, which replaces the
 * live variables only after the count has been accepted.
 */
#include "script/loading/global_variable_save.h"

#include <vector>

#include "core/files/file_stream.h"
#include "core/files/savegame_fields.h"
#include "core/log/log.h"
#include "script/interpreter/script_context.h"

namespace zyn::script {

namespace {

// The one field order of the variables; false when a stored count is out of bounds.
template <class Io>
bool transfer_global_variables(Io& io, std::vector<int64_t>& globals)
{
    int32_t count = static_cast<int32_t>(globals.size());
    io.i32(count);
    // The bound is checked before the resize, since a negative count would turn into a huge size.
    if (Io::kReading) {
        if (count < 0 || count > kMaxGlobalVariables) {
            core::log_warning("Load error: Number of global variables in file: %d, outside 0..%d", count,
                              kMaxGlobalVariables);
            return false;
        }
        globals.resize(static_cast<size_t>(count));
    }
    for (int64_t& value : globals)
        io.i64(value);
    return true;
}

}  // namespace

void write_global_variables(core::FileStreamBase& writer)
{
    core::SaveFieldWriter io(writer);
    // The writer only reads the variables.
    (void)transfer_global_variables(io, script_context().global_variables);
}

bool read_global_variables(core::FileStreamBase& reader)
{
    core::SaveFieldReader io(reader);
    std::vector<int64_t> globals;
    if (!transfer_global_variables(io, globals))
        return false;
    // Replaces the whole vector, so variables beyond the saved count do not survive a load.
    script_context().global_variables = std::move(globals);
    return true;
}

}  // namespace zyn::script
