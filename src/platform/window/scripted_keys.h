#pragma once
// Key presses and mouse clicks a run without a screen is given from outside.
// The environment variable ZYN2_KEYS lists "frame:scan code" pairs,
// separated by commas (for example "40:0xB7,41:0x1C"). The headless window
// presses each key into the input layer when that frame ends and lets it go
// one frame later, as a player's short press (a printable key also types
// its character, as on a US keyboard), so a headless or offscreen run
// can reach what only keys reach (the screenshot key among them); a pair
// with "/N" after its scan code ("40:0x11/120") holds the key N frames.
// ZYN2_CLICKS lists "frame:x,y" clicks of the left button at a point of the
// window's client area in pixels, separated by commas in the same way
// (for example "40:512,300,60:100,20"): when that frame ends the mouse moves
// there and the button goes down, and it goes up when the next one ends, or
// N frames later with "/N" after its y ("40:512,300/90": a held button).
// ZYN2_FRAME_SECONDS gives every frame of the game the same step in seconds
// whatever the clock measured, so a scripted run plays the same story at
// any speed of the machine (a loaded machine's long frames would otherwise
// hold a scripted key or a drawn bow for more of the game's time).
// ZYN2_SEED fixes the seed the game otherwise takes from the clock (at
// start-up, for a new game, for the loading hints), so a scripted run meets
// the same battles and the same campaign however long it took to get there.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zyn::platform {

struct ScriptedKey {
    int64_t frame = 0;        // pressed when this frame ends (frames count from 1)
    int32_t scan_code = 0;    // 1..255
    int64_t held_frames = 1;  // let go when this many more frames have ended
};

// The presses of the text, in frame order; nothing for an empty text, and
// nothing with `bad` set to the first malformed pair's text when a pair is
// not two whole numbers (decimal or 0x hex) with a frame above 0 and a scan
// code 1..255, with at most a hold of whole frames above 0 after a slash.
[[nodiscard]] std::vector<ScriptedKey> parse_scripted_keys(std::string_view text, std::optional<std::string>& bad);

struct ScriptedClick {
    int64_t frame = 0;        // the button goes down when this frame ends (frames count from 1)
    int32_t x = 0;            // client pixels from the left, 0..kMaxScriptedClickCoordinate
    int32_t y = 0;            // client pixels from the top, 0..kMaxScriptedClickCoordinate
    int64_t held_frames = 1;  // the button goes up when this many more frames have ended
};

// The largest coordinate a window message can carry.
constexpr int32_t kMaxScriptedClickCoordinate = 32767;

// The clicks of the text, in frame order; nothing for an empty text, and
// nothing with `bad` set to the first malformed click's text when a click
// is not three whole numbers (decimal or 0x hex) with a frame above 0 and
// coordinates 0..kMaxScriptedClickCoordinate, with at most a hold of whole
// frames above 0 after a slash.
[[nodiscard]] std::vector<ScriptedClick> parse_scripted_clicks(std::string_view text, std::optional<std::string>& bad);

// The character a US keyboard types when the key of the scan code goes
// down, shifted or not; 0 for a key that types nothing (a modifier, a
// function or arrow key, Enter). A scripted press types it as a real
// keyboard does, so a script can write into a text field (the console).
[[nodiscard]] char16_t typed_character(int32_t scan_code, bool shifted);

// The character the scripted press of the scan code at the frame types:
// shifted while a scripted shift key is down, and none while a control or
// alt key is down (a shortcut, as on a real keyboard).
[[nodiscard]] char16_t scripted_typed_character(const std::vector<ScriptedKey>& keys, int64_t frame, int32_t scan_code);

// The keys of ZYN2_KEYS and the clicks of ZYN2_CLICKS, which every window
// backend plays at their frames; a malformed variable is said on stderr and
// gives nothing.
[[nodiscard]] std::vector<ScriptedKey> scripted_keys_from_environment();
[[nodiscard]] std::vector<ScriptedClick> scripted_clicks_from_environment();

// The longest step a frame may be given: the game clamps longer frames to it.
constexpr double kMaxScriptedFrameSeconds = 0.1;

// The frame step of the text in seconds: a decimal number above 0 and at most
// kMaxScriptedFrameSeconds; nothing for anything else.
[[nodiscard]] std::optional<double> parse_scripted_frame_seconds(std::string_view text);

// The step of ZYN2_FRAME_SECONDS; 0 (the measured frame time) when it is not
// set, and when it is malformed, which is said on stderr.
[[nodiscard]] double scripted_frame_seconds_from_environment();

// The seed of the text: a whole number (decimal or 0x hex) 0..2^32-1;
// nothing for anything else.
[[nodiscard]] std::optional<uint32_t> parse_scripted_seed(std::string_view text);

// The seed of ZYN2_SEED, or the milliseconds since start when it is not set
// and when it is malformed, which is said on stderr.
[[nodiscard]] uint32_t scripted_or_clock_seed();

}  // namespace zyn::platform
