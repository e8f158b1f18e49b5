/*
 * Builds log warnings about data files, prefixed with the bare file name and, for a record, its
 * kind, index and id.
 */
#include "script/record_warning.h"

#include <cstdarg>

#include "core/engine_string.h"
#include "core/file_stream.h"

namespace {

const char* file_name_of(const EngineString& path)
{
    // Points into the path's own buffer, so it lasts only as long as that string. "a/b\c.txt"
    // gives "c.txt".
    const char* name = path.c_str();
    for (const char* c = name; *c != '\0'; ++c) {
        if (*c == '/' || *c == '\\')
            name = c + 1;
    }
    return name;
}

}  // namespace

void warn_about_record(const FileStreamBase& reader, const char* record_kind, int32_t index, const EngineString& id,
                       const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const EngineString message = format_log_message("", fmt, args);
    va_end(args);
    // The finished message goes in as an argument, so percent signs in it are not formatted again.
    log_warning("%s, %s %d '%s': %s", file_name_of(reader.get_path()), record_kind, index, id.c_str(),
                message.c_str());
}

void warn_about_file(const FileStreamBase& reader, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const EngineString message = format_log_message("", fmt, args);
    va_end(args);
    log_warning("%s: %s", file_name_of(reader.get_path()), message.c_str());
}
