#pragma once
// What the module stage of module loading asks of the resource library,
// which is built above the script machine: the tableau materials of
// tableau_materials.txt, whose instances are render-target materials. The
// resource library implements it and the program's wiring installs it; the
// default names the file in the log and leaves it unread.

#include <cstdint>

class EngineString;
template <class Interface>
class Seam;

class TableauLoader {
public:
    virtual ~TableauLoader() = default;
    // Reads <module_path>tableau_materials.txt into the module's tableau
    // materials; the number of records, -1 when the file was left unread.
    virtual int32_t load_tableau_materials(const EngineString& module_path);
};

Seam<TableauLoader>& tableau_loader_seam();
TableauLoader& tableau_loader();
void set_tableau_loader(TableauLoader* loader);  // null restores the default
