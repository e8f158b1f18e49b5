#pragma once
// What the module records (item kinds, scene props, flora) ask of the
// resource manager, answered with its meshes, meta meshes, bodies and
// skeletons. The program's wiring installs it as the script library's
// record resources.

class RecordResources;

RecordResources& resource_record_lookups();
