#pragma once
// Small text utilities shared by many subsystems: number lists and literals,
// comma lists, and the comparisons the string-sorting operation uses.

#include <cstdint>
#include <string>
#include <vector>

#include "core/text/engine_string.h"

namespace zyn::core {

// "[1][2][3]" for 1, 2, 3; empty for an empty list.
EngineString format_int_list(const std::vector<int32_t>& values);
// Removes every occurrence of c, keeping the order of the rest.
void remove_char(std::string& text, char c);
// The pieces between commas, in order and untrimmed; empty pieces are left out.
std::vector<std::string> split_by_comma(const std::string& text);

// A hexadecimal constant of the module system's headers: "0x1F" or "-0x10".
// The digits start after "0x" (or "-0x"); any other character counts as a
// zero digit, and only the last eight digits count (32-bit powers).
float parse_hex_literal(const std::string& text);
// The text streams' decimal conversion: at most the first 15 bytes, stopping
// at a zero byte or a byte of 0x80 or above; a leading '-' negates; every
// other byte c adds (c - '0') to value * 10 with 32-bit wrap-around, digit or
// not, so "12a" gives 169.
int32_t parse_decimal_int(const char* text);
// The same over at most `length` bytes of a text that need not be
// zero-terminated (a token inside a larger text).
constexpr int32_t kMaxDecimalIntChars = 15;
int32_t parse_decimal_int(const char* text, int32_t length);

// Sorting comparators of wide text: -1, 0 or 1. The first compares UTF-16
// code units in order; the second folds A-Z to a-z first, as the standard
// library's case-insensitive comparison does in the "C" locale.
int compare_wide(const std::u16string& a, const std::u16string& b);
int compare_wide_ignore_case(const std::u16string& a, const std::u16string& b);

}  // namespace zyn::core
