/*
 * Passes a request to free the module records on to free_module_record_tables through one shared
 * object.
 */
#include "script/module_record_arrays.h"

#include "script/module_record_files.h"

ModuleRecordArrays& module_record_arrays()
{
    static ModuleRecordArrays arrays;
    return arrays;
}

void ModuleRecordArrays::free_module_records() { free_module_record_tables(); }
