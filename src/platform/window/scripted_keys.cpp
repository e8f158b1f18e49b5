/*
 * Reads scripted input from text: key presses, clicks, a frame step and a seed, and works out
 * which character a scripted key types. Each setting has a parser that sees only its text and a
 * function that fetches the environment variable, reports bad text on stderr and falls back. The
 * list parsers are all or nothing: one bad entry empties the result and is handed back in bad.
 * Good lists come back in frame order, whatever order they were written in.
 */
#include "platform/window/scripted_keys.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/clock/clock.h"

namespace zyn::platform {
namespace {

// Decimal, or hexadecimal after 0x: "0x2A" gives 42. A minus sign is accepted, so callers check
// the range themselves.
std::optional<int64_t> whole_number(std::string_view text)
{
    int base = 10;
    // A bare "0x" is too short to count as a prefix; it is read as decimal and fails at the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // Text left over after the number refuses it, so "12a" is not 12.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// "value" or "value/frames": the value's text and the hold (1 without a
// slash); no hold when the frames are not a whole number above 0.
std::optional<int64_t> split_hold(std::string_view& text)
{
    const size_t slash = text.find('/');
    if (slash == std::string_view::npos)
        return 1;
    // Read before text is cut below, since the frames are part of the same view. "30/5" leaves
    // "30" in text and returns 5.
    const std::optional<int64_t> frames = whole_number(text.substr(slash + 1));
    text = text.substr(0, slash);
    if (!frames || *frames <= 0)
        return std::nullopt;
    return frames;
}

constexpr int32_t kLeftShiftScanCode = 0x2A;
constexpr int32_t kRightShiftScanCode = 0x36;
constexpr int32_t kLeftControlScanCode = 0x1D;
// The right control and alt codes are the left ones plus 0x80, while the right shift has a code of
// its own.
constexpr int32_t kRightControlScanCode = 0x9D;
constexpr int32_t kLeftAltScanCode = 0x38;
constexpr int32_t kRightAltScanCode = 0xB8;

// The US layout's rows by scan code: a run of keys starts at its first
// code, unshifted and shifted characters side by side.
struct TypedRow {
    int32_t first_scan_code;
    // Both strings of a row need the same length, because typed_character checks its index against
    // plain alone.
    std::u16string_view plain;
    std::u16string_view shifted;
};
constexpr TypedRow kTypedRows[] = {
    {0x02, u"1234567890-=", u"!@#$%^&*()_+"},
    {0x10, u"qwertyuiop[]", u"QWERTYUIOP{}"},
    {0x1E, u"asdfghjkl;'`", u"ASDFGHJKL:\"~"},
    {0x2B, u"\\zxcvbnm,./", u"|ZXCVBNM<>?"},
    {0x39, u" ", u" "},
};

}  // namespace

// Code 0x1F lies 1 past the row at 0x1E and gives 's', or 'S' when shifted. A code outside the
// rows, such as 0x1C, gives 0.
char16_t typed_character(int32_t scan_code, bool shifted)
{
    for (const TypedRow& row : kTypedRows) {
        // Subtracted in 64 bits, so that no scan code can overflow.
        const int64_t index = static_cast<int64_t>(scan_code) - row.first_scan_code;
        if (index >= 0 && index < static_cast<int64_t>(row.plain.size()))
            return shifted ? row.shifted[static_cast<size_t>(index)] : row.plain[static_cast<size_t>(index)];
    }
    return 0;
}

char16_t scripted_typed_character(const std::vector<ScriptedKey>& keys, int64_t frame, int32_t scan_code)
{
    // The frame of release is not part of the hold: a key of frame 10 held for 3 counts in 10, 11
    // and 12. This matches on_frame_end, which lets it go at 13.
    const auto held = [&keys, frame](int32_t left, int32_t right) {
        return std::any_of(keys.begin(), keys.end(), [frame, left, right](const ScriptedKey& key) {
            return (key.scan_code == left || key.scan_code == right) && key.frame <= frame &&
                   frame < key.frame + key.held_frames;
        });
    };
    // With control or alt down the key is a command and types no character.
    if (held(kLeftControlScanCode, kRightControlScanCode) || held(kLeftAltScanCode, kRightAltScanCode))
        return 0;
    return typed_character(scan_code, held(kLeftShiftScanCode, kRightShiftScanCode));
}

// "10:0x1E/3,5:0x2A" gives code 42 at frame 5 for 1 frame, then code 30 at frame 10 for 3.
std::vector<ScriptedKey> parse_scripted_keys(std::string_view text, std::optional<std::string>& bad)
{
    bad.reset();
    std::vector<ScriptedKey> keys;
    while (!text.empty()) {
        const size_t comma = text.find(',');
        const std::string_view pair = text.substr(0, comma);
        // A comma at the very end leaves nothing to read and is accepted; an empty entry before
        // another comma is bad.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        const size_t colon = pair.find(':');
        std::string_view code_text = colon == std::string_view::npos ? std::string_view() : pair.substr(colon + 1);
        // Has to come before the code is read, as it cuts "/frames" off code_text.
        const std::optional<int64_t> held = split_hold(code_text);
        const std::optional<int64_t> frame = colon == std::string_view::npos ? std::nullopt
                                                                             : whole_number(pair.substr(0, colon));
        const std::optional<int64_t> code = colon == std::string_view::npos ? std::nullopt : whole_number(code_text);
        if (!frame || !code || !held || *frame <= 0 || *code < 1 || *code > 255) {
            bad = std::string(pair);
            return {};
        }
        keys.push_back(ScriptedKey{*frame, static_cast<int32_t>(*code), *held});
    }
    // Stable, so keys of the same frame are pressed in the order they were written.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const ScriptedKey& a, const ScriptedKey& b) { return a.frame < b.frame; });
    return keys;
}

std::vector<ScriptedClick> parse_scripted_clicks(std::string_view text, std::optional<std::string>& bad)
{
    bad.reset();
    std::vector<ScriptedClick> clicks;
    while (!text.empty()) {
        // A click spans two commas' pieces: "frame:x" and "y".
        const size_t first_comma = text.find(',');
        // The first comma belongs to the click and the second one ends it: "5:10,20/3,8:1,2"
        // splits into "5:10,20/3" and "8:1,2".
        const size_t second_comma = first_comma == std::string_view::npos ? std::string_view::npos
                                                                          : text.find(',', first_comma + 1);
        const std::string_view click = text.substr(0, second_comma);
        text = second_comma == std::string_view::npos ? std::string_view() : text.substr(second_comma + 1);
        const size_t colon = click.find(':');
        const size_t comma = click.find(',');
        // The colon has to stand before the comma, or the length of the x text below would wrap
        // around to a huge number.
        const bool shaped = colon != std::string_view::npos && comma != std::string_view::npos && colon < comma;
        if (!shaped) {
            bad = std::string(click);
            return {};
        }
        const std::optional<int64_t> frame = whole_number(click.substr(0, colon));
        const std::optional<int64_t> x = whole_number(click.substr(colon + 1, comma - colon - 1));
        std::string_view y_text = click.substr(comma + 1);
        // The hold follows y, so it is split off before y is read.
        const std::optional<int64_t> held = split_hold(y_text);
        const std::optional<int64_t> y = whole_number(y_text);
        const auto in_window = [](const std::optional<int64_t>& v) {
            return v.has_value() && *v >= 0 && *v <= kMaxScriptedClickCoordinate;
        };
        if (!frame.has_value() || *frame <= 0 || !held.has_value() || !in_window(x) || !in_window(y)) {
            bad = std::string(click);
            return {};
        }
        clicks.push_back(ScriptedClick{*frame, static_cast<int32_t>(*x), static_cast<int32_t>(*y), *held});
    }
    std::stable_sort(clicks.begin(), clicks.end(),
                     [](const ScriptedClick& a, const ScriptedClick& b) { return a.frame < b.frame; });
    return clicks;
}

std::vector<ScriptedKey> scripted_keys_from_environment()
{
    const char* text = std::getenv("ZYN2_KEYS");
    if (!text)
        return {};
    std::optional<std::string> bad;
    std::vector<ScriptedKey> keys = parse_scripted_keys(text, bad);
    // The list is already empty here, so one bad entry stops the whole script and not just that
    // key.
    if (bad)
        std::fprintf(stderr, "ZYN2_KEYS: \"%s\" is not frame:scan code (1..255); no key is pressed\n", bad->c_str());
    return keys;
}

std::vector<ScriptedClick> scripted_clicks_from_environment()
{
    const char* text = std::getenv("ZYN2_CLICKS");
    if (!text)
        return {};
    std::optional<std::string> bad;
    std::vector<ScriptedClick> clicks = parse_scripted_clicks(text, bad);
    if (bad)
        std::fprintf(stderr, "ZYN2_CLICKS: \"%s\" is not frame:x,y (pixels 0..%d); nothing is clicked\n", bad->c_str(),
                     kMaxScriptedClickCoordinate);
    return clicks;
}

std::optional<double> parse_scripted_frame_seconds(std::string_view text)
{
    // from_chars reads the C locale's decimal point whatever the user's is.
    double seconds = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    // Written as a negated comparison so that NaN, which from_chars can read, is refused too.
    if (!(seconds > 0.0) || seconds > kMaxScriptedFrameSeconds)
        return std::nullopt;
    return seconds;
}

// The parser refuses 0, so a result of 0.0 can only mean that there is no fixed step.
double scripted_frame_seconds_from_environment()
{
    const char* text = std::getenv("ZYN2_FRAME_SECONDS");
    if (!text)
        return 0.0;
    const std::optional<double> seconds = parse_scripted_frame_seconds(text);
    if (!seconds) {
        std::fprintf(stderr,
                     "ZYN2_FRAME_SECONDS: \"%s\" is not a step of seconds above 0 and at most %g; frames take the time "
                     "they measure\n",
                     text, kMaxScriptedFrameSeconds);
        return 0.0;
    }
    return *seconds;
}

std::optional<uint32_t> parse_scripted_seed(std::string_view text)
{
    const std::optional<int64_t> value = whole_number(text);
    // Checked in 64 bits before narrowing: 4294967296 would otherwise turn into the seed 0.
    if (!value || *value < 0 || *value > static_cast<int64_t>(UINT32_MAX))
        return std::nullopt;
    return static_cast<uint32_t>(*value);
}

// A valid ZYN2_SEED gives the same seed on each run; without one the seed depends on how long the
// program has been running.
uint32_t scripted_or_clock_seed()
{
    const char* text = std::getenv("ZYN2_SEED");
    if (!text)
        return milliseconds_since_start();
    const std::optional<uint32_t> seed = parse_scripted_seed(text);
    if (!seed) {
        std::fprintf(stderr, "ZYN2_SEED: \"%s\" is not a whole number 0..%u; the seed comes from the clock\n", text,
                     UINT32_MAX);
        return milliseconds_since_start();
    }
    return *seed;
}

}  // namespace zyn::platform
