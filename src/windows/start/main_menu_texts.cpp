/*
 * Formats the version texts of the main menu. Numbers become dotted text first, and
 * version_value_text then wraps that in the language's own wording. The module line joins both
 * steps and yields nothing when it should not be shown.
 */
#include "windows/start/main_menu_texts.h"

#include "core/text/language_table.h"

namespace zyn::windows {

namespace {

constexpr int32_t kProgramVersion[4] = {1, 1, 7, 4};
constexpr const char* kVersionValueOriginal = "%s";

}  // namespace

core::EngineString format_program_version()
{
    return core::EngineString::format("%d.%d%d%d", kProgramVersion[0], kProgramVersion[1], kProgramVersion[2],
                                      kProgramVersion[3]);
}

core::EngineString format_module_version(int32_t version)
{
    // 1100 gives "1.1", while 1174 goes on to the longer form and gives "1.174".
    if (version % 100 == 0)
        return core::EngineString::format("%d.%d", version / 1000, version / 100 % 10);
    // Digit by digit, so inner zeros survive: 1005 gives "1.005".
    return core::EngineString::format("%d.%d%d%d", version / 1000, version / 100 % 10, version / 10 % 10, version % 10);
}

core::EngineString version_value_text(const core::EngineString& version)
{
    // A translation that takes other arguments falls back to "%s".
    const char* format = core::language_table().find_format(core::EngineString("ui_version_value"),
                                                            kVersionValueOriginal);
    return core::EngineString::format(format, version.c_str());
}

std::optional<core::EngineString> module_version_line(const core::EngineString& module_name, int32_t version,
                                                      bool layout_has_place)
{
    // A version of zero or less counts as none given.
    if (version <= 0 || module_name == kDefaultModuleName || !layout_has_place)
        return std::nullopt;
    return module_name.concat_char(' ').concat(version_value_text(format_module_version(version)));
}

}  // namespace zyn::windows
