/*
 * Saves and restores the script state as three parts in a row. Nothing written here marks where a
 * part begins, so a change to the order in one function needs the same change in the other.
 */
#include "script/loading/script_savegame.h"

#include "core/files/file_stream.h"
#include "script/loading/global_variable_save.h"
#include "script/triggers/campaign_triggers.h"
#include "script/triggers/simple_trigger.h"
#include "script/triggers/trigger.h"

namespace zyn::script {

void write_script_savegame(core::FileStreamBase& writer)
{
    write_global_variables(writer);
    campaign_triggers().save_state(writer);
    campaign_simple_triggers().save_state(writer);
}

bool read_script_savegame(core::FileStreamBase& reader)
{
    if (!read_global_variables(reader))
        return false;
    // The && chain stops at the first part that fails, so later parts are not read from the wrong
    // position. Parts restored before a failure are not rolled back here.
    return campaign_triggers().load_state(reader) && campaign_simple_triggers().load_state(reader) && reader.is_ok();
}

}  // namespace zyn::script
