#pragma once
// The campaign's triggers and simple triggers, read from the module's
// triggers.txt and simple_triggers.txt when the campaign data loads. They
// run on the campaign clock.

namespace zyn::script {

class TriggerList;
class SimpleTriggerList;

TriggerList& campaign_triggers();
SimpleTriggerList& campaign_simple_triggers();

}  // namespace zyn::script
