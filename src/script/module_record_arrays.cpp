#include "script/module_record_arrays.h"

ModuleRecordArrays& module_record_arrays()
{
    static ModuleRecordArrays arrays;
    return arrays;
}

// No module record array is loaded yet, so there is nothing to free.
void ModuleRecordArrays::free_module_records() {}
