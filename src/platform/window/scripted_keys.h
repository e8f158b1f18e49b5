#pragma once
// Key presses a run without a screen is given from outside: the environment
// variable ZYN2_KEYS lists "frame:scan code" pairs, separated by commas
// (for example "40:0xB7,41:0x1C"). The headless window presses each key
// into the input layer when that frame ends and lets it go one frame later,
// as a player's short press, so a headless or offscreen run can reach what
// only keys reach (the screenshot key among them).

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zyn::platform {

struct ScriptedKey {
    int64_t frame = 0;      // pressed when this frame ends (frames count from 1)
    int32_t scan_code = 0;  // 1..255
};

// The presses of the text, in frame order; nothing for an empty text, and
// nothing with `bad` set to the first malformed pair's text when a pair is
// not two whole numbers (decimal or 0x hex) with a frame above 0 and a scan
// code 1..255.
[[nodiscard]] std::vector<ScriptedKey> parse_scripted_keys(std::string_view text, std::optional<std::string>& bad);

}  // namespace zyn::platform
