#pragma once
// Checks a translated text before it is used as a printf format in place of
// the original: the arguments are those of the original, so the translation
// must consume the same kinds of arguments in the same order.

namespace zyn::core {

// True when both formats hold the same conversions in the same order: the
// same conversion (d and i alike), length modifier and '*' widths and
// precisions; flags, widths and precisions written as digits may differ, and
// "%%" is plain text. False when either holds a malformed or positional
// ("%1$s") conversion or a "%n", which writes through its argument.
bool same_conversion_specifiers(const char* original, const char* translated);

}  // namespace zyn::core
