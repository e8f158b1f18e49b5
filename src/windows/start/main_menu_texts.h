#pragma once
// The main menu's version texts, apart from the window so that each rule
// stands on its own.

#include <cstdint>
#include <optional>

#include "core/text/engine_string.h"

namespace zyn::windows {

// The module every installation ships: its version line is never shown.
inline constexpr const char* kDefaultModuleName = "Vorland";

// The program's version, "1.174".
[[nodiscard]] core::EngineString format_program_version();
// A module version: 1200 reads "1.2" (a multiple of 100 drops its last two
// digits), 1174 reads "1.174".
[[nodiscard]] core::EngineString format_module_version(int32_t version);
// "<module> <ui_version_value of the version>", or nothing: a version of 0
// or less, the default module, or a layout without a place for the line.
[[nodiscard]] std::optional<core::EngineString> module_version_line(const core::EngineString& module_name,
                                                                    int32_t version, bool layout_has_place);
// "ui_version_value" of the game's language used as a format of one string.
[[nodiscard]] core::EngineString version_value_text(const core::EngineString& version);

}  // namespace zyn::windows
