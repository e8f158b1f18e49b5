/*
 * Turns the text of an effect description into lists of techniques and parameters, in the order of
 * their lines. Each line loses its comment, is split at white space and is then judged by its
 * first word and its number of words; the header has to come before either kind of entry. Reading
 * stops at the first bad line, so after a failure the result may hold the entries read before it.
 * Names are taken as written, with no test for duplicates.
 */
#include "platform/gfx/effect_description.h"

#include <cstdlib>
#include <sstream>

namespace zyn::platform {
namespace {

constexpr const char* kMagic = "zyn2_effect";
constexpr int32_t kVersion = 1;
constexpr uint32_t kMaxPasses = 16;
constexpr uint32_t kMaxArrayLength = 4096;

struct TypeName {
    const char* name;
    EffectParameterType type;
};
constexpr TypeName kTypeNames[] = {
    {"bool", EffectParameterType::boolean},      {"int", EffectParameterType::integer},
    {"float", EffectParameterType::float1},      {"float2", EffectParameterType::float2},
    {"float3", EffectParameterType::float3},     {"float4", EffectParameterType::float4},
    {"float4x4", EffectParameterType::float4x4}, {"texture", EffectParameterType::texture},
};

// Accepts 1 to `limit` and leaves `out` alone on failure. Zero is refused, so a written array
// length cannot become the 0 that means "not an array".
bool parse_count(const std::string& word, uint32_t limit, uint32_t& out)
{
    char* end = nullptr;
    const unsigned long value = std::strtoul(word.c_str(), &end, 10);
    // Text after the digits, as in "4x", stops `end` short of the terminator. A number too large
    // for strtoul comes back as ULONG_MAX and fails the limit.
    if (word.empty() || *end != '\0' || value == 0 || value > limit)
        return false;
    out = static_cast<uint32_t>(value);
    return true;
}

}  // namespace

uint32_t effect_parameter_components(EffectParameterType type)
{
    switch (type) {
    case EffectParameterType::float2:
        return 2;
    case EffectParameterType::float3:
        return 3;
    case EffectParameterType::float4:
        return 4;
    case EffectParameterType::float4x4:
        return 16;
    // bool, int, float and texture hold one value each. A new type with more values needs its own
    // case, or its storage comes out too small.
    default:
        return 1;
    }
}

bool parse_effect_description(const std::string& text, EffectDescription& out, std::string& error)
{
    out = EffectDescription{};
    std::istringstream lines(text);
    std::string line;
    int32_t number = 0;
    bool header = false;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(lines, line)) {
        // Counted before blank and comment lines are skipped, so an error gives the line's place
        // in the full text.
        ++number;
        if (const size_t hash = line.find('#'); hash != std::string::npos)
            line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> parts;
        for (std::string word; words >> word;)
            parts.push_back(word);
        if (parts.empty())
            continue;
        if (!header) {
            if (parts.size() != 2 || parts[0] != kMagic || parts[1] != std::to_string(kVersion))
                return fail("not an effect description (expected \"zyn2_effect 1\")");
            header = true;
            continue;
        }
        if (parts[0] == "technique" && (parts.size() == 2 || parts.size() == 3)) {
            EffectTechniqueInfo technique{parts[1], 1};
            if (parts.size() == 3 && !parse_count(parts[2], kMaxPasses, technique.passes))
                return fail("bad pass count \"" + parts[2] + "\"");
            out.techniques.push_back(technique);
        } else if (parts[0] == "parameter" && (parts.size() == 3 || parts.size() == 4)) {
            EffectParameterInfo parameter;
            parameter.name = parts[2];
            bool known = false;
            for (const TypeName& type : kTypeNames) {
                if (parts[1] == type.name) {
                    parameter.type = type.type;
                    known = true;
                }
            }
            if (!known)
                return fail("unknown parameter type \"" + parts[1] + "\"");
            if (parts.size() == 4 && !parse_count(parts[3], kMaxArrayLength, parameter.array_length))
                return fail("bad array length \"" + parts[3] + "\"");
            out.parameters.push_back(parameter);
        } else {
            return fail("expected \"technique <name> [passes]\" or \"parameter <type> <name> [length]\"");
        }
    }
    // Reached when the text holds nothing but blank lines and comments; no single line is to
    // blame, so the error names none.
    if (!header) {
        error = "empty effect description";
        return false;
    }
    return true;
}

}  // namespace zyn::platform
