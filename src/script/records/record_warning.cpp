/*
 * Builds warnings that say which file, and where it applies which record, a problem lies in. The
 * caller's format and arguments are first turned into one message, which is then logged behind the
 * location.
 */
#include "script/records/record_warning.h"

#include <cstdarg>

#include "core/files/file_stream.h"
#include "core/text/engine_string.h"

namespace zyn::script {

namespace {

// Returns a pointer into the path's own text, just past the last slash of either kind; a path
// without one comes back whole.
const char* file_name_of(const core::EngineString& path)
{
    const char* name = path.c_str();
    for (const char* c = name; *c != '\0'; ++c) {
        if (*c == '/' || *c == '\\')
            name = c + 1;
    }
    return name;
}

}  // namespace

void warn_about_record(const core::FileStreamBase& reader, const char* record_kind, int32_t index,
                       const core::EngineString& id, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const core::EngineString message = core::format_log_message("", fmt, args);
    va_end(args);
    // The finished message goes in as an argument, so percent signs in it are not read as format
    // codes again.
    core::log_warning("%s, %s %d '%s': %s", file_name_of(reader.get_path()), record_kind, index, id.c_str(),
                      message.c_str());
}

void warn_about_file(const core::FileStreamBase& reader, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const core::EngineString message = core::format_log_message("", fmt, args);
    va_end(args);
    core::log_warning("%s: %s", file_name_of(reader.get_path()), message.c_str());
}

}  // namespace zyn::script
