#pragma once
// What the module records ask of the resource manager, answered by it: the
// program's wiring installs this in place of the script machine's default
// (script/record_resources.h). Lookups not answered here keep the default's
// answers.

#include "script/record_resources.h"

class ResourceRecordLookups final : public RecordResources {
public:
    // ResourceManager::get_mesh: a missing mesh is logged once and the default mesh answers.
    Mesh* get_mesh(const EngineString& name) override;
};

ResourceRecordLookups& resource_record_lookups();
