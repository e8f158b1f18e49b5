#pragma once
// What the module stage of module loading asks of the resource library,
// which is built above the script machine: the skins of skins.txt, whose
// meshes and skeletons are resources. The resource library implements it and
// the program's wiring installs it; the default names the file in the log
// and leaves it unread.

class EngineString;
template <class Interface>
class Seam;

class SkinLoader {
public:
    virtual ~SkinLoader() = default;
    // Reads <module_path>skins.txt into the module's skins.
    virtual void load_skins(const EngineString& module_path);
};

Seam<SkinLoader>& skin_loader_seam();
SkinLoader& skin_loader();
void set_skin_loader(SkinLoader* loader);  // null restores the default
