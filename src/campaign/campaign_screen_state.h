#pragma once
// What scripts set for the campaign's screens: the text over the campaign
// map and the speaker a conversation shows instead of its own. Main thread
// only.

#include <cstdint>

#include "core/text/engine_string.h"

namespace zyn::campaign {

struct CampaignScreenState {
    core::EngineString map_overlay_text;               // shown by the campaign map screen
    int32_t conversation_speaker_override = -1;  // cleared to -1 by the conversation engine
};

CampaignScreenState& campaign_screen_state();

}  // namespace zyn::campaign
