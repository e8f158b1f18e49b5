// The campaign's services for script operations: a merchant's random item
// kind (none when no kind can be offered, never a hang), counting a troop's
// items, the talk lines, the main party's soldier ids and the downloaded
// scene's name kept inside the downloads folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "campaign/game_party_services_fixture.h"
#include "core/random/crt_random.h"
#include "script/items/item_kind.h"
#include "script/items/item_slot.h"
#include "script/records/troop.h"

namespace zyn::campaign {
namespace {

constexpr uint64_t kGoods = 11;  // a type the weapon and armour rules leave alone
constexpr uint64_t kSword = 2;
constexpr uint64_t kBodyArmour = 13;

script::ItemText kind(const char* id, uint64_t flags, int32_t price, int32_t swing = 0, int32_t body = 0)
{
    script::ItemText item;
    item.id = id;
    item.flags = flags;
    item.price = price;
    item.swing_damage = swing;
    item.body_armor = body;
    return item;
}

using GameScriptServicesTest = GamePartyServicesTest;

TEST_F(GameScriptServicesTest, AMerchandiseKindIsOneThatQualifiesAndNoneWhenNoKindCan)
{
    struct Case {
        const char* what;
        std::vector<script::ItemText> kinds;
        int32_t type_a, type_b;
        std::vector<int32_t> allowed;  // every answer is one of these; -1 none
    };
    const uint64_t merchandise = script::kItemFlagMerchandise;
    const Case cases[] = {
        {"no kind of the types", {kind("a", kGoods, 10), kind("b", kGoods, 10)}, 5, 6, {-1}},
        {"merchandise kinds never traded",
         {kind("a", kGoods | merchandise | script::kItemFlagNoMerchants, 0)},
         11,
         -1,
         {-1}},
        {"only weak swords", {kind("a", kSword | merchandise, 0, 10), kind("b", kGoods, 0)}, 2, -1, {-1}},
        {"only thin armour", {kind("a", kBodyArmour | merchandise, 0, 0, 4)}, 13, -1, {-1}},
        {"type a needs the merchandise flag",
         {kind("plain", kGoods, 0), kind("goods", kGoods | merchandise, 0)},
         11,
         -1,
         {1}},
        {"types b to d need no flag", {kind("plain", kGoods, 0), kind("sword", kSword, 0, 30)}, 5, 2, {1}},
        {"a sharp sword among weak ones",
         {kind("weak", kSword | merchandise, 0, 8), kind("sharp", kSword | merchandise, 0, 11)},
         2,
         -1,
         {1}},
    };
    for (const Case& c : cases) {
        load_item_kinds(c.kinds);
        for (uint32_t seed = 1; seed <= 5; ++seed) {
            core::crt_srand(seed);
            const int32_t k = campaign.pick_random_merchandise_kind(c.type_a, c.type_b, -1, -1);
            EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), k), c.allowed.end()) << c.what << ": " << k;
        }
    }
}

TEST_F(GameScriptServicesTest, SeededMerchandiseIsDrawnOneDrawAnItemByAbundanceWithoutModifiersForGoods)
{
    // Goods of abundance 100 and 300 and a kind never traded: each item is
    // one draw, r = (rand() % 15817) / 15817 x the total weight, the first
    // kind whose running total exceeds r; goods get no modifier, so no
    // other draw comes between.
    script::ItemText light = kind("light", kGoods | script::kItemFlagMerchandise, 5);
    script::ItemText heavy = kind("heavy", kGoods | script::kItemFlagMerchandise, 5);
    heavy.abundance = 300;
    script::ItemText kept = kind("kept", kGoods | script::kItemFlagMerchandise | script::kItemFlagNoMerchants, 5);
    load_item_kinds({light, kept, heavy});
    constexpr int32_t kItems = 12;
    for (const uint32_t seed : {3u, 17u, 2024u}) {
        core::crt_srand(seed);
        int32_t want_light = 0;
        for (int32_t i = 0; i < kItems; ++i) {
            const float r = static_cast<float>(core::crt_rand() % 15817) / 15817.0f * 4.0f;
            want_light += r < 1.0f ? 1 : 0;
        }
        script::Troop& merchant = script::get_troop(kHero);
        for (script::ItemSlot& slot : merchant.inventory)
            slot = script::ItemSlot();
        core::crt_srand(seed);
        campaign.add_merchandise(kHero, static_cast<int32_t>(kGoods), kItems, -1);
        EXPECT_EQ(campaign.count_troop_items(kHero, 0, false), want_light) << seed;
        EXPECT_EQ(campaign.count_troop_items(kHero, 2, false), kItems - want_light) << seed;
        EXPECT_EQ(campaign.count_troop_items(kHero, 1, false), 0) << seed;
        for (const script::ItemSlot& slot : merchant.inventory)
            EXPECT_EQ(slot.get_modifier(), 0) << seed;
    }
}

TEST_F(GameScriptServicesTest, ATroopsItemsAreCountedInItsInventoryAndOnRequestItsEquipment)
{
    load_item_kinds({kind("a", kGoods, 1), kind("b", kGoods, 1)});
    script::Troop& troop = script::get_troop(kHero);
    troop.inventory[0] = script::ItemSlot(0);
    troop.inventory[3] = script::ItemSlot(0);
    troop.inventory[4] = script::ItemSlot(1);
    troop.equipment[2] = script::ItemSlot(0);
    EXPECT_EQ(campaign.count_troop_items(kHero, 0, false), 2);
    EXPECT_EQ(campaign.count_troop_items(kHero, 0, true), 3);
    EXPECT_EQ(campaign.count_troop_items(kHero, 1, true), 1);
    EXPECT_EQ(campaign.count_troop_items(kTroopCount + 3, 0, true), 0);
}

TEST_F(GameScriptServicesTest, ATalkLineOutsideTheFiveIsIgnored)
{
    campaign.set_dialogue_text(4, core::EngineString("last"));
    campaign.set_dialogue_text(5, core::EngineString("beyond"));
    campaign.set_dialogue_text(-1, core::EngineString("before"));
    EXPECT_EQ(std::string(campaign.dialogue_texts[4].c_str()), "last");
    EXPECT_EQ(campaign.dialogue_flag, 1);
}

TEST_F(GameScriptServicesTest, ALeavingSoldiersIdMovesTheRestUpAndIsKeptForTheLastWhenAsked)
{
    campaign.main_party = make_party({PartyStack{3, kFirstPlainRegular}});
    struct Case {
        bool keep;
        int32_t leaving;
        int32_t expected_place;
        std::vector<int32_t> first_three;  // the row after
    };
    const Case cases[] = {
        {false, 11, 1, {10, 12, -1}},  // -1: a fresh id
        {true, 11, 1, {10, 12, 11}},
        {true, 99, -1, {10, 11, 12}},  // not among the stack's three
    };
    for (const Case& c : cases) {
        campaign.stack_values.fill(0);
        for (int32_t k = 0; k < 32; ++k)
            campaign.stack_values[static_cast<size_t>(k)] = 10 + k;
        EXPECT_EQ(campaign.update_stack_soldier_ids(campaign.main_party, 0, c.leaving, c.keep), c.expected_place);
        for (size_t k = 0; k < 3; ++k) {
            if (c.first_three[k] >= 0)
                EXPECT_EQ(campaign.stack_values[k], c.first_three[k]) << k;
            else
                EXPECT_NE(campaign.stack_values[k], 11) << k;
        }
    }
    EXPECT_EQ(campaign.update_stack_soldier_ids(campaign.main_party, 5, 10, false), -1) << "no such stack";
}

TEST_F(GameScriptServicesTest, ADownloadedSceneNameThatCouldLeaveTheDownloadsFolderIsRefused)
{
    const char* refused[] = {"../../etc/passwd", "..", "a/b", "a\\b", "C:scene", ".hidden", "", "x*y"};
    for (const char* name : refused) {
        EXPECT_TRUE(downloaded_scene_path(core::EngineString(name)).empty()) << name;
        EXPECT_EQ(campaign.load_downloaded_scene(-1, core::EngineString(name), 0, 0), -1) << name;
    }
    const core::EngineString path = downloaded_scene_path(core::EngineString("arena_1"));
    ASSERT_FALSE(path.empty());
    const std::string text = path.c_str();
    EXPECT_NE(text.find("Downloads"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 7), "arena_1");
    // A plain name whose files are not there is no scene.
    EXPECT_EQ(campaign.load_downloaded_scene(-1, core::EngineString("arena_1"), 0, 0), -1);
}

TEST_F(GameScriptServicesTest, ReleasingTheSecondPartyFreesItsMembersAsAPartyAndEachHeroAsHisOwn)
{
    add_template("pt_zero", {});
    add_template("pt_freed", {});
    add_template("pt_freed_hero", {});
    campaign.main_party = make_party({PartyStack{1, kPlayerHero}});
    campaign.get_party(campaign.main_party)->position = core::Vec3(7.0f, 8.0f, 0.0f);
    campaign.second_party = make_party({PartyStack{1, kHero}, PartyStack{4, kFirstPlainRegular},
                                        PartyStack{2, kFirstPlainRegular + 1},
                                        PartyStack{3, kFirstPlainRegular + 2, kPrisonerStack}});
    const int32_t before = campaign.parties.ids_issued();
    campaign.release_second_party();
    ASSERT_EQ(campaign.parties.ids_issued(), before + 2) << "one party of the members, one of the hero";
    const Party& freed = party(before);
    EXPECT_EQ(freed.party_template, 1);
    EXPECT_FLOAT_EQ(freed.position.x, 7.0f);
    EXPECT_EQ(campaign.count_troop_in_party(before, kFirstPlainRegular, false), 4);
    EXPECT_EQ(campaign.count_troop_in_party(before, kFirstPlainRegular + 1, false), 2);
    EXPECT_EQ(campaign.count_troop_in_party(before, kFirstPlainRegular + 2, false), 0) << "prisoners stay out";
    const Party& hero = party(before + 1);
    EXPECT_EQ(campaign.count_troop_in_party(before + 1, kHero, false), 1);
    EXPECT_EQ(std::string(hero.name.c_str()), script::get_troop(kHero).get_name().c_str());
    EXPECT_TRUE(hero.custom_name);
    EXPECT_EQ(party(campaign.second_party).stack_count, 0);

    // A party of prisoners only is not released.
    campaign.second_party = make_party({PartyStack{3, kFirstPlainRegular, kPrisonerStack}});
    const int32_t issued = campaign.parties.ids_issued();
    campaign.release_second_party();
    EXPECT_EQ(campaign.parties.ids_issued(), issued);
    EXPECT_EQ(party(campaign.second_party).stack_count, 1);
}

}  // namespace
}  // namespace zyn::campaign
