#include "core/random/random_draws.h"

#include "core/random/crt_random.h"

namespace zyn::core {

namespace {
constexpr int32_t kUnitFloatSteps = 15817;
}

float random_unit_float()
{
    return static_cast<float>(static_cast<double>(crt_rand() % kUnitFloatSteps) / static_cast<double>(kUnitFloatSteps));
}

int32_t random_int(int32_t n)
{
    // n 0 would divide by zero: it gives 0, and the draw is still taken so
    // the sequence stays in step.
    const int32_t draw = crt_rand();
    return n != 0 ? draw % n : 0;
}

}  // namespace zyn::core
