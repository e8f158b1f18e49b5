// Flora placement: the kinds chosen per category for the region, and the
// instances scattered over the flat ground with noise-driven density. Every
// draw from the C runtime sequence happens in a fixed order, so the same
// terrain code grows the same flora on every machine.

#include <algorithm>

#include "config/campaign_settings.h"
#include "core/context/game_context.h"
#include "core/log/log.h"
#include "core/math/math_constants.h"
#include "core/math/numeric_helpers.h"
#include "core/random/crt_random.h"
#include "core/random/random_draws.h"
#include "scene/terrain/terrain_code.h"
#include "scene/terrain/terrain_generator.h"
#include "scene/terrain/terrain_math.h"
#include "script/records/flora_kind.h"

namespace zyn::scene {

namespace {

using core::kTwoPi;
constexpr float kTerrainFloraMinGrassDensity = 0.1f;
// A cell with even one corner at or below this height gets no scattered flora.
constexpr float kUnderWater = -0.3f;
// Weights are 0 or 1, so this cut passes exactly the kinds that flora_kind_weight() accepts.
constexpr float kGuaranteedWeight = 0.1f;

const script::FloraKind* flora_kind_at(int32_t kind)
{
    const std::vector<script::FloraKind>& kinds = script::flora_kinds();
    return kind >= 0 && kind < static_cast<int32_t>(kinds.size()) ? &kinds[static_cast<size_t>(kind)] : nullptr;
}

// The region flag a kind needs to grow there; 0 when the region asks none.
uint64_t region_flag(int32_t region)
{
    switch (static_cast<TerrainRegion>(region)) {
    case TerrainRegion::kSteppe:
        return kFloraSteppe;
    case TerrainRegion::kPlain:
        return kFloraPlain;
    case TerrainRegion::kSnow:
        return kFloraSnow;
    case TerrainRegion::kDesert:
        return kFloraDesert;
    case TerrainRegion::kSteppeForest:
        return kFloraSteppeForest;
    case TerrainRegion::kForest:
        return kFloraForest;
    case TerrainRegion::kSnowForest:
        return kFloraSnowForest;
    case TerrainRegion::kDesertForest:
        return kFloraDesertForest;
    // Zero makes flora_kind_weight() skip the region test, so such a region takes kinds whatever
    // their region flags, apart from its extra rule for regions 7 and 15.
    default:
        return 0;
    }
}

bool is_region(int32_t region, TerrainRegion r) { return region == static_cast<int32_t>(r); }

}  // namespace

float flora_kind_density(int32_t kind)
{
    const script::FloraKind* k = flora_kind_at(kind);
    // Bits 32..47 hold an integer: 500 stored there returns 500.0, which choose_flora_kinds()
    // divides by 1000 to get 0.5. An unknown kind gives 0.
    return k ? static_cast<float>((k->flags >> 32) & 0xFFFFu) : 0.0f;
}

// A kind without variations could never be placed (every use takes its
// variation modulo the count): it is left out of every choice.
float flora_kind_weight(int32_t kind, int32_t region, FloraCategory category)
{
    const script::FloraKind* k = flora_kind_at(kind);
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
    if ((region == 7 || region == 15) && !(flags & kFloraPlain))
        return 0.0f;
    if (k->variation_count <= 0) {
        core::log_warning_once("Flora kind %s has no variations; it is skipped", k->id.c_str());
        return 0.0f;
    }
    return 1.0f;
}

void TerrainGenerator::reset_flora_lists()
{
    const config::settings::TerrainGeneratorSettings& s = config::settings::terrain_generator;
    // The braces fill FloraList by position: instance limit, kind limit, then empty instances and
    // choices. Reordering the fields of the struct would swap the limits without a compile error.
    tree_flora = FloraList{s.iMaxNumTreeInstances, s.iMaxNumTreeTypes, {}, {}};
    bush_flora = FloraList{s.iMaxNumFloraInstances, s.iMaxNumFloraTypes, {}, {}};
    grass_flora = FloraList{s.iMaxNumGrassInstances, s.iMaxNumGrassTypes, {}, {}};
    flora_meshes = FloraMeshBuild{};
    grass_cells = GrassGrid{};
}

// Sets how many kinds of each category the region gets, then lets choose_flora_kinds() pick them.
// The counts and the picks come from one random sequence, so an added, removed or moved draw
// changes everything chosen after it.
void TerrainGenerator::choose_flora()
{
    core::crt_rand();  // drawn and dropped
    const int32_t region = code.region_type();
    int32_t trees = 0;
    int32_t bushes = 0;
    int32_t grass = 0;
    switch (static_cast<TerrainRegion>(region)) {
    // Desert takes no draw for its counts, and with zero trees and grass those two choice lists
    // end up empty.
    case TerrainRegion::kDesert:
        bushes = 2;
        break;
    case TerrainRegion::kSteppeForest:
        // Gives 2 to 5 tree kinds; the bush line below gives 2 or 3. Trees must be drawn before
        // bushes to keep the sequence.
        trees = 2 + core::crt_rand() % 4;
        bushes = 2 + core::crt_rand() % 2;
        grass = 2;
        break;
    case TerrainRegion::kForest:
        trees = 2 + core::crt_rand() % 4;
        bushes = 2 + core::crt_rand() % 2;
        grass = 4;
        break;
    case TerrainRegion::kSnowForest:
        trees = 2;
        bushes = 2 + core::crt_rand() % 2;
        break;
    case TerrainRegion::kDesertForest:
        trees = 3 + core::crt_rand() % 2;
        bushes = 2;
        break;
    default:
        trees = 3 + core::crt_rand() % 4;
        bushes = 4 + core::crt_rand() % 2;
        grass = 4;
        break;
    }
    // Every peer of a multiplayer game draws the same numbers, whatever its own grass setting.
    if (config::settings::flora.fGrassDensity < kTerrainFloraMinGrassDensity && core::game_context().is_single_player())
        grass = 0;
    // The order bushes, grass, trees is part of the result. A grass count of 0 makes no draws in
    // its call, so the tree kinds are then picked from an earlier point of the sequence.
    choose_flora_kinds(bush_flora, FloraCategory::bush, bushes);
    choose_flora_kinds(grass_flora, FloraCategory::grass, grass);
    choose_flora_kinds(tree_flora, FloraCategory::tree, trees);
}

// Fills the list with up to `count` weighted picks, each with its own noise field. Picks are made
// with replacement, so a kind can appear twice with different noise offsets, and both entries are
// scattered separately.
void TerrainGenerator::choose_flora_kinds(FloraList& list, FloraCategory category, int32_t count)
{
    list.choices.clear();
    const int32_t region = code.region_type();
    const auto kind_count = static_cast<int32_t>(script::flora_kinds().size());
    int32_t guaranteed = 0;
    float weight_sum = 0.0f;
    for (int32_t k = 0; k < kind_count; ++k) {
        const float w = std::clamp(flora_kind_weight(k, region, category), 0.0f, 1.0f);
        weight_sum += w;
        if ((script::flora_kinds()[static_cast<size_t>(k)].flags & kFloraGuaranteed) && w > kGuaranteedWeight)
            ++guaranteed;
    }
    // No kind fits the region and category: the choices stay empty and no random number is used.
    if (weight_sum <= 0.0f)
        return;
    int32_t made = 0;
    while (made < count && static_cast<int32_t>(list.choices.size()) < list.max_kinds) {
        int32_t kind = 0;
        // Only the first pick is reserved for a guaranteed kind. With several of them one is drawn
        // evenly, and the others compete by weight in the later picks. A single one is taken
        // without a draw.
        if (made == 0 && guaranteed > 0) {
            int32_t v = guaranteed >= 2 ? core::crt_rand() % guaranteed : 0;
            for (int32_t k = 0; k < kind_count; ++k) {
                // The countdown comes last in the condition, so v drops only on eligible
                // guaranteed kinds: v = 2 passes over two of them and stops at the third.
                if ((script::flora_kinds()[static_cast<size_t>(k)].flags & kFloraGuaranteed) &&
                    flora_kind_weight(k, region, category) > kGuaranteedWeight && v-- == 0) {
                    kind = k;
                    break;
                }
            }
        } else {
            // Walks the running sum of weights until it reaches r. With three eligible kinds and a
            // draw of 0.5, r is 1.5: the first brings the sum to 1, the second to 2, and the
            // second is taken.
            const float r = core::random_unit_float() * weight_sum;
            float running = 0.0f;
            for (int32_t k = 0; k < kind_count && running < r; ++k) {
                running += std::clamp(flora_kind_weight(k, region, category), 0.0f, 1.0f);
                kind = k;
            }
        }
        FloraChoice choice;
        choice.kind = kind;
        // The offsets are drawn z, y, x; another order would hand the same numbers to other axes
        // and move the flora.
        choice.noise_offset.z = core::random_unit_float() * 10000.0f;
        choice.noise_offset.y = core::random_unit_float() * 10000.0f;
        choice.noise_offset.x = core::random_unit_float() * 10000.0f;
        choice.noise_scale = core::random_unit_float() * 50.0f + 50.0f;
        choice.threshold = core::random_unit_float() * 0.05f;
        const script::FloraKind& k = script::flora_kinds()[static_cast<size_t>(kind)];
        // The kind's own values replace the drawn ones after the draws are made, so the flag
        // doesn't shift the sequence. A negative value keeps the drawn one.
        if (k.flags & kFloraOwnNoise) {
            if (k.extra_a >= 0.0f)
                choice.noise_scale = k.extra_a;
            if (k.extra_b >= 0.0f)
                choice.threshold = k.extra_b;
        }
        // Uses the threshold before the cuts below, and the requested count rather than the number
        // made, so more kinds means fewer of each. Threshold 0, draw 0, kind density 500 and count
        // 4 give 0.4 * 1 * 0.5 * 45 / 6 = 1.5.
        choice.density = (choice.threshold + 0.4f) * (core::random_unit_float() + 1.0f) *
                         (flora_kind_density(kind) / 1000.0f) * 15.0f * 3.0f / static_cast<float>(count + 2);
        // place_flora() subtracts the threshold from the noise, so lowering it lets grass grow
        // over more ground. Drawn values of 0..0.05 become -0.11..-0.06, and the noise scale
        // becomes 22.5..45.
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

// Scatters the chosen kinds cell by cell, triangle by triangle. The noise field of each choice
// sets an expected number for the triangle, and random draws turn it into whole instances. The
// nesting order of the loops fixes which draw goes to which place.
void TerrainGenerator::place_flora(FloraList& list, FloraCategory category)
{
    (void)category;
    // Drops whatever the list held, so instances from add_flora_instance() survive only if they
    // are added after this call.
    list.instances.clear();
    constexpr float kLn2 = 0.6931472f;
    const float k = stable_exp2(1.7f * stable_log(cell_size) / kLn2) * 0.3f;  // cell_size^1.7 x 0.3
    // The limit holds for each choice on each triangle, since `placed` restarts there. A cell size
    // of 4 gives 12.8, cut to 12.
    const int32_t per_cell_limit = core::truncate_float_to_int32(cell_size * cell_size * 0.8f);
    const float vegetation = static_cast<float>(code.vegetation()) / 100.0f;
    for (int32_t y = 0; y < cells_y; ++y) {
        for (int32_t x = 0; x < cells_x; ++x) {
            if (vertex(x, y).z <= kUnderWater || vertex(x + 1, y).z <= kUnderWater ||
                vertex(x, y + 1).z <= kUnderWater || vertex(x + 1, y + 1).z <= kUnderWater)
                continue;
            const TerrainCell& c = cell(x, y);
            for (int32_t t = 0; t < 2; ++t) {
                // Only triangles dominated by ground layer 1 or 2 grow flora; the others are
                // passed over without a draw.
                const int32_t dominant = c.dominant_layer[static_cast<size_t>(t)];
                if (dominant != 1 && dominant != 2)
                    continue;
                for (const FloraChoice& choice : list.choices) {
                    const script::FloraKind* kind = flora_kind_at(choice.kind);
                    if (!kind)
                        continue;
                    const core::Vec3 point{static_cast<float>(x) + choice.noise_offset.x,
                                           static_cast<float>(y) + choice.noise_offset.y, choice.noise_offset.z};
                    const core::Vec3 n = octave_noise(point, choice.noise_scale, 4);
                    // Capping the noise sum at 0.5 bounds the density on its peaks. Below the
                    // threshold d turns negative, and the loop further down then places nothing.
                    float d = std::min(n.x + n.y + n.z, 0.5f);
                    d = (d - choice.threshold) * choice.density * k;
                    const bool grass = (kind->flags & kFloraGrass) != 0;
                    float expected = 0.0f;
                    if (grass) {
                        if (c.coverage[1] + c.coverage[2] <= 0.9f)
                            continue;
                        // Disabled grass still enters the loop below with 0 expected and so uses
                        // one draw, unlike the thinly covered triangles skipped above.
                        expected = code.disable_grass() ? 0.0f : config::settings::flora.fGrassDensity * 2.0f * d;
                    } else {
                        expected = vegetation * d;
                    }
                    int32_t placed = 0;
                    // An expected 2.3 places two instances, then a third with a chance of 0.3, if
                    // no break below cuts in. The draw stands before the limit test, so the check
                    // that ends the loop at the limit uses a number too.
                    while (expected > core::random_unit_float() && placed < per_cell_limit) {
                        // A failed test ends this choice on the triangle instead of skipping one
                        // instance. Coverage 0.7 of layer 2 passes about half the time, and
                        // coverage of 0.2 or less lets nothing through.
                        if ((kind->flags & kFloraThinnedByLayer2) && core::random_unit_float() >= c.coverage[2] - 0.2f)
                            break;
                        if (grass && core::random_unit_float() >= c.coverage[2] + 0.3f)
                            break;
                        // Leaves only the innermost loop: later triangles still make their draws
                        // when the list is full.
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

// Builds one instance at a random spot, turn and size on a triangle. The kind index and cell must
// be valid, as neither is checked here; place_flora() checks the kind beforehand.
void TerrainGenerator::append_flora_instance(FloraList& list, int32_t kind_index, int32_t x, int32_t y,
                                             int32_t triangle)
{
    const script::FloraKind& kind = script::flora_kinds()[static_cast<size_t>(kind_index)];
    FloraInstance instance;
    instance.kind = kind_index;
    instance.cell_x = x;
    instance.cell_y = y;
    instance.triangle = triangle;
    // Kinds with a single variation take no draw here.
    instance.variation = kind.variation_count >= 2 ? core::crt_rand() % kind.variation_count : 0;
    // Three numbers are drawn and dropped; without them the position, turn and scale below would
    // come from other parts of the sequence.
    core::crt_rand();
    core::crt_rand();
    core::crt_rand();
    // The cell's split direction decides which three of its corners form triangle 0 or 1.
    const auto& corners = kTriangleCorners[cell(x, y).split][triangle];
    const TerrainVertex& va = vertex(x + corners[0].x, y + corners[0].y);
    const TerrainVertex& vb = vertex(x + corners[1].x, y + corners[1].y);
    const TerrainVertex& vc = vertex(x + corners[2].x, y + corners[2].y);
    const core::Vec3 A{va.x, va.y, va.z};
    const core::Vec3 B{vb.x, vb.y, vb.z};
    const core::Vec3 C{vc.x, vc.y, vc.z};
    const core::Vec3 m = (A + B + C) * 0.3333f;
    const float a = core::random_unit_float();
    const float b = core::random_unit_float();
    const float cw = core::random_unit_float();
    // Starts at the triangle's centre and moves toward each corner by that corner's own draw:
    // three zeros stay at the centre, and 1 for A with zeros for the rest lands on A.
    core::Vec3 origin = m + (B - m) * b + (A - m) * a + (C - m) * cw;
    core::Vec3 side{1.0f, 0.0f, 0.0f};
    core::Vec3 forward{0.0f, 1.0f, 0.0f};
    core::Vec3 up{0.0f, 0.0f, 1.0f};
    if (kind.flags & kFloraAlignToGround) {
        const core::Vec3 n = (B - A).cross(C - A).normalized();
        // Builds axes that lie in the ground plane. On flat ground n is (0, 0, 1), which gives
        // forward (0, 1, 0) and side (1, 0, 0), the same axes as without alignment.
        forward = n.cross(core::Vec3{1.0f, 0.0f, 0.0f}).normalized();  // (0, 1, 0) when degenerate
        side = forward.cross(n);
        up = n;
        // Solves the triangle's plane through A for z at the chosen x and y, then lifts the origin
        // by 0.015. A vertical plane has no such z, and the test also prevents a division by zero.
        if ((kind.flags & kFloraOnPlane) && n.z != 0.0f)
            origin.z = A.z - ((origin.y - A.y) * n.y + (origin.x - A.x) * n.x) / n.z + 0.015f;
    }
    const float phi = core::random_unit_float() * kTwoPi;
    const float sin_phi = stable_sin(phi);
    const float cos_phi = stable_cos(phi);
    // Turns side and forward about the up axis, keeping them perpendicular. At a quarter turn side
    // becomes the old forward, and forward becomes the old side negated.
    const core::Vec3 turned_side = forward * sin_phi + side * cos_phi;
    const core::Vec3 turned_forward = forward * cos_phi - side * sin_phi;
    instance.frame.s = {turned_side.x, turned_side.y, turned_side.z, 0.0f};
    instance.frame.f = {turned_forward.x, turned_forward.y, turned_forward.z, 0.0f};
    instance.frame.u = {up.x, up.y, up.z, 0.0f};
    instance.frame.origin = {origin.x, origin.y, origin.z, 0.0f};
    // The shared factor s spans 0.65..1.35, and each axis then varies a little by itself: height
    // ends between about 0.55 and 1.55. The axes are drawn z, y, x.
    const float s = core::random_unit_float() * 0.7f + 0.65f;
    instance.scale.z = (core::random_unit_float() * 0.3f + 0.85f) * s;
    instance.scale.y = (core::random_unit_float() * 0.2f + 0.9f) * s;
    instance.scale.x = (core::random_unit_float() * 0.2f + 0.9f) * s;
    list.instances.push_back(instance);
}

// Adds an instance with a given frame and scale, using no random numbers. An unknown kind, a full
// list or an empty grid drops it without telling the caller.
void TerrainGenerator::add_flora_instance(int32_t kind_index, int32_t variation, const core::Position& frame,
                                          const core::Vec3& scale, bool from_site)
{
    const script::FloraKind* kind = flora_kind_at(kind_index);
    if (!kind)
        return;
    if (kind->variation_count <= 0) {
        core::log_warning_once("Flora kind %s has no variations; it is skipped", kind->id.c_str());
        return;
    }
    // Grass is tested first, so a kind flagged as both grass and tree joins the grass list.
    FloraList& list = (kind->flags & kFloraGrass) ? grass_flora : (kind->flags & kFloraTree) ? tree_flora : bush_flora;
    // Without cells the upper bound of the clamps below would be -1, under their lower bound,
    // which std::clamp does not allow.
    if (list.is_full() || cells_x <= 0 || cells_y <= 0)
        return;
    FloraInstance instance;
    instance.kind = kind_index;
    // Positions off the terrain go to the nearest edge cell. With cell size 4, x = 13 falls in
    // cell 3 and x = -9 is clamped from -2 to 0.
    instance.cell_x = std::clamp(core::truncate_float_to_int32(frame.origin.x / cell_size), 0, cells_x - 1);
    instance.cell_y = std::clamp(core::truncate_float_to_int32(frame.origin.y / cell_size), 0, cells_y - 1);
    instance.frame = frame;
    instance.scale = scale;
    instance.variation = ((variation % kind->variation_count) + kind->variation_count) % kind->variation_count;
    instance.from_site = from_site ? 1 : 0;
    list.instances.push_back(instance);
}

}  // namespace zyn::scene
