#pragma once
// What the module stage of module loading asks of the resource library,
// which is built above the script machine: the skins of skins.txt, whose
// meshes and skeletons are resources. The resource library implements it and
// the program's wiring installs it; the default names the file in the log
// and leaves it unread.

#include <cstdint>

class EngineString;
template <class Interface>
class Seam;

class SkinLoader {
public:
    virtual ~SkinLoader() = default;
    // Reads <module_path>skins.txt into the module's skins; the number of
    // skins, -1 when the file was left unread.
    virtual int32_t load_skins(const EngineString& module_path);
};

Seam<SkinLoader>& skin_loader_seam();
SkinLoader& skin_loader();
void set_skin_loader(SkinLoader* loader);  // null restores the default
