#include "script/loading/module_record_arrays.h"

#include "script/interpreter/script_host.h"
#include "script/items/item_kind.h"
#include "script/records/flora_kind.h"
#include "script/records/mission_template.h"
#include "script/records/particle_system_kind.h"
#include "script/records/scene_prop_kind.h"
#include "script/records/skybox.h"

namespace zyn::script {

ModuleRecordArrays& module_record_arrays()
{
    static ModuleRecordArrays arrays;
    return arrays;
}

// The tables not built yet (game menus, post-effect settings) have nothing
// to free; the party templates and the map icons are the campaign's.
void ModuleRecordArrays::free_module_records()
{
    clear_item_kinds();
    skyboxes().clear();
    clear_mission_templates();
    clear_scene_prop_kinds();
    flora_kinds().clear();
    particle_system_kinds().clear();
    script_record_counts().particle_system_kinds = 0;
    script_record_counts().mission_templates = 0;
    script_record_counts().item_kinds = 0;
    script_record_counts().scene_prop_kinds = 0;
}

}  // namespace zyn::script
