// zyn_module_writer: compiles a module's readable source into its text files.
//   zyn_module_writer write <source folder> <module folder> [<output folder>]
//   zyn_module_writer check <source folder> <module folder>
// "write" puts the files in the output folder (the module folder when left
// out); "check" fails when a committed file is not what its source compiles to.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "module_writer.h"

int main(int argc, char** argv)
{
    const bool write = argc >= 4 && argc <= 5 && std::strcmp(argv[1], "write") == 0;
    const bool check = argc == 4 && std::strcmp(argv[1], "check") == 0;
    if (!write && !check) {
        std::fprintf(stderr, "usage: zyn_module_writer write <source folder> <module folder> [<output folder>]\n"
                             "       zyn_module_writer check <source folder> <module folder>\n");
        return 2;
    }
    std::vector<zyn::module_writer::ModuleFile> files;
    std::string error;
    if (!zyn::module_writer::compile_module(argv[2], argv[3], files, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const std::string output = argc == 5 ? argv[4] : argv[3];
    const bool done = write ? zyn::module_writer::write_module_files(output, files, error)
                            : zyn::module_writer::check_module_files(argv[3], files, error);
    if (!done) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("%s %zu module files\n", write ? "wrote" : "checked", files.size());
    return 0;
}
