#include "platform/window/scripted_keys.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace zyn::platform {
namespace {

std::optional<int64_t> whole_number(std::string_view text)
{
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace

std::vector<ScriptedKey> parse_scripted_keys(std::string_view text, std::optional<std::string>& bad)
{
    bad.reset();
    std::vector<ScriptedKey> keys;
    while (!text.empty()) {
        const size_t comma = text.find(',');
        const std::string_view pair = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        const size_t colon = pair.find(':');
        const std::optional<int64_t> frame = colon == std::string_view::npos ? std::nullopt
                                                                             : whole_number(pair.substr(0, colon));
        const std::optional<int64_t> code = colon == std::string_view::npos ? std::nullopt
                                                                            : whole_number(pair.substr(colon + 1));
        if (!frame || !code || *frame <= 0 || *code < 1 || *code > 255) {
            bad = std::string(pair);
            return {};
        }
        keys.push_back(ScriptedKey{*frame, static_cast<int32_t>(*code)});
    }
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
        const size_t second_comma = first_comma == std::string_view::npos ? std::string_view::npos
                                                                          : text.find(',', first_comma + 1);
        const std::string_view click = text.substr(0, second_comma);
        text = second_comma == std::string_view::npos ? std::string_view() : text.substr(second_comma + 1);
        const size_t colon = click.find(':');
        const size_t comma = click.find(',');
        const bool shaped = colon != std::string_view::npos && comma != std::string_view::npos && colon < comma;
        const std::optional<int64_t> frame = shaped ? whole_number(click.substr(0, colon)) : std::nullopt;
        const std::optional<int64_t> x = shaped ? whole_number(click.substr(colon + 1, comma - colon - 1))
                                                : std::nullopt;
        const std::optional<int64_t> y = shaped ? whole_number(click.substr(comma + 1)) : std::nullopt;
        const auto in_window = [](const std::optional<int64_t>& v) {
            return v && *v >= 0 && *v <= kMaxScriptedClickCoordinate;
        };
        if (!frame || *frame <= 0 || !in_window(x) || !in_window(y)) {
            bad = std::string(click);
            return {};
        }
        clicks.push_back(ScriptedClick{*frame, static_cast<int32_t>(*x), static_cast<int32_t>(*y)});
    }
    std::stable_sort(clicks.begin(), clicks.end(),
                     [](const ScriptedClick& a, const ScriptedClick& b) { return a.frame < b.frame; });
    return clicks;
}

}  // namespace zyn::platform
