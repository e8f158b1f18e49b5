#pragma once
// Parties that decide by themselves, over the world map fixture: three
// factions (raiders, merchants, a kingdom) with set relations, troops whose
// strength is easy to count (every plain regular weighs 4.0, heroes 1.69),
// a main party far off, daylight, no module hooks, and the game's random
// sequence and campaign clock put back afterwards.

#include <cstdint>
#include <vector>

#include "campaign/parties/party.h"
#include "campaign/parties/party_behaviour_codes.h"
#include "campaign/world_map/map_terrain.h"
#include "campaign/world_map/world_map_fixture.h"
#include "config/campaign_settings.h"
#include "core/random/crt_random.h"
#include "core/tasks/game_clock.h"
#include "script/records/troop.h"
#include "support/settings_guard.h"

namespace zyn::campaign {

constexpr int32_t kRaiders = 0;
constexpr int32_t kMerchants = 1;
constexpr int32_t kKingdom = 2;
constexpr int32_t kRegularLevel = 8;  // (8 + 12)^2 / 100 = 4.0 a troop
constexpr float kRegularStrength = 4.0f;
constexpr int32_t kRider = kFirstPlainRegular + 2;  // a mounted regular
constexpr int64_t kTicksPerHour = 100000;
constexpr float kNoonHour = 12.0f;
constexpr float kStandingPointX = 50.0f;  // where a standing travel order leads
constexpr float kStandingPointY = 40.0f;

// Personality words: courage n, aggressiveness n, banditry.
constexpr uint32_t personality(uint32_t courage, uint32_t aggressiveness, bool banditry = false)
{
    return courage | (aggressiveness << 4) | (banditry ? 0x100u : 0u);
}

class PartyAiTest : public WorldMapTest {
protected:
    void SetUp() override
    {
        WorldMapTest::SetUp();
        load_scripts("0\n");
        m_saved_rand = core::crt_rand_state();
        m_saved_clock = core::clock_ticks[core::kCampaignClock];
        set_hour(kNoonHour);
        for (int32_t troop = kFirstPlainRegular; troop < kTroopCount; ++troop)
            script::get_troop(troop).level = kRegularLevel;
        script::get_troop(kRider).flags |= script::kTroopFlagMounted;
        campaign().factions.resize(3);
        set_relation(kRaiders, kMerchants, -0.8f);
        set_relation(kRaiders, kKingdom, -0.5f);
        set_relation(kMerchants, kKingdom, 0.5f);
        for (int32_t f = 0; f < 3; ++f)
            campaign().factions[static_cast<size_t>(f)].relations[static_cast<size_t>(f)] = 1.0f;
        campaign().main_party = make_party({hero(kPlayerHero)}, 200.0f, 200.0f);
        core::crt_srand(1);
    }
    void TearDown() override
    {
        core::crt_set_rand_state(m_saved_rand);
        core::clock_ticks[core::kCampaignClock] = m_saved_clock;
        WorldMapTest::TearDown();
    }

    static void set_hour(float hour)
    {
        core::clock_ticks[core::kCampaignClock] = campaign().campaign_timer.start +
                                                  static_cast<uint64_t>(hour * static_cast<float>(kTicksPerHour));
    }
    static void set_relation(int32_t a, int32_t b, float relation)
    {
        campaign().factions[static_cast<size_t>(a)].relations[static_cast<size_t>(b)] = relation;
        campaign().factions[static_cast<size_t>(b)].relations[static_cast<size_t>(a)] = relation;
    }
    static Party& party(int32_t id) { return *campaign().get_party(id); }

    // An AI party of `troops` plain regulars on land, standing order: travel
    // to the standing point.
    static int32_t make_ai_party(int32_t faction, int32_t troops, float x, float y, uint32_t traits)
    {
        const int32_t id = make_party({regulars(troops)}, x, y);
        Party& made = party(id);
        made.faction = faction;
        made.personality = traits;
        made.base_speed = 5.0f;
        made.current_terrain = kTerrainPlain;
        made.ai_behaviour = kBehaviourTravelToPoint;
        made.ai_object = -1;
        made.ai_target_point = core::Vec2(kStandingPointX, kStandingPointY);
        return id;
    }

    // The parties `id` spots, in the order it collected them.
    static std::vector<int32_t> spotted_by(int32_t id)
    {
        std::vector<int32_t> ids(Party::kMaxSpottedParties);
        int32_t count = 0;
        party(id).collect_spotted_parties(ids.data(), count);
        ids.resize(static_cast<size_t>(count));
        return ids;
    }

    test_support::SettingsGuard<config::settings::CampaignSettings> m_campaign_settings{config::settings::campaign};

private:
    uint32_t m_saved_rand = 0;
    uint64_t m_saved_clock = 0;
};

}  // namespace zyn::campaign
