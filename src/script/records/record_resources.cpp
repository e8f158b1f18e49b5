#include "script/records/record_resources.h"

#include "core/seam.h"

namespace zyn::script {

core::Seam<RecordResources>& record_resources_seam()
{
    static RecordResources no_resources;
    static core::Seam<RecordResources> seam("script: record resources", no_resources);
    return seam;
}

RecordResources& record_resources() { return record_resources_seam().get(); }

void set_record_resources(RecordResources* resources) { record_resources_seam().set(resources); }

namespace {

// Made now, so all_seams() lists it before a record is read.
[[maybe_unused]] core::Seam<RecordResources>& g_record_resources_seam_made = record_resources_seam();

}  // namespace

}  // namespace zyn::script
