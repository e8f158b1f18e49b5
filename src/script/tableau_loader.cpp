/*
 * Provides the replaceable loader for tableau_materials.txt, with a default that only logs the
 * skipped file and returns -1. Callers go through tableau_loader(), which asks the seam for the
 * loader in use.
 */
#include "script/tableau_loader.h"

#include "core/engine_string.h"
#include "core/log.h"
#include "core/seam.h"

int32_t TableauLoader::load_tableau_materials(const EngineString& module_path)
{
    log_message("Skipping %stableau_materials.txt: no tableau reader is installed.", module_path.c_str());
    return -1;
}

Seam<TableauLoader>& tableau_loader_seam()
{
    // Declared before the seam that refers to it, so it is built first and destroyed last.
    static TableauLoader no_tableaus;
    static Seam<TableauLoader> seam("script: tableau loader", no_tableaus);
    return seam;
}
TableauLoader& tableau_loader() { return tableau_loader_seam().get(); }
void set_tableau_loader(TableauLoader* loader) { tableau_loader_seam().set(loader); }

namespace {

// Made now, so all_seams() lists it before any caller reaches it.
[[maybe_unused]] const bool g_seams_made = (tableau_loader_seam(), true);

}  // namespace
