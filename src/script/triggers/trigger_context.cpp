/*
 * Keeps the single context, built on first use, that trigger code and scripts share, and points it
 * at an item picture.
 */
#include "script/triggers/trigger_context.h"

namespace zyn::script {

TriggerContext& trigger_context()
{
    static TriggerContext context;
    return context;
}

// The position, weapon slot, network message, light colour and effect offset keep their earlier
// values.
void set_item_picture_target(resources::MetaMesh* mesh_set)
{
    TriggerContext& context = trigger_context();
    context.current_object = -1;
    context.current_agent = -1;
    context.value = kTriggerValueItemPicture;
    context.current_mesh = nullptr;
    context.current_meta_mesh = mesh_set;
    context.current_item_kind = -1;
    context.current_item_modifier = 0;
}

}  // namespace zyn::script
