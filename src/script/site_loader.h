#pragma once
// What the campaign stage of module loading asks of the scene library, which
// is built above the script machine: the sites of scenes.txt. The scene
// library implements it and the program's wiring installs it; the default
// names the file in the log and leaves it unread.

#include <cstdint>

class EngineString;
template <class Interface>
class Seam;

class SiteLoader {
public:
    virtual ~SiteLoader() = default;
    // Reads <module_path>scenes.txt into the game's sites; the number of
    // sites, -1 when the file was left unread.
    virtual int32_t load_sites(const EngineString& module_path);
};

Seam<SiteLoader>& site_loader_seam();
SiteLoader& site_loader();
void set_site_loader(SiteLoader* loader);  // null restores the default
