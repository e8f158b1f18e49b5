#pragma once
// Float maths for generated content whose results must be the same on every
// machine. The C library's sine, cosine, power and logarithm pick an
// implementation by processor (with or without fused multiply-add), which may
// round the last bit differently; these use only the basic operations, which
// IEEE 754 fixes exactly, computed in double and rounded once to float.

namespace zyn::scene {

// |x| up to about 1e6; beyond that the reduction loses accuracy (but stays deterministic).
float stable_sin(float x);
float stable_cos(float x);
float stable_exp2(float x);  // 2^x
float stable_log(float x);   // natural logarithm; x > 0 (0 or less gives -infinity)

}  // namespace zyn::scene
