#pragma once
// What the module records (item kinds, scene props, flora) ask of the
// resource manager, answered with its meshes, meta meshes, bodies and
// skeletons. The program's wiring installs it as the script library's
// record resources.

namespace zyn::script { class RecordResources; }

namespace zyn::resources {

script::RecordResources& resource_record_lookups();

}  // namespace zyn::resources
