#pragma once
// The kill feed of network games: one line per death, "killer <icon>
// victim", coloured by whose side the local player is on, with a warning
// line before it when a teammate was killed. [Messages] iMultiplayerKills
// decides which deaths are shown.

#include <cstdint>
#include <vector>

#include "core/text/engine_string.h"

namespace zyn::mission {

class Agent;

struct KillFeedLine {
    core::EngineString text;
    uint32_t colour = 0;  // ARGB
};

// The text the kill-feed icon puts between the two names; empty for an
// icon without a picture.
[[nodiscard]] const char* kill_icon_text(int32_t icon);

// The lines (none, one or two) for the victim's death at the hands of
// `killer` (an agent id, -1 or a free slot) with that icon.
[[nodiscard]] std::vector<KillFeedLine> compose_kill_feed(const Agent& victim, int32_t killer, int32_t icon);

// Shows those lines on screen.
void show_kill_feed(const Agent& victim, int32_t killer, int32_t icon);

}  // namespace zyn::mission
