/*
 * Answers the script records' mesh lookups from the resource manager, through one shared instance.
 */
#include "resources/record_resource_lookups.h"

#include "resources/resource_manager.h"

Mesh* ResourceRecordLookups::get_mesh(const EngineString& name) { return resource_manager().get_mesh(name); }

ResourceRecordLookups& resource_record_lookups()
{
    static ResourceRecordLookups lookups;
    return lookups;
}
