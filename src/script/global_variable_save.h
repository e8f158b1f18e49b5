#pragma once
// The global variables in a savegame, at the place the savegame writer
// gives them: int32 count, then each variable as an int64, little-endian
// through the writer's binary encoding.

class FileStreamBase;

void write_global_variables(FileStreamBase& writer);
