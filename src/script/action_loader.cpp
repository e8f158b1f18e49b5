/*
 * Routes action loading through a replaceable seam whose default logs the skipped file and returns
 * -1.
 */
#include "script/action_loader.h"

#include "core/engine_string.h"
#include "core/log.h"
#include "core/seam.h"

int32_t ActionLoader::load_actions(const EngineString& module_path)
{
    log_message("Skipping %sactions.txt: no action reader is installed.", module_path.c_str());
    return -1;
}

Seam<ActionLoader>& action_loader_seam()
{
    // Both are built on first use, the default before the seam that refers to it, so callers in
    // other files' static initialisers find them ready.
    static ActionLoader no_actions;
    static Seam<ActionLoader> seam("script: action loader", no_actions);
    return seam;
}
ActionLoader& action_loader() { return action_loader_seam().get(); }
void set_action_loader(ActionLoader* loader) { action_loader_seam().set(loader); }

namespace {

// Made now, so all_seams() lists it before any caller reaches it.
[[maybe_unused]] const bool g_seams_made = (action_loader_seam(), true);

}  // namespace
