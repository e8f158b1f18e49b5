// Which entry point suits a team that is about to spawn: entry points 0..63
// are sampled at random (fewer of them the more men are alive), each sampled
// one scored by how far it lies from enemies, friends, the team's marked
// props and the side's reference entry points, and how high above the
// ground it stands; the best score wins. All distances are squared.

#include <algorithm>
#include <cmath>

#include "core/random/random_draws.h"
#include "mission/mission.h"

namespace zyn::mission {

namespace {

constexpr int32_t kSampledEntryPoints = 64;
// The second pass runs only if the first found nothing that scores at least kGoodEnoughScore.
constexpr int32_t kMaxPasses = 2;
constexpr float kGoodEnoughScore = 0.2f;
// Far below what a blocked entry scores, so even a score of 0 can become the best.
constexpr float kNoScore = -1000000.0f;
constexpr float kFarAway = 250000.0f;  // squared distance standing for "none"

// Flag bits of choose_spawn_entry_point.
constexpr uint32_t kEveryoneIsEnemy = 0x1;
// Takes precedence over the two low-entry flags: when it is set, they have no effect.
constexpr uint32_t kHeightPenalty = 0x2;
constexpr uint32_t kTeam0FarFrom32 = 0x8;
constexpr uint32_t kTeam1FarFrom0 = 0x10;
// Wins over kTeam1FarFrom0 when both are set.
constexpr uint32_t kTeam1FarFrom66 = 0x20;
// Wins over kTeam0NearTo66 when both are set.
constexpr uint32_t kTeam0NearTo0 = 0x40;
constexpr uint32_t kTeam0NearTo66 = 0x80;
constexpr uint32_t kTeam1NearTo32 = 0x100;
constexpr uint32_t kTeam0LowEntryPenalty = 0x200;
constexpr uint32_t kTeam1LowEntryPenalty = 0x400;
constexpr uint32_t kRemotenessFactor = 0x800;
constexpr uint32_t kMildProximity = 0x1000;

// Sampling: one entry in `divisor` by the number of alive humans.
struct SamplingStep {
    int32_t below;
    int32_t divisor;
};
// The first matching step counts, so the limits must rise. With 20 humans alive the divisor is 4,
// which samples about 16 of the 64 entries in a pass.
constexpr SamplingStep kSamplingSteps[] = {{8, 2}, {16, 3}, {32, 4}, {64, 5}};
constexpr int32_t kCrowdedDivisor = 6;
constexpr int32_t kEmptyDivisor = 2;

// Props of the team.
constexpr float kMinPropDistance = 40.0f;
constexpr float kPropDistanceSpan = 130.0f;
constexpr float kMaxPropDistance = kMinPropDistance + kPropDistanceSpan;
constexpr float kOwnPropWeight = 0.2f;
// The square of 130, compared with squared distances, whereas the own-prop limits above are plain
// distances.
constexpr float kOtherPropRange = 16900.0f;
constexpr float kOtherPropWeight = 0.6f;

// Agents near the entry.
constexpr float kEnemyBlockDistance = 4.0f;
// The square of 0.8.
constexpr float kFriendBlockDistance = 0.64f;
constexpr float kFriendBlockedFactor = 0.12f;
struct EnemyWeight {
    float below;
    float weight;
};
// The limits are the squares of 3, 4, 6 and 8, and must rise because the first match is taken.
constexpr EnemyWeight kEnemyWeights[] = {{9.0f, 0.2f}, {16.0f, 0.4f}, {36.0f, 0.6f}, {64.0f, 0.8f}};
constexpr float kProximityRange = 900.0f;
// A span added to kProximityRange: the friend penalty starts at 900 (30 units) and is full at 2500
// (50 units).
constexpr float kFriendRange = 1600.0f;
constexpr float kNearPenalty = 0.2f;
constexpr float kSecondPenalty = 0.12f;
constexpr float kMildNearPenalty = 0.1f;
constexpr float kMildSecondPenalty = 0.06f;
// Also a span beyond kProximityRange, so the remoteness loss is full at 23400.
constexpr float kRemotenessRange = 22500.0f;
constexpr float kRemotenessNear = 0.42f;
constexpr float kRemotenessSecond = 0.28f;

// Height above the ground.
constexpr float kGroundClearance = 0.1f;
constexpr float kHeightPenaltyRate = 0.5f;
constexpr float kMaxHeightPenalty = 0.999f;
constexpr float kLowEntryHeight = 3.0f;
constexpr float kLowEntryPenalty = 0.5f;

// Reference entry points of the two sides.
constexpr int32_t kReferenceEntry0 = 0;
constexpr int32_t kReferenceEntry32 = 32;
constexpr int32_t kReferenceEntry66 = 66;
constexpr float kFarMin = 4252.0f;
constexpr float kFarMax = 7225.0f;
// Slightly more than kFarMax - kFarMin (2973), so the factor stops at about 0.009 and does not
// reach 0.
constexpr float kFarSpan = 3000.0f;
constexpr float kNearMin = 2500.0f;
constexpr float kNearMax = 6400.0f;
constexpr float kNearWeight = 0.8f;
constexpr float kNearSpan = 3900.0f;
constexpr float kNear66Max = 5625.0f;
constexpr float kNear66Weight = 0.95f;
constexpr float kNear66Span = 3125.0f;

constexpr float kScoreJitter = 0.1f;

[[nodiscard]] float squared_distance(const core::Vec4& a, const core::Vec4& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

[[nodiscard]] bool has(uint32_t flags, uint32_t bit) { return (flags & bit) != 0; }

// Scores entries for one team and one set of flags. count_agents must run once before score and
// sampling_divisor, since both depend on what it finds.
class EntryScorer {
public:
    EntryScorer(Mission& m, int32_t team, uint32_t flags) : m_mission(m), m_team(team), m_flags(flags) {}

    [[nodiscard]] bool has_agents() const { return m_has_agents; }
    [[nodiscard]] int32_t alive_humans() const { return m_alive_humans; }

    void count_agents()
    {
        for (int32_t id = m_mission.agent_pool.first_live_index(); id < m_mission.agent_pool.count_in_use();
             m_mission.agent_pool.next_live_index(id)) {
            // Set by any live record, including horses and the dead, while the count below takes
            // living humans only.
            m_has_agents = true;
            const Agent& agent = m_mission.get_agent(id);
            if (agent.is_alive() && agent.is_human())
                ++m_alive_humans;
        }
    }

    // Multiplies independent factors, so one very low factor sinks an entry however good the
    // others are. The entry index is not checked here.
    [[nodiscard]] float score(int32_t entry) const
    {
        const core::Vec4& p = m_mission.entry_points[static_cast<size_t>(entry)].placed_frame.origin;
        const float props = prop_factor(p);
        // The starting value means nobody was met. For enemies that costs nothing in the proximity
        // terms, but for friends it counts as far away and costs the full penalty.
        float e1 = kFarAway, e2 = kFarAway, c1 = kFarAway, c2 = kFarAway;
        float f = 1.0f;
        bool blocked = false;
        for (int32_t id = m_mission.agent_pool.first_live_index(); id < m_mission.agent_pool.count_in_use();
             m_mission.agent_pool.next_live_index(id)) {
            const Agent& agent = m_mission.get_agent(id);
            if (!agent.is_alive() || !agent.is_human())
                continue;
            const float d = squared_distance(p, agent.position);
            // With kEveryoneIsEnemy the friend branches are never reached, so c1 and c2 stay at
            // kFarAway.
            if (has(m_flags, kEveryoneIsEnemy) || agent.team != m_team) {
                if (d < kEnemyBlockDistance) {
                    f = 0.0f;
                    blocked = true;
                } else if (d < e1) {
                    e2 = e1;
                    e1 = d;
                }
            } else if (d < kFriendBlockDistance) {
                // Leaves the entry at most 12 percent, so it can still win when the other samples
                // are worse.
                f = kFriendBlockedFactor;
                blocked = true;
            } else if (d < c1) {
                c2 = c1;
                c1 = d;
            }
        }
        const float w = m_has_agents ? enemy_weight(e1) : 1.0f;
        float a = w * f;
        // A blocked entry has already lost its share through f; subtracting more could push it
        // below 0.
        if (!blocked) {
            const bool mild = has(m_flags, kMildProximity);
            const float p1 = mild ? kMildNearPenalty : kNearPenalty;
            const float p2 = mild ? kMildSecondPenalty : kSecondPenalty;
            // Example with e1 = 225 (15 units) and e2 far: w is 1 and the loss is 675 / 900 * 0.2
            // = 0.15, leaving 0.85.
            a -= (kProximityRange - std::min(e1, kProximityRange)) / kProximityRange * w * p1;
            a -= (kProximityRange - std::min(e2, kProximityRange)) / kProximityRange * w * p2;
            // Friends work the other way round: distance costs. With c1 = 1700 the loss is 800 /
            // 1600 * 0.2 = 0.1, and a far c2 takes 0.12 more, so the 0.85 above ends at 0.63.
            a -= std::min((std::max(c1, kProximityRange) - kProximityRange) / kFriendRange, 1.0f) * w * p1;
            a -= std::min((std::max(c2, kProximityRange) - kProximityRange) / kFriendRange, 1.0f) * w * p2;
        }
        float r = 1.0f;
        if (has(m_flags, kRemotenessFactor)) {
            // Enemies farther than 30 units lower the score, which keeps spawns from being too
            // remote. With e1 = 12150 and e2 far, r is 1 - 0.21 - 0.28 = 0.51; with no enemy met
            // it is 0.3.
            r = 1.0f -
                std::min(std::max(e1, kProximityRange) - kProximityRange, kRemotenessRange) * kRemotenessNear /
                    kRemotenessRange -
                std::min(std::max(e2, kProximityRange) - kProximityRange, kRemotenessRange) * kRemotenessSecond /
                    kRemotenessRange;
        }
        // Takes up to a tenth off, so entries of nearly equal worth can come out in either order.
        const float jitter = 1.0f - core::random_unit_float() * kScoreJitter;
        return jitter * a * r * far_factor(p) * near_factor(p) * height_factor(p) * props;
    }

private:
    [[nodiscard]] static float enemy_weight(float e1)
    {
        for (const EnemyWeight& step : kEnemyWeights)
            if (e1 < step.below)
                return step.weight;
        return 1.0f;
    }

    [[nodiscard]] float prop_factor(const core::Vec4& p) const
    {
        // Negative means no prop of the team was found. The square root of its absolute value is
        // 1, which the clamp below lifts to 40, so a missing prop costs nothing.
        float u = -1.0f;
        float v = kFarAway;
        if (m_mission.team_prop_kinds[0] >= 0 || m_mission.team_prop_kinds[1] >= 0) {
            // A team outside the table gets -1, so marked props of the listed kinds all count as
            // the other side's.
            const int32_t own_kind = m_team >= 0 && m_team < kTeamPropKindCount
                                         ? m_mission.team_prop_kinds[static_cast<size_t>(m_team)]
                                         : -1;
            for (int32_t object : m_mission.marked_props) {
                // marked_props can still hold objects that are gone, and those must not be read.
                if (!m_mission.is_live_mission_object(object))
                    continue;
                const MissionObject& o = m_mission.get_mission_object(object);
                const float d = squared_distance(p, o.current_frame.origin);
                if (o.kind == own_kind) {
                    if (u < 0.0f || d < u)
                        u = d;
                } else {
                    v = std::min(v, d);
                }
            }
        }
        // Own prop at 105 units: 65 / 130 * 0.2 = 0.1 lost. Other prop at 65 units: 4225 / 16900 =
        // 0.25, so 0.75 * 0.6 = 0.45 lost. The factor is then 0.45.
        const float d1 = std::clamp(std::sqrt(std::fabs(u)), kMinPropDistance, kMaxPropDistance);
        return 1.0f - (d1 - kMinPropDistance) / kPropDistanceSpan * kOwnPropWeight -
               (1.0f - std::min(v, kOtherPropRange) / kOtherPropRange) * kOtherPropWeight;
    }

    [[nodiscard]] float height_factor(const core::Vec4& p) const
    {
        const float h = p.z - m_mission.get_ground_height(p.x, p.y);
        if (has(m_flags, kHeightPenalty)) {
            // Standing 1.1 above the ground gives 0.5; from about 2.1 upwards the cap leaves
            // 0.001.
            if (h > kGroundClearance)
                return 1.0f - std::min((h - kGroundClearance) * kHeightPenaltyRate, kMaxHeightPenalty);
            return 1.0f;
        }
        const bool low_penalty = (m_team == 0 && has(m_flags, kTeam0LowEntryPenalty)) ||
                                 (m_team == 1 && has(m_flags, kTeam1LowEntryPenalty));
        // Here low entries lose instead: at ground level the factor is 0.5, at 1.5 it is 0.75, and
        // from 3 upwards it is 1.
        if (low_penalty && h < kLowEntryHeight)
            return 1.0f - (kLowEntryHeight - h) / kLowEntryHeight * kLowEntryPenalty;
        return 1.0f;
    }

    [[nodiscard]] float distance_to_entry(const core::Vec4& p, int32_t entry) const
    {
        return squared_distance(p, m_mission.entry_points[static_cast<size_t>(entry)].placed_frame.origin);
    }

    // Keeps a side away from the other side's reference entry.
    [[nodiscard]] float far_factor(const core::Vec4& p) const
    {
        int32_t reference = -1;
        if (m_team == 0 && has(m_flags, kTeam0FarFrom32))
            reference = kReferenceEntry32;
        else if (m_team == 1 && has(m_flags, kTeam1FarFrom66))
            reference = kReferenceEntry66;
        else if (m_team == 1 && has(m_flags, kTeam1FarFrom0))
            reference = kReferenceEntry0;
        if (reference < 0)
            return 1.0f;
        // A squared distance of 5725 gives 1 - 1500 / 3000 = 0.5; from 7225 (85 units) on nothing
        // is lost.
        const float x = std::clamp(distance_to_entry(p, reference), kFarMin, kFarMax);
        return 1.0f - (kFarMax - x) / kFarSpan;
    }

    // Draws a side towards its own reference entry.
    [[nodiscard]] float near_factor(const core::Vec4& p) const
    {
        // Full score within 50 units of the reference entry, falling to 0.2 at 80 units. A squared
        // distance of 4450 gives 1 - 1950 * 0.8 / 3900 = 0.6.
        if ((m_team == 0 && has(m_flags, kTeam0NearTo0)) || (m_team == 1 && has(m_flags, kTeam1NearTo32))) {
            const float x = std::clamp(distance_to_entry(p, m_team == 0 ? kReferenceEntry0 : kReferenceEntry32),
                                       kNearMin, kNearMax);
            return 1.0f - (x - kNearMin) * kNearWeight / kNearSpan;
        }
        if (m_team == 0 && has(m_flags, kTeam0NearTo66)) {
            // Entry 66 pulls harder: the factor is down to 0.05 at 75 units.
            const float x = std::clamp(distance_to_entry(p, kReferenceEntry66), kNearMin, kNear66Max);
            return 1.0f - (x - kNearMin) * kNear66Weight / kNear66Span;
        }
        return 1.0f;
    }

    Mission& m_mission;
    int32_t m_team;
    uint32_t m_flags;
    bool m_has_agents = false;
    int32_t m_alive_humans = 0;
};

[[nodiscard]] int32_t sampling_divisor(const EntryScorer& scorer)
{
    // An empty mission samples every second entry on average, as does one with fewer than 8 humans
    // alive.
    if (!scorer.has_agents())
        return kEmptyDivisor;
    for (const SamplingStep& step : kSamplingSteps)
        if (scorer.alive_humans() < step.below)
            return step.divisor;
    return kCrowdedDivisor;
}

}  // namespace

// Returns the index of the best sampled entry, or -1 when the random draws picked none in either
// pass. Repeated calls can differ, as both the sampling and the score are random.
int32_t Mission::choose_spawn_entry_point(int32_t team, uint32_t flags)
{
    EntryScorer scorer(*this, team, flags);
    scorer.count_agents();
    const int32_t divisor = sampling_divisor(scorer);
    int32_t best = -1;
    float best_score = kNoScore;
    for (int32_t pass = 0; pass < kMaxPasses && best_score < kGoodEnoughScore; ++pass) {
        for (int32_t e = 0; e < kSampledEntryPoints; ++e) {
            // The best entry so far keeps its score in the second pass and is not drawn again.
            // Each other entry has one chance in divisor.
            if (e == best || core::random_int(divisor) != 0)
                continue;
            const float s = scorer.score(e);
            if (s > best_score) {
                best_score = s;
                best = e;
            }
        }
    }
    return best;
}

}  // namespace zyn::mission
