#pragma once
// The global variables in a savegame, at the place the savegame writer
// gives them: int32 count, then each variable as an int64, little-endian
// through the writer's binary encoding.

namespace zyn::core { class FileStreamBase; }

namespace zyn::script {

void write_global_variables(core::FileStreamBase& writer);

}  // namespace zyn::script
