// The module meshes (meshes.txt): named copies of resource meshes, placed,
// turned and scaled, that presentations and menus show.

#include <cstdint>
#include <limits>

#include "record_fields.h"
#include "source_files.h"
#include "source_values.h"

namespace zyn::module_writer {

namespace {

struct ModuleMeshSource {
    std::string name;
    int64_t flags = 0;
    std::string resource_mesh;
    float position[3] = {0.0f, 0.0f, 0.0f};
    float rotation[3] = {0.0f, 0.0f, 0.0f};
    float scale[3] = {1.0f, 1.0f, 1.0f};
};

bool read_triple(SourceCursor& cursor, const SourceLine& line, const char* form, float (&values)[3])
{
    return expect_tokens(cursor, line, 4, form) && read_real(cursor, line, 1, values[0]) &&
           read_real(cursor, line, 2, values[1]) && read_real(cursor, line, 3, values[2]);
}

void append_triple(std::string& text, const float (&values)[3])
{
    for (const float v : values)
        text += " " + format_real_short(v);
}

}  // namespace

// mesh <id> <resource mesh>
//     flags <number>           (bit 0: the copy's render flag 0x2000)
//     position <x> <y> <z>
//     rotation <x> <y> <z>     (degrees about the copy's x, then y, then z axis)
//     scale <x> <y> <z>
// end
bool compile_module_meshes(SourceCursor& cursor, const ModuleNames& names, std::string& text)
{
    return compile_record_file(cursor, "mesh", "", text, [&](const SourceLine& head, std::string& records) {
        ModuleMeshSource mesh;
        if (!expect_tokens(cursor, head, 3, "mesh <id> <resource mesh>") || !read_word(cursor, head, 1, mesh.name) ||
            !read_word(cursor, head, 2, mesh.resource_mesh))
            return false;
        const bool read = read_record_body(cursor, mesh.name, head.line, [&](const SourceLine& line, bool& known) {
            known = true;
            cursor.take();
            const std::string& key = line.tokens[0].text;
            if (key == "flags") {
                if (!read_single_integer(cursor, line, names, mesh.flags))
                    return false;
                if (mesh.flags < 0 || mesh.flags > std::numeric_limits<uint32_t>::max())
                    return cursor.fail(line.line, "module mesh flags are an unsigned 32-bit word");
                return true;
            }
            if (key == "position")
                return read_triple(cursor, line, "position <x> <y> <z>", mesh.position);
            if (key == "rotation")
                return read_triple(cursor, line, "rotation <x> <y> <z>", mesh.rotation);
            if (key == "scale")
                return read_triple(cursor, line, "scale <x> <y> <z>", mesh.scale);
            known = false;
            return false;
        });
        if (!read)
            return false;
        records += mesh.name + " " + std::to_string(mesh.flags) + " " + mesh.resource_mesh;
        append_triple(records, mesh.position);
        append_triple(records, mesh.rotation);
        append_triple(records, mesh.scale);
        records += "\n";
        return true;
    });
}

}  // namespace zyn::module_writer
