#pragma once
// Text forms of the typed configuration values. Reading never fails: a text
// that is not a number of the kind gives 0 (or false), so a hand-edited file
// can only ever produce a value, which the key's range then corrects.

#include <cstdint>
#include <string>
#include <string_view>

#include "config/setting_types.h"

namespace zyn::config {

struct FloatPair {
    float x = 0, y = 0;
};
struct FloatTriple {
    float x = 0, y = 0, z = 0;
};

// Decimal; leading white space and a sign allowed, stops at the first byte
// that cannot continue the number, saturates at the int32 limits.
int32_t parse_config_int(std::string_view text);
// Hexadecimal with optional sign and "0x"; beyond 32 bits gives 0xffffffff;
// a leading '-' negates modulo 2^32.
uint32_t parse_config_hex(std::string_view text);
// The longest beginning of the form [ws][sign]digits[.digits][e[sign]digits],
// in the "C" locale, rounded to float.
float parse_config_float(std::string_view text);
// "true"/"false" in any case, else the integer value != 0.
bool parse_config_bool(std::string_view text);
// The first byte, or 0 for an empty text.
char parse_config_char(std::string_view text);
// "x,y"; without a usable comma both parts are read from the whole text.
FloatPair parse_config_vec2(std::string_view text);
// "x,y,z"; without two usable commas all parts are read from the whole text.
FloatTriple parse_config_vec3(std::string_view text);
IntPair parse_config_ivec2(std::string_view text);

std::string format_config_int(int32_t value);   // decimal
std::string format_config_hex(uint32_t value);  // "0x" and lower-case digits, no leading zeros
std::string format_config_float(float value);   // "%f"
std::string format_config_bool(bool value);     // "true" / "false"
std::string format_config_vec2(FloatPair value);
std::string format_config_vec3(FloatTriple value);
std::string format_config_ivec2(IntPair value);

}  // namespace zyn::config
