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

}  // namespace zyn::platform
