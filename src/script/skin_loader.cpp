/*
 * Provides the replaceable loader for the skins of skins.txt, with a default that only logs the
 * skipped file and returns -1. Callers go through skin_loader(), which asks the seam for the
 * loader in use.
 */
#include "script/skin_loader.h"

#include "core/engine_string.h"
#include "core/log.h"
#include "core/seam.h"

int32_t SkinLoader::load_skins(const EngineString& module_path)
{
    log_message("Skipping %sskins.txt: no skin reader is installed.", module_path.c_str());
    return -1;
}

Seam<SkinLoader>& skin_loader_seam()
{
    // Declared before the seam that refers to it, so it is built first and destroyed last.
    static SkinLoader no_skins;
    static Seam<SkinLoader> seam("script: skin loader", no_skins);
    return seam;
}
SkinLoader& skin_loader() { return skin_loader_seam().get(); }
void set_skin_loader(SkinLoader* loader) { skin_loader_seam().set(loader); }

namespace {

// Made now, so all_seams() lists it before any caller reaches it.
[[maybe_unused]] const bool g_seams_made = (skin_loader_seam(), true);

}  // namespace
