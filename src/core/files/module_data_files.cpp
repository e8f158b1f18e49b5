/*
 * Keeps one process-wide set of file names, built on first use.
 */
#include "core/files/module_data_files.h"

namespace zyn::core {

ModuleDataFiles& module_data_files()
{
    static ModuleDataFiles files;
    return files;
}

}  // namespace zyn::core
