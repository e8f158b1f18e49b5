/*
 * Holds the one trigger context shared by all callers, created on first use.
 */
#include "script/trigger_context.h"

TriggerContext& trigger_context()
{
    static TriggerContext context;
    return context;
}
