#pragma once
// The module record arrays that shutdown frees.

namespace zyn::script {

class ModuleRecordArrays {
public:
    // Frees the module record arrays at shutdown, in this order: item kinds,
    // game menus, skyboxes, mission templates, scene prop kinds, flora kinds,
    // map icons, party templates, post-effect settings, particle-system kinds.
    void free_module_records();
};

ModuleRecordArrays& module_record_arrays();

}  // namespace zyn::script
