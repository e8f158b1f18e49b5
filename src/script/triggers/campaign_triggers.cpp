/*
 * Owns the two campaign-wide trigger lists, each created on first use and bound to the campaign
 * clock. They start empty and must be filled by read().
 */
#include "script/triggers/campaign_triggers.h"

#include "core/tasks/game_clock.h"
#include "script/triggers/simple_trigger.h"
#include "script/triggers/trigger.h"

namespace zyn::script {

TriggerList& campaign_triggers()
{
    static TriggerList triggers(core::kCampaignClock);
    return triggers;
}

SimpleTriggerList& campaign_simple_triggers()
{
    static SimpleTriggerList simple_triggers(core::kCampaignClock);
    return simple_triggers;
}

}  // namespace zyn::script
