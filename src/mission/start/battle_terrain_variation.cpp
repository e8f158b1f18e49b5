/*
 * Turns a place and a seed into the bit fields of a terrain code, the same inputs giving the same
 * fields. vary_battle_terrain() first fills three seed words and picks a starting state, from the
 * shared value in a network game or from position, campaign seed and counter otherwise. Draws then
 * steps that state once per number, and river, valley, ruggedness, hills and vegetation take their
 * numbers from it in turn. The order of draws is therefore part of the result: one more or one
 * fewer changes what follows.
 */
#include "mission/start/battle_terrain_variation.h"

#include <algorithm>
#include <cmath>

#include "core/random/deterministic_random.h"
#include "resources/characters/face_key.h"

namespace zyn::mission {

namespace {

constexpr uint32_t kSeedMask = 0x7FFFFFu;  // 23-bit seeds; bits 23..30 cleared, bit 31 kept
constexpr uint32_t kBit31 = 0x80000000u;
constexpr int32_t kPlain = 3;
constexpr int32_t kUnnamedRegion = 7;  // treated as Plain with a river
constexpr int32_t kForest = 11;
constexpr int32_t kSnowForest = 12;
constexpr int32_t kMountainWeight = 1;
constexpr int32_t kRiverWeight = 8;
constexpr int32_t kForestWeight = 11;
constexpr int32_t kSnowForestWeight = 12;
constexpr int32_t kRegionShift = 28;
constexpr int32_t kValleyShift = 0;
constexpr int32_t kHillShift = 7;
constexpr int32_t kRuggednessShift = 14;
constexpr int32_t kVegetationShift = 21;
constexpr uint32_t kSevenBits = 0x7Fu;
constexpr int32_t kMaxPercent = 99;
constexpr int32_t kMaxSevenBit = 127;

uint32_t next(uint32_t s) { return core::next_deterministic_state(s); }
float unit(uint32_t s) { return core::deterministic_unit(s); }

void set_seed(scene::TerrainCode& code, int32_t word, uint32_t value)
{
    uint32_t& w = code.words[static_cast<size_t>(word)];
    w = (w & kBit31) | (value & kSeedMask);
}

void set_field(scene::TerrainCode& code, int32_t shift, uint32_t mask, int32_t value)
{
    uint32_t& w = code.words[4];
    // The value is masked so it cannot spill into the next field, but it wraps instead of
    // saturating: 130 would be stored as 2, so callers cap it first.
    w = (w & ~(mask << shift)) | ((static_cast<uint32_t>(value) & mask) << shift);
}

class Draws {
public:
    explicit Draws(uint32_t state) : m_state(state) {}
    float draw()
    {
        m_state = next(m_state);
        return unit(m_state);
    }
    [[nodiscard]] uint32_t state() const { return m_state; }

private:
    uint32_t m_state;
};

}  // namespace

TerrainVariation vary_battle_terrain(scene::TerrainCode& code, const TerrainVariationInputs& inputs)
{
    int32_t r = inputs.region;
    std::array<float, scene::kTerrainRegionCount> w = inputs.weights;
    uint32_t state = 0;
    // Seeds and the starting state.
    if (inputs.network_game) {
        const uint32_t r1 = next(inputs.shared_random);
        const uint32_t r2 = next(r1);
        const uint32_t r3 = next(r2);
        set_seed(code, 0, r1);
        set_seed(code, 1, r3);
        set_seed(code, 2, r2);
        r = kPlain;
        w.fill(0.0f);
        const uint32_t r4 = next(r3);
        // The same draw is used twice, so its square leans towards low weights: 0.5 gives 10, not
        // 20.
        w[kMountainWeight] = unit(r4) * unit(r4) * 40.0f;
        const uint32_t r5 = next(r4);
        const uint32_t r6 = next(r5);
        w[kForestWeight] = unit(r6) * unit(r5) * 30.0f;
        state = r6;
    } else {
        // Dropping the fraction gives one land to a whole map unit, and unsigned arithmetic lets
        // negative positions and large products wrap without undefined behaviour.
        const uint32_t x = static_cast<uint32_t>(static_cast<int32_t>(inputs.party_position.x));
        const uint32_t y = static_cast<uint32_t>(static_cast<int32_t>(inputs.party_position.y));
        const uint32_t t = static_cast<uint32_t>(inputs.campaign_seed);
        const uint32_t q = static_cast<uint32_t>(inputs.mission_counter % 3);
        set_seed(code, 0, 17u * x + 8971u * y + 6923u * t + q);
        set_seed(code, 1, 31u * x + 6601u * y + 7791u * t + q);
        set_seed(code, 2, 19u * x + 5793u * y + 3917u * t + q);
        // Written before region 7 is replaced below, so the code keeps 7 while the caller gets 3.
        code.words[4] = (code.words[4] & ~(0xFu << kRegionShift)) |
                        (static_cast<uint32_t>(r >= 0 && r < scene::kTerrainRegionCount ? r : 0) << kRegionShift);
        state = 23u * x + 177u * y + 19131u * t + q;
    }
    const float c = w[kMountainWeight];
    const float f = w[kForestWeight];
    Draws draws(state);
    // River.
    const float u1 = draws.draw();
    bool river = false;
    if (r == kUnnamedRegion) {
        r = kPlain;
        river = true;
    } else {
        river = w[kRiverWeight] > 27.0f || ((r == kPlain || r == kForest) && u1 < 0.15f);
    }
    code.words[3] = (code.words[3] & ~kBit31) | (river ? kBit31 : 0u);
    // Valley.
    float valley = 0.3f * draws.draw() + 0.15f + 0.01f * c;
    if (river)
        valley += 0.1f * draws.draw() + 0.25f;
    if (r == kForest || r == kSnowForest)
        valley -= 0.2f * draws.draw() + 0.25f;
    else if (c > 30.0f)
        valley += 0.2f;
    // A dry plain with c = 10 and a draw of 0.5 gives 0.15 + 0.15 + 0.1, or 40 percent; a forest
    // can fall below zero, hence the clamp.
    valley = std::clamp(valley, 0.0f, 1.0f);
    set_field(code, kValleyShift, kSevenBits, std::clamp(resources::round_half_down(valley * 100.0f), 0, kMaxPercent));
    // Ruggedness.
    const float ua = draws.draw();
    const int32_t m = static_cast<int32_t>(20.0f * ua + 12.0f);
    const float ub = draws.draw();
    int32_t rugged = 0;
    if (r == kForest)
        rugged = 30 + static_cast<int32_t>(30.0f * ub);
    else if (r == kSnowForest)
        rugged = 25 + static_cast<int32_t>(25.0f * ub);
    else
        rugged = m + resources::round_half_down((0.45f * ub + 0.18f) * c);
    set_field(code, kRuggednessShift, kSevenBits, std::min(rugged, kMaxSevenBit));
    // Hill height.
    const float uc = draws.draw();
    const float z = std::clamp(0.35f * f + c + 0.35f * w[kSnowForestWeight], 0.0f, 50.0f);
    float hills = 15.0f * uc + 10.0f + z;
    if (river)
        hills *= 0.6f;
    // With c = 20, f = 20, no snow forest and uc = 0.5 this is 7.5 + 10 + 27 = 44.5, stored as 44;
    // a river lowers it to 26.7, stored as 26.
    set_field(code, kHillShift, kSevenBits, std::clamp(static_cast<int32_t>(hills), 0, kMaxSevenBit));
    // Vegetation.
    const float ud = draws.draw();
    const int32_t vegetation = std::clamp(resources::round_half_down((0.2f * ud + 0.8f) * 100.0f), 0, kMaxPercent);
    set_field(code, kVegetationShift, kSevenBits, vegetation);
    return TerrainVariation{r, draws.state()};
}

}  // namespace zyn::mission
