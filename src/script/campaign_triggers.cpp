/*
 * Holds the campaign's two trigger lists, each created on first call, tied to the campaign clock
 * and shared afterwards.
 */
#include "script/campaign_triggers.h"

#include "core/game_clock.h"
#include "script/simple_trigger.h"
#include "script/trigger.h"

TriggerList& campaign_triggers()
{
    static TriggerList triggers(kCampaignClock);
    return triggers;
}

SimpleTriggerList& campaign_simple_triggers()
{
    static SimpleTriggerList simple_triggers(kCampaignClock);
    return simple_triggers;
}
