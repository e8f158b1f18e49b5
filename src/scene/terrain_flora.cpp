// Flora placement: the kinds chosen per category for the region, and the
// instances scattered over the flat ground with noise-driven density. Every
// draw from the C runtime sequence happens in a fixed order, so the same
// terrain code grows the same flora on every machine.

#include <algorithm>

#include "config/campaign_settings.h"
#include "core/crt_random.h"
#include "core/game_context.h"
#include "core/log.h"
#include "core/numeric_helpers.h"
#include "core/random_draws.h"
#include "scene/terrain_code.h"
#include "scene/terrain_generator.h"
#include "scene/terrain_math.h"
#include "script/flora_kind.h"

namespace {

constexpr float kTwoPi = 6.2831855f;
// In single player, choose_flora drops grass altogether when the grass density setting is below
// this.
constexpr float kMinGrassDensity = 0.1f;
// place_flora skips a cell as soon as one of its four corners lies at or below this height.
constexpr float kUnderWater = -0.3f;
constexpr float kGuaranteedWeight = 0.1f;

// Gives null for an index outside the kind table, negative ones included, so callers test the
// pointer instead of the range.
const FloraKind* flora_kind_at(int32_t kind)
{
    const std::vector<FloraKind>& kinds = flora_kinds();
    return kind >= 0 && kind < static_cast<int32_t>(kinds.size()) ? &kinds[static_cast<size_t>(kind)] : nullptr;
}

// The region flag a kind needs to grow there; 0 when the region asks none.
uint64_t region_flag(int32_t region)
{
    // A region outside the named ones gets 0, which flora_kind_weight takes as no demand rather
    // than as a refusal.
    switch (static_cast<TerrainRegion>(region)) {
    case TerrainRegion::kSteppe: return kFloraSteppe;
    case TerrainRegion::kPlain: return kFloraPlain;
    case TerrainRegion::kSnow: return kFloraSnow;
    case TerrainRegion::kDesert: return kFloraDesert;
    case TerrainRegion::kSteppeForest: return kFloraSteppeForest;
    case TerrainRegion::kForest: return kFloraForest;
    case TerrainRegion::kSnowForest: return kFloraSnowForest;
    case TerrainRegion::kDesertForest: return kFloraDesertForest;
    default: return 0;
    }
}

bool is_region(int32_t region, TerrainRegion r) { return region == static_cast<int32_t>(r); }

}  // namespace

// The density sits in bits 32 to 47 of the flags, so it ranges from 0 to 65535. choose_flora_kinds
// divides it by 1000: a stored 2500 counts as 2.5.
float flora_kind_density(int32_t kind)
{
    const FloraKind* k = flora_kind_at(kind);
    return k ? static_cast<float>((k->flags >> 32) & 0xFFFFu) : 0.0f;
}

// A kind without variations could never be placed (every use takes its
// variation modulo the count): it is left out of every choice.
float flora_kind_weight(int32_t kind, int32_t region, FloraCategory category)
{
    const FloraKind* k = flora_kind_at(kind);
    if (!k)
        return 0.0f;
    const uint64_t flags = k->flags;
    switch (category) {
    case FloraCategory::tree:
        if (!(flags & kFloraTree))
            return 0.0f;
        break;
    // A bush has no flag of its own: it is whatever is neither tree nor grass.
    case FloraCategory::bush:
        if (flags & (kFloraTree | kFloraGrass))
            return 0.0f;
        break;
    case FloraCategory::grass:
        if (!(flags & kFloraGrass))
            return 0.0f;
        break;
    }
    const uint64_t needed = region_flag(region);
    if (needed && !(flags & needed))
        return 0.0f;
    // These two regions demand the plain flag on top of whatever region_flag asked for.
    if ((region == 7 || region == 15) && !(flags & kFloraPlain))
        return 0.0f;
    // Tested after the category and region filters, so the warning names only kinds that would
    // otherwise have been eligible here.
    if (k->variation_count <= 0) {
        log_warning_once("Flora kind %s has no variations; it is skipped", k->id.c_str());
        return 0.0f;
    }
    // Weights are only 0 or 1, so their sum in choose_flora_kinds is the number of eligible kinds
    // and each has the same chance in a weighted draw.
    return 1.0f;
}

// Takes the limits from the settings afresh and empties the lists. The choices go too, so
// choose_flora must run again before place_flora can place anything.
void TerrainGenerator::reset_flora_lists()
{
    const settings::TerrainGeneratorSettings& s = settings::terrain_generator;
    tree_flora = FloraList{s.iMaxNumTreeInstances, s.iMaxNumTreeTypes, {}, {}};
    bush_flora = FloraList{s.iMaxNumFloraInstances, s.iMaxNumFloraTypes, {}, {}};
    grass_flora = FloraList{s.iMaxNumGrassInstances, s.iMaxNumGrassTypes, {}, {}};
    flora_meshes = FloraMeshBuild{};
    grass_cells = GrassGrid{};
}

void TerrainGenerator::choose_flora()
{
    // The call still advances the shared sequence; without it every later draw would shift and the
    // same terrain code would grow different flora.
    crt_rand();  // drawn and dropped
    const int32_t region = code.region_type();
    int32_t trees = 0;
    int32_t bushes = 0;
    int32_t grass = 0;
    // The number of draws depends on the region: none for desert, one for snow forest, two for
    // forest. Trees are drawn before bushes where both are random.
    switch (static_cast<TerrainRegion>(region)) {
    case TerrainRegion::kDesert:
        bushes = 2;
        break;
    case TerrainRegion::kSteppeForest:
        trees = 2 + crt_rand() % 4;
        bushes = 2 + crt_rand() % 2;
        grass = 2;
        break;
    case TerrainRegion::kForest:
        trees = 2 + crt_rand() % 4;
        bushes = 2 + crt_rand() % 2;
        grass = 4;
        break;
    case TerrainRegion::kSnowForest:
        trees = 2;
        bushes = 2 + crt_rand() % 2;
        break;
    case TerrainRegion::kDesertForest:
        trees = 3 + crt_rand() % 2;
        bushes = 2;
        break;
    default:
        trees = 3 + crt_rand() % 4;
        bushes = 4 + crt_rand() % 2;
        grass = 4;
        break;
    }
    // Every peer of a multiplayer game draws the same numbers, whatever its own grass setting.
    if (settings::flora.fGrassDensity < kMinGrassDensity && game_context().is_single_player())
        grass = 0;
    // The order bush, grass, tree is part of the draw sequence. A count of 0 draws nothing, so
    // dropping the grass also moves the draws the trees get.
    choose_flora_kinds(bush_flora, FloraCategory::bush, bushes);
    choose_flora_kinds(grass_flora, FloraCategory::grass, grass);
    choose_flora_kinds(tree_flora, FloraCategory::tree, trees);
}

// Fills the list with up to count choices, the first from the guaranteed kinds if one is eligible,
// the others by weight. A picked kind stays in the draw, so it can be chosen twice with different
// noise.
void TerrainGenerator::choose_flora_kinds(FloraList& list, FloraCategory category, int32_t count)
{
    list.choices.clear();
    const int32_t region = code.region_type();
    const auto kind_count = static_cast<int32_t>(flora_kinds().size());
    int32_t guaranteed = 0;
    float weight_sum = 0.0f;
    for (int32_t k = 0; k < kind_count; ++k) {
        const float w = std::clamp(flora_kind_weight(k, region, category), 0.0f, 1.0f);
        weight_sum += w;
        // This test must match the one in the pick below, or the drawn index could run past the
        // last guaranteed kind.
        if ((flora_kinds()[static_cast<size_t>(k)].flags & kFloraGuaranteed) && w > kGuaranteedWeight)
            ++guaranteed;
    }
    // With nothing eligible the list stays empty and no number is drawn.
    if (weight_sum <= 0.0f)
        return;
    int32_t made = 0;
    while (made < count && static_cast<int32_t>(list.choices.size()) < list.max_kinds) {
        int32_t kind = 0;
        if (made == 0 && guaranteed > 0) {
            // A single guaranteed kind is taken without a draw. With three, a draw of 7 gives v =
            // 1; v only drops on kinds that pass both tests, so the second of them is taken.
            int32_t v = guaranteed >= 2 ? crt_rand() % guaranteed : 0;
            for (int32_t k = 0; k < kind_count; ++k) {
                if ((flora_kinds()[static_cast<size_t>(k)].flags & kFloraGuaranteed) &&
                    flora_kind_weight(k, region, category) > kGuaranteedWeight && v-- == 0) {
                    kind = k;
                    break;
                }
            }
        } else {
            // Walks the running sum until it reaches r. With weights 1, 0, 1 and r = 1.5 the sum
            // goes 1, 1, 2 and the third kind is taken.
            const float r = random_unit_float() * weight_sum;
            float running = 0.0f;
            for (int32_t k = 0; k < kind_count && running < r; ++k) {
                running += std::clamp(flora_kind_weight(k, region, category), 0.0f, 1.0f);
                kind = k;
            }
        }
        FloraChoice choice;
        choice.kind = kind;
        // The z, y, x order is part of the sequence and must not be rearranged.
        choice.noise_offset.z = random_unit_float() * 10000.0f;
        choice.noise_offset.y = random_unit_float() * 10000.0f;
        choice.noise_offset.x = random_unit_float() * 10000.0f;
        choice.noise_scale = random_unit_float() * 50.0f + 50.0f;
        choice.threshold = random_unit_float() * 0.05f;
        const FloraKind& k = flora_kinds()[static_cast<size_t>(kind)];
        // The replaced values were drawn all the same, so a kind with its own noise uses up as
        // many numbers as the others. A negative extra keeps the drawn value.
        if (k.flags & kFloraOwnNoise) {
            if (k.extra_a >= 0.0f)
                choice.noise_scale = k.extra_a;
            if (k.extra_b >= 0.0f)
                choice.threshold = k.extra_b;
        }
        // Dividing by count + 2 thins each kind as more are requested. Threshold 0.02, a draw of
        // 0.5, kind density 1000 and count 4 give 0.42 x 1.5 x 1 x 45 / 6 = 4.725.
        choice.density = (choice.threshold + 0.4f) * (random_unit_float() + 1.0f) * (flora_kind_density(kind) / 1000.0f) *
                         15.0f * 3.0f / static_cast<float>(count + 2);
        // Lowered only after the density is worked out, which therefore uses the higher threshold.
        // A lower threshold lets more of the noise range produce growth.
        if (k.flags & kFloraGrass) {
            choice.noise_scale *= 0.45f;
            choice.threshold -= 0.11f;
        }
        if (category == FloraCategory::tree &&
            (is_region(region, TerrainRegion::kSteppeForest) || is_region(region, TerrainRegion::kForest) ||
             is_region(region, TerrainRegion::kSnowForest)))
            choice.threshold -= 0.07f;
        list.choices.push_back(choice);
        ++made;
    }
}

// Walks cells, then triangles, then choices; that order fixes which numbers each instance gets. It
// needs the choices made and the heights, dominant layers and coverage in place.
void TerrainGenerator::place_flora(FloraList& list, FloraCategory category)
{
    (void)category;
    list.instances.clear();
    constexpr float kLn2 = 0.6931472f;
    // Dividing the natural logarithm by ln 2 makes it base 2, as stable_exp2 needs. A cell size of
    // 2 gives about 3.25 x 0.3 = 0.97.
    const float k = stable_exp2(1.7f * stable_log(cell_size) / kLn2) * 0.3f;  // cell_size^1.7 x 0.3
    // The limit holds for each choice on each triangle, not for the whole cell. A cell size of 2
    // gives 3.2, cut to 3.
    const int32_t per_cell_limit = truncate_float_to_int32(cell_size * cell_size * 0.8f);
    const float vegetation = static_cast<float>(code.vegetation()) / 100.0f;
    for (int32_t y = 0; y < cells_y; ++y) {
        for (int32_t x = 0; x < cells_x; ++x) {
            if (vertex(x, y).z <= kUnderWater || vertex(x + 1, y).z <= kUnderWater ||
                vertex(x, y + 1).z <= kUnderWater || vertex(x + 1, y + 1).z <= kUnderWater)
                continue;
            const TerrainCell& c = cell(x, y);
            for (int32_t t = 0; t < 2; ++t) {
                const int32_t dominant = c.dominant_layer[static_cast<size_t>(t)];
                if (dominant != 1 && dominant != 2)
                    continue;
                for (const FloraChoice& choice : list.choices) {
                    const FloraKind* kind = flora_kind_at(choice.kind);
                    if (!kind)
                        continue;
                    // The point is in cell units and ignores the triangle, so both halves of a
                    // cell get the same noise; the offset gives each choice its own pattern.
                    const Vec3 point{static_cast<float>(x) + choice.noise_offset.x,
                                     static_cast<float>(y) + choice.noise_offset.y, choice.noise_offset.z};
                    const Vec3 n = octave_noise(point, choice.noise_scale, 4);
                    // Capping the noise at 0.5 bounds the density at its peaks. Noise below the
                    // threshold makes d negative, and nothing is placed.
                    float d = std::min(n.x + n.y + n.z, 0.5f);
                    d = (d - choice.threshold) * choice.density * k;
                    const bool grass = (kind->flags & kFloraGrass) != 0;
                    float expected = 0.0f;
                    if (grass) {
                        if (c.coverage[1] + c.coverage[2] <= 0.9f)
                            continue;
                        expected = code.disable_grass() ? 0.0f : settings::flora.fGrassDensity * 2.0f * d;
                    } else {
                        expected = vegetation * d;
                    }
                    int32_t placed = 0;
                    // Turns a fractional count into whole instances: 1.3 gives one, then a second
                    // with a chance of 0.3. The draw comes before the limit test, so even an
                    // expected count of 0 uses up one number.
                    while (expected > random_unit_float() && placed < per_cell_limit) {
                        // A failed draw ends this choice on the triangle, not just one instance.
                        // At a layer 2 coverage of 0.7 half the draws pass; at 0.2 or less none
                        // do.
                        if ((kind->flags & kFloraThinnedByLayer2) && random_unit_float() >= c.coverage[2] - 0.2f)
                            break;
                        if (grass && random_unit_float() >= c.coverage[2] + 0.3f)
                            break;
                        // Only this loop ends; the remaining cells still make their draws.
                        if (list.is_full())
                            break;
                        append_flora_instance(list, choice.kind, x, y, t);
                        expected -= 1.0f;
                        ++placed;
                    }
                }
            }
        }
    }
}

// The caller must have checked the kind index and the room in the list; neither is tested here.
void TerrainGenerator::append_flora_instance(FloraList& list, int32_t kind_index, int32_t x, int32_t y,
                                             int32_t triangle)
{
    const FloraKind& kind = flora_kinds()[static_cast<size_t>(kind_index)];
    FloraInstance instance;
    instance.kind = kind_index;
    instance.cell_x = x;
    instance.cell_y = y;
    instance.triangle = triangle;
    // Kinds with fewer than two variations draw nothing, which also keeps the modulo away from
    // zero.
    instance.variation = kind.variation_count >= 2 ? crt_rand() % kind.variation_count : 0;
    // Three results are discarded to keep the following draws at their place in the sequence.
    crt_rand();
    crt_rand();
    crt_rand();
    const auto& corners = kTriangleCorners[cell(x, y).split][triangle];
    const TerrainVertex& va = vertex(x + corners[0].x, y + corners[0].y);
    const TerrainVertex& vb = vertex(x + corners[1].x, y + corners[1].y);
    const TerrainVertex& vc = vertex(x + corners[2].x, y + corners[2].y);
    const Vec3 A{va.x, va.y, va.z};
    const Vec3 B{vb.x, vb.y, vb.z};
    const Vec3 C{vc.x, vc.y, vc.z};
    const Vec3 m = (A + B + C) * 0.3333f;
    // Drawn in separate statements because C++ does not fix the order in which operands of a sum
    // are evaluated.
    const float a = random_unit_float();
    const float b = random_unit_float();
    const float cw = random_unit_float();
    // Each draw pulls the point from the middle towards one corner. Equal draws cancel out; a = 1
    // with the others 0 gives A.
    Vec3 origin = m + (B - m) * b + (A - m) * a + (C - m) * cw;
    Vec3 side{1.0f, 0.0f, 0.0f};
    Vec3 forward{0.0f, 1.0f, 0.0f};
    Vec3 up{0.0f, 0.0f, 1.0f};
    if (kind.flags & kFloraAlignToGround) {
        // On level ground with n = (0, 0, 1) this yields the same axes as the upright case above.
        const Vec3 n = (B - A).cross(C - A).normalized();
        forward = n.cross(Vec3{1.0f, 0.0f, 0.0f}).normalized();  // (0, 1, 0) when degenerate
        side = forward.cross(n);
        up = n;
        // Solves the triangle's plane for z at the origin's x and y, then lifts it by 0.015. With
        // A = (0, 0, 1), n = (0.6, 0, 0.8) and origin x = 4, y = 0, that is 1 - 3 + 0.015 =
        // -1.985.
        if ((kind.flags & kFloraOnPlane) && n.z != 0.0f)
            origin.z = A.z - ((origin.y - A.y) * n.y + (origin.x - A.x) * n.x) / n.z + 0.015f;
    }
    const float phi = random_unit_float() * kTwoPi;
    const float sin_phi = stable_sin(phi);
    const float cos_phi = stable_cos(phi);
    // Turns both axes about up by phi, which keeps them perpendicular; at a quarter turn side
    // becomes forward and forward becomes minus side.
    const Vec3 turned_side = forward * sin_phi + side * cos_phi;
    const Vec3 turned_forward = forward * cos_phi - side * sin_phi;
    instance.frame.s = {turned_side.x, turned_side.y, turned_side.z, 0.0f};
    instance.frame.f = {turned_forward.x, turned_forward.y, turned_forward.z, 0.0f};
    instance.frame.u = {up.x, up.y, up.z, 0.0f};
    instance.frame.origin = {origin.x, origin.y, origin.z, 0.0f};
    // The overall size runs from 0.65 to 1.35 and is shared by all axes, so the separate draws
    // below only vary the proportions slightly.
    const float s = random_unit_float() * 0.7f + 0.65f;
    instance.scale.z = (random_unit_float() * 0.3f + 0.85f) * s;
    instance.scale.y = (random_unit_float() * 0.2f + 0.9f) * s;
    instance.scale.x = (random_unit_float() * 0.2f + 0.9f) * s;
    list.instances.push_back(instance);
}

// Adds one instance at a given frame without drawing any number, so it leaves the random sequence
// alone. Unknown kinds and full lists are passed over silently.
void TerrainGenerator::add_flora_instance(int32_t kind_index, int32_t variation, const Position& frame,
                                          const Vec3& scale, bool from_site)
{
    const FloraKind* kind = flora_kind_at(kind_index);
    if (!kind)
        return;
    if (kind->variation_count <= 0) {
        log_warning_once("Flora kind %s has no variations; it is skipped", kind->id.c_str());
        return;
    }
    // The grass flag is tested first, so a kind with both flags goes to the grass list.
    FloraList& list = (kind->flags & kFloraGrass) ? grass_flora : (kind->flags & kFloraTree) ? tree_flora : bush_flora;
    if (list.is_full() || cells_x <= 0 || cells_y <= 0)
        return;
    FloraInstance instance;
    instance.kind = kind_index;
    // Positions off the terrain are assigned to the nearest border cell. The clamp needs at least
    // one cell each way, hence the test above.
    instance.cell_x = std::clamp(truncate_float_to_int32(frame.origin.x / cell_size), 0, cells_x - 1);
    instance.cell_y = std::clamp(truncate_float_to_int32(frame.origin.y / cell_size), 0, cells_y - 1);
    instance.frame = frame;
    instance.scale = scale;
    // Wraps negative numbers too: with 4 variations, -1 becomes 3 and 6 becomes 2.
    instance.variation = ((variation % kind->variation_count) + kind->variation_count) % kind->variation_count;
    instance.from_site = from_site ? 1 : 0;
    list.instances.push_back(instance);
}
