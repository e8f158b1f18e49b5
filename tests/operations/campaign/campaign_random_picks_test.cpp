// Random picks through the real script machine on the small campaign:
// quests that may be offered and have not started, troops up an upgrade
// chain by the player's level, live parties of a range other than the
// encountered one, item kinds of a few types by their price and the
// player's level, and the pickers giving up.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "campaign/quests/quest.h"
#include "core/random/crt_random.h"
#include "operations/campaign/campaign_scenario_fixture.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/script_context.h"
#include "script/items/item_kind.h"
#include "script/record_fixture.h"
#include "script/records/troop.h"

namespace zyn::operations {
namespace {

using test_support::reg;

constexpr int64_t kPickUntouched = 777;
constexpr int32_t kQuestCount = 4;

class CampaignRandomPicksTest : public CampaignScenarioTest {
protected:
    void SetUp() override
    {
        CampaignScenarioTest::SetUp();
        // Quest 1 may be offered; 2 may too but has started; 0 and 3 may not.
        game().quests.assign(kQuestCount, campaign::Quest{});
        game().quests[1].flags = 0x2;
        game().quests[2].flags = 0x2;
        game().quests[2].status = 0x100;
        script::script_record_counts().quests = kQuestCount;
        // recruit -> soldier -> veteran
        script::find_troop(kRecruit)->upgrade_troop = kSoldier;
        script::find_troop(kSoldier)->upgrade_troop = kVeteran;
    }
    void TearDown() override
    {
        script::script_record_counts().quests = 0;
        CampaignScenarioTest::TearDown();
    }
    int64_t picked(script::Opcode opcode, int64_t a, int64_t b = 0)
    {
        context().registers[10] = kPickUntouched;
        EXPECT_TRUE(run(opcode, {reg(10), a, b}));
        return context().registers[10];
    }
};

TEST_F(CampaignRandomPicksTest, OnlyAnOfferableQuestThatHasNotStartedIsPicked)
{
    for (int32_t i = 0; i < 20; ++i)
        EXPECT_EQ(picked(script::kOpPickRandomQuest, 0, kQuestCount), 1);
    EXPECT_EQ(picked(script::kOpPickRandomQuest, 2, kQuestCount), -1);
    EXPECT_EQ(picked(script::kOpPickRandomQuest, 0, kQuestCount + 1), kPickUntouched);
    EXPECT_TRUE(logged("Invalid Quest ID: 4"));
}

TEST_F(CampaignRandomPicksTest, ATroopIsPickedUpItsUpgradeChainFartherForAHigherPlayer)
{
    struct Case {
        int32_t player_level;
        std::set<int64_t> picks;
    };
    for (const Case& c : {Case{1, {kSoldier}}, Case{30, {kSoldier, kVeteran}}}) {
        script::find_troop(kPlayer)->level = c.player_level;
        std::set<int64_t> seen;
        for (int32_t i = 0; i < 60; ++i)
            seen.insert(picked(i % 2 ? script::kOpPickTroopFromTree : script::kOpPickTroopFromTreeAgain, kRecruit));
        EXPECT_EQ(seen, c.picks) << c.player_level;
    }
    // A troop without an upgrade is its own chain.
    EXPECT_EQ(picked(script::kOpPickTroopFromTree, kBandit), kBandit);
    // A chain that comes round again ends.
    script::find_troop(kVeteran)->upgrade_troop = kRecruit;
    EXPECT_GE(picked(script::kOpPickTroopFromTree, kRecruit), 0);
    script::find_troop(kVeteran)->upgrade_troop = 0;
}

// Round and round a chain that comes back to its start, a player of level
// 300 reaches up to 101 upgrades far; the pick stops at the 32nd, however
// few troops the module has.
TEST_F(CampaignRandomPicksTest, AChainThatComesRoundAgainIsFollowedUpTo32Upgrades)
{
    script::find_troop(kVeteran)->upgrade_troop = kRecruit;
    script::find_troop(kPlayer)->level = 300;
    constexpr int32_t kReach = 300 / 3 + 1;
    constexpr int32_t kMostUpgrades = 32;
    const int64_t round[] = {kRecruit, kSoldier, kVeteran};
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        core::crt_srand(seed);
        const int32_t upgrades = std::min(core::crt_rand() % kReach + 1, kMostUpgrades);
        core::crt_srand(seed);
        EXPECT_EQ(picked(script::kOpPickTroopFromTree, kRecruit), round[upgrades % 3])
            << "seed " << seed << ", " << upgrades << " upgrades up";
    }
    script::find_troop(kVeteran)->upgrade_troop = 0;
}

TEST_F(CampaignRandomPicksTest, APartyIsALiveOneOfTheRangeOtherThanTheEncounteredParty)
{
    game().encounter_party_a = kOutlaws;
    std::set<int64_t> seen;
    for (int32_t i = 0; i < 200; ++i)
        seen.insert(picked(script::kOpPickRandomParty, kTown, kPartyCount + 5));
    EXPECT_EQ(seen, (std::set<int64_t>{kTown, kCaravan}));
    EXPECT_EQ(picked(script::kOpPickRandomParty, kOutlaws, kOutlaws + 1), -1);
    EXPECT_EQ(picked(script::kOpPickRandomParty, -2147483647 - 1, 2147483647) >= -1, true);
    EXPECT_TRUE(run(script::kOpDrawTwoDifferentParties, {kOutlaws, kOutlaws + 1}));
}

// The further picks of two different parties are drawn as specified where
// a party can be reached (until one differs from the first), and not at all
// where none can: each would give up after all its own draws, as the first
// did. The random sequence tells how many draws were made.
TEST_F(CampaignRandomPicksTest, TwoDifferentPartiesDrawFurtherPicksOnlyWhereAPartyCanBeReached)
{
    game().encounter_party_a = kOutlaws;
    constexpr int32_t kFar = 1000000;  // no party ids anywhere near
    struct Case {
        const char* what;
        int32_t low;
        int32_t end;
        bool reachable;
    };
    const Case cases[] = {
        {"the town and the caravan among others", 0, kPartyCount + 5, true},
        {"only the encountered party", kOutlaws, kOutlaws + 1, false},
        {"a range of no party ids", kFar, kFar + 50, false},
        {"below every party id", -50, 0, false},
        {"an empty range draws only its low end, the town", kTown, kTown, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(game().random_party_reachable(c.low, c.end), c.reachable);
        core::crt_srand(11);
        const int32_t first = game().pick_random_party(c.low, c.end);
        if (c.reachable) {
            for (int32_t draw = 0; draw < 100001; ++draw)
                if (game().pick_random_party(c.low, c.end) != first)
                    break;
        }
        const uint32_t expected_state = core::crt_rand_state();
        core::crt_srand(11);
        ASSERT_TRUE(run(script::kOpDrawTwoDifferentParties, {c.low, c.end}));
        EXPECT_EQ(core::crt_rand_state(), expected_state);
    }
}

// The draws reach low + 0..kCrtRandMax of a wide range: a live party past
// them can never be picked.
TEST_F(CampaignRandomPicksTest, APartyPastWhatTheDrawsReachIsNotReachable)
{
    game().encounter_party_a = kOutlaws;
    constexpr int32_t kDrawReach = core::kCrtRandMax + 1;
    EXPECT_TRUE(game().random_party_reachable(kTown - kDrawReach + 1, 2147483647));  // up to the town
    EXPECT_FALSE(game().random_party_reachable(-kDrawReach, 2147483647));            // up to -1
    EXPECT_FALSE(game().random_party_reachable(-2147483647 - 1, 2147483647));
    EXPECT_TRUE(game().random_party_reachable(kTown, kTown + 2));
    game().encounter_party_a = kTown;
    EXPECT_FALSE(game().random_party_reachable(kTown, kTown + 1));
}

// Item kinds for the horse, melee weapon and armour picks, by index.
enum PickedKind : int32_t {
    kSoldHorse,         // merchandise of merchants: a horse pick may keep it
    kUnsoldHorse,       // no merchandise
    kHorseNoMerchant,   // merchandise, but merchants leave it
    kSoldSword,         // one-handed merchandise, 20 damage
    kUnsoldSword,       // one-handed, not merchandise
    kGreatsword,        // two-handed, no flags needed
    kWeakPike,          // polearm of 8 damage: never kept
    kPiercingWeakPike,  // polearm of 8 piercing damage (the type bits make the field 264)
    kSoldHelmet,        // head armour merchandise, 10 armour
    kUnsoldHelmet,      // head armour, not merchandise
    kCheapMail,         // body armour, always affordable
    kDearMail,          // body armour, kept one time in ten at level 10
    kThinBoots,         // foot armour of 3: never kept
    kStaleBread,        // goods
};

class CampaignItemKindPicksTest : public CampaignRandomPicksTest {
protected:
    void SetUp() override
    {
        CampaignRandomPicksTest::SetUp();
        m_saved_random = core::crt_rand_state();
        core::crt_srand(5);
        auto kind = [](const char* id, uint64_t flags, int32_t price) {
            script::ItemText item;
            item.id = id;
            item.flags = flags;
            item.price = price;
            return item;
        };
        constexpr uint64_t kSold = script::kItemFlagMerchandise;
        m_items = {
            kind("itm_sold_horse", script::kItemTypeHorse | kSold, 100),
            kind("itm_unsold_horse", script::kItemTypeHorse, 100),
            kind("itm_horse_no_merchant", script::kItemTypeHorse | kSold | script::kItemFlagNoMerchants, 100),
            kind("itm_sold_sword", script::kItemTypeOneHanded | kSold, 100),
            kind("itm_unsold_sword", script::kItemTypeOneHanded, 100),
            kind("itm_greatsword", script::kItemTypeTwoHanded, 100),
            kind("itm_weak_pike", script::kItemTypePolearm, 100),
            kind("itm_piercing_weak_pike", script::kItemTypePolearm, 100),
            kind("itm_sold_helmet", script::kItemTypeHeadArmor | kSold, 100),
            kind("itm_unsold_helmet", script::kItemTypeHeadArmor, 100),
            kind("itm_cheap_mail", script::kItemTypeBodyArmor, 100),
            kind("itm_dear_mail", script::kItemTypeBodyArmor, 4800),
            kind("itm_thin_boots", script::kItemTypeFootArmor, 10),
            kind("itm_bread", script::kItemTypeGoods | kSold, 10),
        };
        for (PickedKind weapon : {kSoldSword, kUnsoldSword, kGreatsword})
            m_items[weapon].swing_damage = 20;
        m_items[kWeakPike].thrust_damage = 8;
        m_items[kPiercingWeakPike].thrust_damage = 0x100 | 8;
        for (PickedKind armour : {kSoldHelmet, kUnsoldHelmet})
            m_items[armour].head_armor = 10;
        for (PickedKind armour : {kCheapMail, kDearMail})
            m_items[armour].body_armor = 20;
        m_items[kThinBoots].leg_armor = 3;
        load_item_kinds(m_items);
    }
    void TearDown() override
    {
        script::clear_item_kinds();
        script::script_record_counts().item_kinds = 0;
        core::crt_set_rand_state(m_saved_random);
        CampaignRandomPicksTest::TearDown();
    }
    // How often each kind came out of n picks.
    std::map<int64_t, int32_t> tally(script::Opcode opcode, int32_t n)
    {
        std::map<int64_t, int32_t> counts;
        for (int32_t i = 0; i < n; ++i)
            ++counts[picked(opcode, 0)];
        return counts;
    }
    static std::set<int64_t> kinds_of(const std::map<int64_t, int32_t>& counts)
    {
        std::set<int64_t> out;
        for (const auto& [kind, count] : counts)
            out.insert(kind);
        return out;
    }

    std::vector<script::ItemText> m_items;

private:
    uint32_t m_saved_random = 0;
};

// Type a counts only as merchandise that merchants sell; b, c and d count
// as they are; weak weapons (by their damage amount, whatever its type) and
// light armour are never kept.
TEST_F(CampaignItemKindPicksTest, AnItemKindOfTheAskedTypesIsPicked)
{
    struct Case {
        script::Opcode opcode;
        std::set<int64_t> kinds;
    };
    const Case cases[] = {
        {script::kOpPickRandomHorse, {kSoldHorse}},
        {script::kOpPickRandomMeleeWeapon, {kSoldSword, kGreatsword}},
        {script::kOpPickRandomArmour, {kSoldHelmet, kCheapMail, kDearMail}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kinds_of(tally(c.opcode, 400)), c.kinds) << c.opcode;
}

// The chance to keep a drawn kind is (level x 30 + 200) / (price + 200):
// at level 10 the dear mail (price 4800) one time in ten, the cheap one
// (price 100) always; at level 200 both always.
TEST_F(CampaignItemKindPicksTest, ADearKindIsKeptLessOftenUntilThePlayerRisesHighEnough)
{
    struct Case {
        int32_t level;
        double low;  // the dear mail's picks over the cheap mail's
        double high;
    };
    for (const Case& c : {Case{10, 0.05, 0.2}, Case{200, 0.8, 1.25}}) {
        script::find_troop(kPlayer)->level = c.level;
        std::map<int64_t, int32_t> counts = tally(script::kOpPickRandomArmour, 3000);
        ASSERT_GT(counts[kCheapMail], 0) << c.level;
        const double ratio = static_cast<double>(counts[kDearMail]) / counts[kCheapMail];
        EXPECT_GT(ratio, c.low) << c.level;
        EXPECT_LT(ratio, c.high) << c.level;
    }
}

// A table in which no kind of the asked types can ever be kept stores -1
// at once, without a draw, instead of drawing for ever.
TEST_F(CampaignItemKindPicksTest, WhenNoKindCanBeKeptThePickStoresMinusOneWithoutDrawing)
{
    struct Case {
        const char* what;
        std::vector<PickedKind> table;  // kinds of the full table, in this order
    };
    const Case cases[] = {
        {"no kind at all", {}},
        {"only kinds of other types or unsold",
         {kUnsoldHorse, kHorseNoMerchant, kUnsoldSword, kUnsoldHelmet, kStaleBread}},
        {"only weak weapons and light armour", {kWeakPike, kPiercingWeakPike, kThinBoots}},
    };
    for (const Case& c : cases) {
        std::vector<script::ItemText> items;
        for (PickedKind kind : c.table)
            items.push_back(m_items[kind]);
        load_item_kinds(items);
        for (const script::Opcode opcode :
             {script::kOpPickRandomHorse, script::kOpPickRandomMeleeWeapon, script::kOpPickRandomArmour}) {
            const uint32_t before = core::crt_rand_state();
            EXPECT_EQ(picked(opcode, 0), -1) << c.what << " " << opcode;
            EXPECT_EQ(core::crt_rand_state(), before) << c.what << " " << opcode << ": nothing drawn";
        }
    }
}

}  // namespace
}  // namespace zyn::operations
