// The battle advantage: how the strengths of two sides meeting on the map
// turn into the bonus a battle starts with.

#include <algorithm>

#include "campaign/campaign_numbers.h"
#include "campaign/game.h"

namespace zyn::campaign {

namespace {

constexpr int32_t kTacticsSkill = 15;
constexpr int32_t kMaxAdvantage = 20;
constexpr double kFullSizeTroops = 50.0;  // a battle of this many fit troops weighs fully
constexpr double kMinSizeWeight = 0.5;
constexpr double kMaxSizeWeight = 1.0;

}  // namespace

int32_t Game::compute_battle_advantage(int32_t own, int32_t enemy, int32_t ally) const
{
    const auto healthy_tree_members = [this](int32_t party) {
        int32_t members = 0;
        int32_t wounded = 0;
        int32_t prisoners = 0;
        int32_t heroes = 0;
        count_party_tree_troops(party, members, wounded, prisoners, heroes);
        return std::max(members - wounded, 0);
    };
    const bool own_live = party_exists(own);
    const bool enemy_live = party_exists(enemy);
    const double e = healthy_tree_members(enemy);
    const double o = own_live ? get_party(own)->count_troops(kCountNoPrisoners | kCountHealthyRegulars) : 0;
    const double a = healthy_tree_members(ally);

    // A side without fit troops gives the full advantage to the other; the
    // ratio would be infinite (or undefined when neither side has any,
    // which counts for the enemy's side as having none).
    if (e <= 0.0)
        return kMaxAdvantage;
    if (a + o <= 0.0)
        return -kMaxAdvantage;

    const double size = std::clamp((a + o + e) / kFullSizeTroops, kMinSizeWeight, kMaxSizeWeight);
    double q = (a + o) / e;
    q = q < 1.0 ? 1.0 - 1.0 / q : q - 1.0;
    // Both counts are finite and above 0 here; the sum stays a double until
    // the final clamp, so no ratio leaves an int's range.
    double t = round_nearest(size * q);
    if (own_live)
        t += get_party(own)->get_skill_level(kTacticsSkill) / 2;
    if (enemy_live)
        t -= get_party(enemy)->get_skill_level(kTacticsSkill) / 2;
    return static_cast<int32_t>(std::clamp(t, static_cast<double>(-kMaxAdvantage), static_cast<double>(kMaxAdvantage)));
}

}  // namespace zyn::campaign
