// zyn_world_map_writer: writes the Sample module's world map and the small
// map the campaign tests walk on, or checks that the committed files are
// what it writes.
//
//   zyn_world_map_writer write <source dir>
//   zyn_world_map_writer check <source dir>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "world_map_shapes.h"

namespace {

struct MapFile {
    const char* relative_path;
    // A function pointer, not a shape, because GridMapShape holds std::function members and could
    // not sit in a constexpr table; main calls it when the file's turn comes.
    zyn::tools::GridMapShape (*shape)();
};

constexpr MapFile kMapFiles[] = {
    {"game/Modules/Sample/map.txt", zyn::tools::sample_world_shape},
    {"tests/campaign/world_map/data/fixture_map.txt", zyn::tools::fixture_map_shape},
};

// Returns false only when the file cannot be opened, leaving text untouched; an empty file gives
// true and an empty text.
bool read_whole(const std::string& path, std::string& text)
{
    // Binary on both the read and the write side, so line endings are not translated and the
    // comparison is byte for byte.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

int usage()
{
    std::fprintf(stderr, "usage: zyn_world_map_writer write|check <source dir>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return usage();
    const bool write = std::strcmp(argv[1], "write") == 0;
    if (!write && std::strcmp(argv[1], "check") != 0)
        return usage();
    // A failure does not end the loop, so one run reports on each file in the table.
    int failures = 0;
    for (const MapFile& file : kMapFiles) {
        const std::string path = std::string(argv[2]) + "/" + file.relative_path;
        const std::string text = zyn::tools::write_grid_map(file.shape());
        if (write) {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << text;
            if (!out) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                ++failures;
            }
            continue;
        }
        std::string committed;
        // A file that cannot be opened counts as a mismatch, like one that differs.
        if (!read_whole(path, committed) || committed != text) {
            std::fprintf(stderr, "%s is not what zyn_world_map_writer writes (run it with write)\n", path.c_str());
            ++failures;
        }
    }
    // The count is folded to 1: two failed files must not exit with 2, the code usage() returns.
    return failures == 0 ? 0 : 1;
}
