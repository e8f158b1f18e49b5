#pragma once
// The module record arrays that shutdown frees.

#include "app/engine_services.h"

class ModuleRecordArrays final : public ModuleRecordServices {
public:
    void free_module_records() override;
};

ModuleRecordArrays& module_record_arrays();
