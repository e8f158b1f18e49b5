#pragma once
// The texts the economy shows: money and dates as the module words them
// (its hooks first, the engine's own wording otherwise), and the localised
// message lines that carry one value.

#include <cstdint>

#include "core/text/engine_string.h"

namespace zyn::campaign {

// The module's "game_get_money_text" with (amount, 0); when it gives no
// text, the localised "ui_value_denars" with the amount.
[[nodiscard]] core::EngineString format_money_text(int32_t amount);
// The module's "game_get_date_text" with (hours / 24, hours); empty when
// the module has no such hook or it gives no text.
[[nodiscard]] core::EngineString format_date_text(int32_t hours);

// The language's text of `key` with its one "%s" filled by `value`; the
// English `original` where the language lacks the key or words it with
// other conversions. The module's text never acts as a format of its own.
[[nodiscard]] core::EngineString localize_with_text(const char* key, const char* original,
                                                    const core::EngineString& value);
// The same for a text whose one conversion is "%d".
[[nodiscard]] core::EngineString localize_with_number(const char* key, const char* original, int32_t value);

}  // namespace zyn::campaign
