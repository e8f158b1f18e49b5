/*
 * Holds the one shared ModuleDataFiles, constructed on the first call.
 */
#include "core/module_data_files.h"

ModuleDataFiles& module_data_files()
{
    static ModuleDataFiles files;
    return files;
}
