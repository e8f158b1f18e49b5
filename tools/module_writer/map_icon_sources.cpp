// The map icons parties show on the world map.

#include <cstdint>
#include <limits>

#include "campaign/map/map_icon_fields.h"
#include "record_fields.h"
#include "source_files.h"
#include "source_values.h"
#include "statement_compiler.h"

namespace zyn::module_writer {

namespace {

// One record as its source gives it, under the engine record's field names,
// so that the shared field order walks it as it walks the record.
struct MapIconSource {
    struct Offset {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
    };
    std::string name;
    int64_t flags = 0;  // as the reader's 32-bit word, signed
    std::string mesh_name;
    float scale = 1.0f;
    int64_t value = 0;
    Offset offset;
};

// Each field as the reader takes it, one blank between fields.
struct FieldText {
    std::string& text;
    void separate()
    {
        if (!text.empty())
            text += ' ';
    }
    void word(const std::string& field)
    {
        separate();
        text += field;
    }
    void integer(int64_t field)
    {
        separate();
        text += std::to_string(field);
    }
    void real(float field)
    {
        separate();
        text += format_real_short(field);
    }
};

constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t kUint32Max = std::numeric_limits<uint32_t>::max();

// "flags <number>": a 32-bit word, given signed or unsigned, kept in the
// signed form the reader's whole numbers take.
bool read_flags(SourceCursor& cursor, const SourceLine& line, const ModuleNames& names, int64_t& flags)
{
    if (!read_single_integer(cursor, line, names, flags))
        return false;
    if (flags < kInt32Min || flags > kUint32Max)
        return cursor.fail(line.line, "map icon flags are a 32-bit word");
    flags = static_cast<int32_t>(static_cast<uint32_t>(flags));
    return true;
}

// "value <number>": a signed 32-bit number.
bool read_value(SourceCursor& cursor, const SourceLine& line, const ModuleNames& names, int64_t& value)
{
    if (!read_single_integer(cursor, line, names, value))
        return false;
    if (value < kInt32Min || value > kInt32Max)
        return cursor.fail(line.line, "a map icon's value is a 32-bit number");
    return true;
}

bool read_offset(SourceCursor& cursor, const SourceLine& line, MapIconSource::Offset& offset)
{
    return expect_tokens(cursor, line, 4, "offset <x> <y> <z>") && read_real(cursor, line, 1, offset.x) &&
           read_real(cursor, line, 2, offset.y) && read_real(cursor, line, 3, offset.z);
}

}  // namespace

// map_icon <id> <mesh>
//     flags <number>
//     scale <real>
//     value <number>
//     offset <x> <y> <z>
//     trigger <event code or interval> ... end
// end
bool compile_map_icons(SourceCursor& cursor, const ModuleNames& names, std::string& text)
{
    return compile_record_file(
        cursor, "map_icon", "map_icons_file version 1\n", text, [&](const SourceLine& head, std::string& records) {
            MapIconSource icon;
            if (!expect_tokens(cursor, head, 3, "map_icon <id> <mesh>") || !read_word(cursor, head, 1, icon.name) ||
                !read_word(cursor, head, 2, icon.mesh_name))
                return false;
            int32_t trigger_count = 0;
            std::string triggers;
            const bool read = read_record_body(cursor, icon.name, head.line, [&](const SourceLine& line, bool& known) {
                known = true;
                if (starts_with_word(line, {"trigger"})) {
                    ++trigger_count;
                    return compile_simple_trigger(cursor, names, RealFormat::shortest, "", "\n", triggers);
                }
                cursor.take();
                const std::string& key = line.tokens[0].text;
                if (key == "flags")
                    return read_flags(cursor, line, names, icon.flags);
                if (key == "scale")
                    return expect_tokens(cursor, line, 2, "scale <real>") && read_real(cursor, line, 1, icon.scale);
                if (key == "value")
                    return read_value(cursor, line, names, icon.value);
                if (key == "offset")
                    return read_offset(cursor, line, icon.offset);
                known = false;
                return false;
            });
            if (!read)
                return false;
            std::string fields;
            FieldText field_text{fields};
            campaign::transfer_map_icon_fields(field_text, icon);
            records += fields + "\n" + std::to_string(trigger_count) + "\n" + triggers;
            return true;
        });
}

}  // namespace zyn::module_writer
