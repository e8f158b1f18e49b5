// zyn_battle_data: writes the Sample module's battle data that is more than
// a few lines: its actions.txt and the description of its battle
// animations, from which zyn_brf_writer makes sample_battle_anims.brf.
//   zyn_battle_data write <source folder>   writes both files
//   zyn_battle_data check <source folder>   compares them with what it would write

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "sample_actions.h"
#include "sample_battle_anims.h"

namespace {

struct MadeFile {
    std::string relative;  // below the source folder
    std::string text;
};

MadeFile made_files[] = {
    {"game/Modules/Sample/actions.txt", ""},
    {"tools/game_resources/Modules/Sample/Resource/sample_battle_anims.txt", ""},
};

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int usage()
{
    std::fprintf(stderr, "usage: zyn_battle_data write|check <source folder>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return usage();
    const std::string mode = argv[1];
    const std::string source = argv[2];
    made_files[0].text = write_sample_actions();
    made_files[1].text = write_battle_anims_description();
    if (mode == "write") {
        for (const MadeFile& file : made_files) {
            std::ofstream out(source + "/" + file.relative, std::ios::binary);
            out << file.text;
            if (!out) {
                std::fprintf(stderr, "cannot write %s\n", file.relative.c_str());
                return 1;
            }
        }
        return 0;
    }
    if (mode != "check")
        return usage();
    int differing = 0;
    for (const MadeFile& file : made_files) {
        if (read_file(source + "/" + file.relative) != file.text) {
            std::fprintf(stderr, "%s differs from what zyn_battle_data writes\n", file.relative.c_str());
            ++differing;
        }
    }
    std::printf("battle data: %d of %zu files current\n", static_cast<int>(std::size(made_files)) - differing,
                std::size(made_files));
    return differing == 0 ? 0 : 1;
}
