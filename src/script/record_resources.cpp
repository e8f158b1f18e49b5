/*
 * Hands out the current record resources by reference; setting null falls back to a default
 * object.
 */
#include "script/record_resources.h"

namespace {

RecordResources g_no_resources;
RecordResources* g_resources = &g_no_resources;

}  // namespace

RecordResources& record_resources() { return *g_resources; }

void set_record_resources(RecordResources* resources)
{
    g_resources = resources != nullptr ? resources : &g_no_resources;
}
