/*
 * Saves and loads the note entries field by field with no marker between them, so read must take
 * the fields in exactly the order write puts them, or everything after them shifts.
 */
#include "script/records/string_slots.h"

#include "core/files/file_stream.h"

namespace zyn::script {

void StringSlots::write(core::FileStreamBase& stream) const
{
    for (int32_t i = 0; i < kCount; ++i) {
        stream.write_token(strings[static_cast<size_t>(i)]);
        stream.write_int(values[static_cast<size_t>(i)]);
        stream.write_int(tail);
        stream.write_bool(flag);
    }
}

void StringSlots::read(core::FileStreamBase& stream)
{
    for (int32_t i = 0; i < kCount; ++i) {
        stream.read_string(strings[static_cast<size_t>(i)]);
        stream.read_int(values[static_cast<size_t>(i)]);
        stream.read_int(tail);
        stream.read_bool(flag);
    }
}

}  // namespace zyn::script
