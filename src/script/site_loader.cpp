/*
 * Provides the replaceable loader for the sites of scenes.txt, with a default that only logs the
 * skipped file and returns -1. Callers go through site_loader(), which asks the seam for the
 * loader in use.
 */
#include "script/site_loader.h"

#include "core/engine_string.h"
#include "core/log.h"
#include "core/seam.h"

int32_t SiteLoader::load_sites(const EngineString& module_path)
{
    log_message("Skipping %sscenes.txt: no site reader is installed.", module_path.c_str());
    return -1;
}

Seam<SiteLoader>& site_loader_seam()
{
    // Declared before the seam that refers to it, so it is built first and destroyed last.
    static SiteLoader no_sites;
    static Seam<SiteLoader> seam("script: site loader", no_sites);
    return seam;
}
SiteLoader& site_loader() { return site_loader_seam().get(); }
void set_site_loader(SiteLoader* loader) { site_loader_seam().set(loader); }

namespace {

// Made now, so all_seams() lists it before any caller reaches it.
[[maybe_unused]] const bool g_seams_made = (site_loader_seam(), true);

}  // namespace
