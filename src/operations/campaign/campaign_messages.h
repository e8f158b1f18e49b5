#pragma once
// The lines the campaign operations tell the player: the language's text of
// a key, used as a printf format with the line's values (the English
// original where the language lacks the key or words it with other
// conversions), queued for the message log.

#include <cstdint>

#include "core/text/engine_string.h"
#include "core/text/language_table.h"
#include "operations/interface/screen_message.h"

namespace zyn::operations {

constexpr uint32_t kCampaignMessageColour = 0xFFFFFFFF;

// The values are ints and C strings, in the order of the original's conversions.
template <typename... Values>
void queue_campaign_message(const char* key, const char* original, uint32_t colour, Values... values)
{
    const char* format = core::language_table().find_format(core::EngineString(key), original);
    queue_message(core::EngineString::format(format, values...), colour);
}

}  // namespace zyn::operations
