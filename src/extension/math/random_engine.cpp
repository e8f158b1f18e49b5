/*
 * Draws integers for scripts from one shared generator and lets a script seed it. Both operations
 * reach the same engine, so a seed fixes the numbers of later draws as long as the sequence of
 * draws is the same.
 */
#include "extension/math/random_engine.h"

#include "extension/extension_families.h"

namespace zyn::extension {

std::mt19937& random_engine()
{
    // Built before first use with the standard default seed.
    static std::mt19937 engine;
    return engine;
}

int32_t draw_uniform_int(std::mt19937& engine, int32_t lo, int32_t hi)
{
    constexpr uint32_t kMax = 0xFFFFFFFFu;
    const uint32_t base = static_cast<uint32_t>(lo);
    // For lo = 3 and hi = 7, span is 3 and n is 4, giving 3 to 6. Equal bounds wrap span to kMax,
    // which must be caught first, or n would become 0 and the division below would fail.
    const uint32_t span = static_cast<uint32_t>(hi) - 1u - base;
    if (span == kMax)
        return static_cast<int32_t>(base + static_cast<uint32_t>(engine()));
    const uint32_t n = span + 1u;
    for (;;) {
        const uint32_t r = static_cast<uint32_t>(engine());
        // Redraws outputs from the last, incomplete group, which would favour small remainders:
        // for n = 10, those from 4294967290 up. The second test accepts every output when n
        // divides 2^32 exactly.
        if (r / n < kMax / n || kMax % n == n - 1u)
            return static_cast<int32_t>(base + r % n);
    }
}

namespace {

// A negative seed wraps to unsigned, so -1 seeds with 4294967295.
void seed_engine(script::OperationCall& call) { random_engine().seed(static_cast<uint32_t>(call.ints[0])); }

void store_uniform_int(script::OperationCall& call)
{
    call.store_int(draw_uniform_int(random_engine(), call.ints[1], call.ints[2]));
}

constexpr operations::OperationEntry kRandomEngineOperations[] = {
    {script::kOpSeedRandomEngine, seed_engine},
    {script::kOpStoreUniformRandom, store_uniform_int},
};
static_assert(operations::entries_match(kRandomEngineOperations, kRandomEngineOpcodes));

}  // namespace

std::span<const operations::OperationEntry> random_engine_operations() { return kRandomEngineOperations; }

}  // namespace zyn::extension
