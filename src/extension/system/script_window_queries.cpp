#include "extension/system/script_window_queries.h"

namespace zyn::extension {

core::Seam<ScriptWindowQueries>& script_window_queries_seam()
{
    static ScriptWindowQueries nothing;
    static core::Seam<ScriptWindowQueries> seam("extension: script window queries", nothing);
    return seam;
}

ScriptWindowQueries& script_window_queries() { return script_window_queries_seam().get(); }

void set_script_window_queries(ScriptWindowQueries* queries) { script_window_queries_seam().set(queries); }

namespace {

// Made now, so all_seams() lists it before any caller reaches it.
[[maybe_unused]] core::Seam<ScriptWindowQueries>& g_script_window_queries_seam_made = script_window_queries_seam();

}  // namespace

}  // namespace zyn::extension
