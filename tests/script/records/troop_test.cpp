/*
 * Loads one troop record at a time from generated text and checks what the reader stores and what
 * the troop's methods then do with it. SetUp fills the item table with a small set of priced
 * kinds, and the tests refer to them by index. Most results come down to arithmetic on attributes,
 * skills and prices, while equipping and spending points depend on a seed and are checked by
 * repeating the run. The tests share the global troop, skill, item and settings tables, so a
 * changed limit has to be in place before the call that uses it.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <set>

#include "config/application_settings.h"
#include "config/battle_settings.h"
#include "core/files/text_file_reader.h"
#include "core/random/crt_random.h"
#include "script/items/item_kind.h"
#include "script/items/item_modifier.h"
#include "script/record_fixture.h"
#include "script/records/skill.h"
#include "script/records/troop.h"

namespace zyn::script {

namespace {

// Indexes into the item table that SetUp loads, so the order here must match the order of the list
// given to load_item_kinds: kSword is 1 because itm_sword comes second there, and kCrossbow is 15
// because itm_crossbow comes last. A kind added in one place needs the same position in the other.
enum Kind : int32_t {
    kNoItem,
    kSword,
    kAxe,
    kSpear,
    kBow,
    kArrows,
    kShield,
    kHelmet,
    kBodyArmor,
    kBoots,
    kGloves,
    kHorse,
    kKnives,
    kCheapHelmet,
    kHeavyHelmet,
    kCrossbow,
};

class TroopTest : public RecordTest {
protected:
    void SetUp() override
    {
        RecordTest::SetUp();
        config::settings::battle.bRandomTroopEquipping = false;
        // High enough to stay out of the way; the test of attribute steps lowers it to 10 itself.
        config::settings::general.iAttributeLimit = 64;
        set_all_skill_max_levels(10);
        // Prices decide what heroes pick and how the pack is sorted, so those within one type
        // differ: the head armors cost 10, 50 and 400. The great helm alone has a difficulty, 20,
        // which keeps it off weaker troops.
        auto item = [](const char* id, uint64_t flags, int32_t price, int32_t difficulty = 0) {
            ItemText text;
            text.id = id;
            text.flags = flags;
            text.price = price;
            text.difficulty = difficulty;
            return text;
        };
        ItemText arrows = item("itm_arrows", kItemTypeArrows, 40);
        arrows.max_ammo = 30;
        ItemText shield = item("itm_shield", kItemTypeShield, 80);
        shield.hit_points = 200;
        ItemText knives = item("itm_knives", kItemTypeThrown, 90);
        knives.max_ammo = 6;
        ItemText crossbow = item("itm_crossbow", kItemTypeCrossbow, 250);
        crossbow.max_ammo = 1;
        load_item_kinds({item("itm_no_item", 0, 0), item("itm_sword", kItemTypeOneHanded, 100),
                         item("itm_axe", kItemTypeTwoHanded | kItemFlagTwoHandedOnly, 300),
                         item("itm_spear", kItemTypePolearm, 150), item("itm_bow", kItemTypeBow, 200), arrows, shield,
                         item("itm_helmet", kItemTypeHeadArmor, 50), item("itm_armor", kItemTypeBodyArmor, 200),
                         item("itm_boots", kItemTypeFootArmor, 30), item("itm_gloves", kItemTypeHandArmor, 20),
                         item("itm_horse", kItemTypeHorse, 500), knives, item("itm_cap", kItemTypeHeadArmor, 10),
                         item("itm_great_helm", kItemTypeHeadArmor, 400, 20), crossbow});
    }

    // Replaces the troop table with this one record and returns troop 0. A reference from an
    // earlier call must not be relied on after the next one, so tests that compare two loads copy
    // what they need first.
    Troop& load_troop(const TroopText& text, int32_t version = 2)
    {
        load_troops(text.text(version), 1, version);
        return get_troop(0);
    }

    // Kinds are listed in slot order, so two equal lists mean the same item kinds in the same
    // slots; an empty slot shows as a negative kind.
    static std::vector<int32_t> equipped_kinds(const Troop& troop)
    {
        std::vector<int32_t> kinds;
        for (const ItemSlot& slot : troop.equipment)
            kinds.push_back(slot.kind);
        return kinds;
    }

    // Counts the pack and the worn slots together, so moving an item between them leaves the total
    // unchanged.
    static int32_t count_kind(const Troop& troop, int32_t kind)
    {
        int32_t count = 0;
        for (const ItemSlot& slot : troop.inventory)
            count += slot.kind == kind ? 1 : 0;
        for (const ItemSlot& slot : troop.equipment)
            count += slot.kind == kind ? 1 : 0;
        return count;
    }

    // Each pair is an item kind and its slot word, which carries the modifier in the top byte and
    // a count such as shield hit points in the low bits. With flags 0 the troop is a regular, not
    // a hero.
    static TroopText soldier(std::vector<std::pair<int32_t, uint32_t>> items, uint64_t flags = 0)
    {
        TroopText text;
        text.id = "trp_soldier";
        text.flags = flags;
        text.inventory = std::move(items);
        return text;
    }
};

TEST_F(TroopTest, ReadsEveryFieldOfARecord)
{
    TroopText text;
    text.id = "trp_guard";
    text.name = "Town_Guard";
    text.plural = "Town_Guards";
    // 0x10 makes the troop a hero and the low bits give its skin, so 0x13 must yield both
    // is_hero() and skin 3.
    text.flags = 0x10 | 0x3;
    text.site = 40;
    text.entry = 7;
    text.faction = 4;
    text.inventory = {{kSword, 0}, {kShield, 150}};
    text.attributes[0] = 10;
    text.attributes[3] = 2;
    text.level = 5;
    text.proficiencies[2] = 85;
    text.skills = {{36, 4}, {12, 3}, {41, 2}};
    text.face_key_1[0] = 0x1234;
    // The second key is 40 bits wide, so reading it through a 32-bit value would lose its upper
    // byte.
    text.face_key_2[3] = 0xFFFFFFFFFFull;

    const Troop& troop = load_troop(text);
    EXPECT_EQ(troop.id, "trp_guard");
    EXPECT_EQ(troop.name, "Town Guard");
    EXPECT_EQ(troop.plural_name, "Town Guards");
    EXPECT_EQ(troop.third_name, "third");
    EXPECT_EQ(troop.flags, 0x13u);
    EXPECT_TRUE(troop.is_hero());
    EXPECT_EQ(troop.get_skin(), 3);
    EXPECT_EQ(troop.site, 40);
    EXPECT_EQ(troop.entry, 7);
    EXPECT_EQ(troop.faction, 4);
    EXPECT_EQ(troop.inventory[0], ItemSlot(kSword, 0));
    EXPECT_EQ(troop.inventory[1], ItemSlot(kShield, 150)) << "slot words are kept as the file gives them";
    EXPECT_TRUE(troop.inventory[2].is_empty());
    EXPECT_TRUE(troop.inventory[95].is_empty());
    EXPECT_TRUE(troop.equipment[0].is_empty());
    EXPECT_EQ(troop.get_attribute(0), 10);
    EXPECT_EQ(troop.get_attribute(3), 2);
    EXPECT_EQ(troop.level, 5);
    // The file gives a level but no exact experience. The value is drawn between the table entry
    // for that level and the next one, so the test checks a range.
    EXPECT_GE(troop.experience, kExperienceTable[5]);
    EXPECT_LT(troop.experience, kExperienceTable[6]);
    EXPECT_FLOAT_EQ(troop.get_proficiency(2), 85.0f);
    EXPECT_EQ(troop.get_skill_level(36), 4);
    EXPECT_EQ(troop.get_skill_level(12), 3);
    EXPECT_EQ(troop.get_skill_level(41), 2);
    EXPECT_FLOAT_EQ(troop.hit_points, 53.0f) << "10 + 35 + 2 x 4";
    EXPECT_EQ(troop.face_key_1[0], 0x1234u);
    EXPECT_EQ(troop.face_key_2[3], 0xFFFFFFFFFFull);

    EXPECT_EQ(load_troop(text, 1).third_name, "0") << "version 1 has no third name";
}

TEST_F(TroopTest, LevelsAreReadWithinTheExperienceTable)
{
    struct Case {
        int32_t file_level;
        int32_t level;
        bool warned;
    };
    // Levels below 1 are raised to 1 silently, while those above 62 are cut to 62 with a warning.
    // 62 and 63 sit on either side of that limit.
    const Case cases[] = {{0, 1, false},   {-5, 1, false}, {1, 1, false},
                          {62, 62, false}, {63, 62, true}, {70, 62, true}};
    for (const Case& c : cases) {
        clear_log();
        TroopText text;
        text.id = "trp_elder_" + std::to_string(c.file_level);
        text.level = c.file_level;
        const Troop& troop = load_troop(text);
        EXPECT_EQ(troop.level, c.level) << c.file_level;
        EXPECT_GE(troop.experience, kExperienceTable[c.level]) << c.file_level;
        EXPECT_LT(troop.experience, kExperienceTable[c.level + 1]) << c.file_level;
        // Comparing with c.warned checks both ways: the line must appear for 63 and 70 and be
        // absent for the others. The log is cleared for each case, so a warning from one cannot
        // satisfy the next.
        EXPECT_EQ(logged("troop 0 '" + text.id + "': level " + std::to_string(c.file_level) +
                         " is above the experience table's 62; read as 62"),
                  c.warned)
            << c.file_level;
    }

    // The experience is drawn from the C runtime sequence: one seed, one value.
    TroopText text;
    text.level = 20;
    core::crt_srand(99);
    const int32_t first = load_troop(text).experience;
    core::crt_srand(99);
    EXPECT_EQ(load_troop(text).experience, first);
}

TEST_F(TroopTest, AModifierAbove42InTheFileIsReadAsPlainWithOneWarning)
{
    // Dropping the modifier must leave the rest of the word alone: (200 << 24) | 5 becomes 5.
    // Modifier 42 is the highest accepted, so the second word passes through whole and slot 1 gets
    // no warning.
    const Troop& troop = load_troop(soldier({{kSword, (200u << 24) | 5u}, {kShield, (42u << 24) | 9u}}));
    EXPECT_EQ(troop.inventory[0].word, 5u);
    EXPECT_EQ(troop.inventory[1].word, (42u << 24) | 9u);
    EXPECT_TRUE(logged("troop 0 'trp_soldier': inventory slot 0 has modifier 200, above 42; read as plain (0)"));
    EXPECT_FALSE(logged("inventory slot 1"));
}

TEST_F(TroopTest, InventoryCapacityBySkillForHeroes)
{
    struct Case {
        bool hero;
        int32_t packing;
        int32_t capacity;
    };
    // Regulars have 90 slots whatever their skill. Heroes get 30 plus 6 per level, so level 3
    // gives 30 + 18 = 48 and level 9 gives 30 + 54 = 84. Level 10 breaks the pattern: it gives the
    // full 96, not 90.
    const Case cases[] = {{false, 0, 90}, {false, 10, 90}, {true, 0, 30}, {true, 3, 48}, {true, 9, 84}, {true, 10, 96}};
    set_all_skill_max_levels(15);
    for (const Case& c : cases) {
        TroopText text;
        text.flags = c.hero ? kTroopFlagHero : 0;
        text.skills = {{kSkillInventoryManagement, c.packing}};
        const Troop& troop = load_troop(text);
        EXPECT_EQ(troop.get_inventory_capacity(), c.capacity) << c.hero << " " << c.packing;
    }
}

TEST_F(TroopTest, HitPointsFollowStrengthAndToughness)
{
    TroopText text;
    text.attributes[0] = 10;
    text.skills = {{kSkillIronflesh, 4}};
    Troop& troop = load_troop(text);
    EXPECT_EQ(troop.get_max_hit_points(), 53);
    // The maximum is 35 plus strength plus 2 per Ironflesh level. With strength 5 it falls from 53
    // to 5 + 35 + 8 = 48, and the current points, until now at 53, follow it down.
    troop.set_attribute(kAttributeStrength, 5);
    EXPECT_FLOAT_EQ(troop.hit_points, 48.0f) << "current hit points above the new maximum drop to it";

    // Starting below the maximum separates gains from clamping: going from level 4 to 6 adds 2 x
    // 2, so 30 becomes 34. Level 2 then lowers the maximum to 5 + 35 + 4 = 44, which still leaves
    // room for 34, so nothing is taken away.
    troop.hit_points = 30.0f;
    troop.set_skill_level(kSkillIronflesh, 6);
    EXPECT_FLOAT_EQ(troop.hit_points, 34.0f) << "2 per level gained";
    troop.set_skill_level(kSkillIronflesh, 2);
    EXPECT_FLOAT_EQ(troop.hit_points, 34.0f) << "lowering gives nothing back";
    EXPECT_EQ(troop.get_max_hit_points(), 44);

    troop.change_attribute(kAttributeStrength, 3);
    EXPECT_EQ(troop.get_attribute(kAttributeStrength), 8);
    EXPECT_FLOAT_EQ(troop.hit_points, 37.0f) << "each strength step adds a hit point";
    troop.change_attribute(kAttributeIntelligence, 4);
    EXPECT_EQ(troop.skill_points, 4) << "each intelligence step adds a skill point";
    // With the limit at 10, strength climbs from 8 to 9 and the step to 10 is refused, so the
    // other four have no effect. set_attribute_clamped, in contrast, may land on the limit itself:
    // 40 becomes 10.
    config::settings::general.iAttributeLimit = 10;
    troop.change_attribute(kAttributeStrength, 5);
    EXPECT_EQ(troop.get_attribute(kAttributeStrength), 9) << "steps that would reach the limit are skipped";
    troop.change_attribute(kAttributeAgility, -20);
    EXPECT_EQ(troop.get_attribute(kAttributeAgility), 0);
    troop.set_attribute_clamped(kAttributeCharisma, 40);
    EXPECT_EQ(troop.get_attribute(kAttributeCharisma), 10);
    troop.set_attribute(7, 3);
    EXPECT_EQ(troop.get_attribute(7), 0) << "attributes past 3 do not exist";
}

TEST_F(TroopTest, SkillLevelsAreCappedByTheirMaximum)
{
    // Two limits apply to a stored level: the skill's own maximum and the 15 that fits in its four
    // bits. Skill 5 stops at the first, 9 becoming 3, and skill 6 at the second, 20 becoming 15. A
    // 20 written unmasked would spill into the bits of skill 7.
    skills()[5].max_level = 3;
    skills()[6].max_level = 20;  // past what four bits hold
    Troop troop;
    troop.set_skill_level(5, 9);
    EXPECT_EQ(troop.get_skill_level(5), 3);
    troop.set_skill_level(6, 20);
    EXPECT_EQ(troop.get_skill_level(6), 15);
    EXPECT_EQ(troop.get_skill_level(7), 0) << "the neighbouring skill is untouched";
    // 2 - 5 would be -3, so the sum has to be floored at 0 before it is packed.
    troop.add_skill_levels(4, 2);
    troop.add_skill_levels(4, -5);
    EXPECT_EQ(troop.get_skill_level(4), 0);
    // Skill 42 is the first index past the table. At eight skills to a 32-bit word it would land
    // in word 42 / 8 = 5, which is why that word must still be 0.
    troop.add_skill_levels(42, 3);
    troop.set_skill_level(-1, 3);
    EXPECT_EQ(troop.skills[5], 0u) << "skills past 41 are ignored";
}

TEST_F(TroopTest, ProficienciesGrowEverMoreSlowly)
{
    Troop troop;
    // Before any threshold one point buys 2, so 10 points take the proficiency from 0 to 20. The
    // gain per point shrinks as the value grows: at 400 the same 10 points buy less than 1.
    troop.raise_proficiency(10.0f, 0);
    EXPECT_FLOAT_EQ(troop.get_proficiency(0), 20.0f) << "h = 1 before any threshold";
    EXPECT_EQ(troop.get_proficiency_raise_cost(0), 1);

    troop.proficiencies[1] = 400.0f;
    troop.raise_proficiency(10.0f, 1);
    EXPECT_LT(troop.get_proficiency(1), 401.0f) << "past the limit and seven thresholds, points buy little";
    EXPECT_GT(troop.get_proficiency_raise_cost(1), 10);

    // A million points from 999 must stop at 1000, and subtracting from 0 must stay at 0.
    troop.proficiencies[2] = 999.0f;
    troop.raise_proficiency(1.0e6f, 2);
    EXPECT_FLOAT_EQ(troop.get_proficiency(2), 1000.0f);
    troop.add_proficiency(3, -50.0f);
    EXPECT_FLOAT_EQ(troop.get_proficiency(3), 0.0f);
    EXPECT_EQ(troop.get_proficiency_raise_cost(9), 0);
}

TEST_F(TroopTest, MapSpeedByHeroHorseAndFlags)
{
    struct Case {
        uint64_t flags;
        bool horse;
        float expected;
    };
    // Riding is 2 and pathfinding 3, so the result shows which skill was used: riding when the
    // troop counts as mounted, pathfinding otherwise. A hero is mounted by the horse in the horse
    // slot, a regular by its flag, so the last case, a regular with a horse but no flag, moves on
    // foot. The first case works out as (0.08 + 1.25) x 6.9 = 9.177.
    const Case cases[] = {
        {kTroopFlagHero, true, (2 * 0.04f + 1.25f) * 6.9f},
        {kTroopFlagHero, false, (3 * 0.04f + 1.05f) * 6.9f},
        {kTroopFlagMounted, false, (2 * 0.04f + 1.2f) * 6.9f},
        {0, true, (3 * 0.04f + 1.0f) * 6.9f},
    };
    for (const Case& c : cases) {
        TroopText text;
        text.flags = c.flags;
        text.skills = {{kSkillRiding, 2}, {kSkillPathfinding, 3}};
        Troop& troop = load_troop(text);
        if (c.horse)
            troop.equipment[kEquipmentHorse] = ItemSlot(kHorse);
        EXPECT_FLOAT_EQ(troop.get_map_speed_factor(), c.expected) << c.flags << " " << c.horse;
    }
}

TEST_F(TroopTest, InventoryOperations)
{
    Troop& troop = load_troop(soldier({{kArrows, 25}, {kShield, 50}, {kCrossbow, 1}, {kSword, 0}}));
    troop.equipment[0] = ItemSlot(kArrows, 12);
    // The ceilings come from the item table: 30 for the arrows and 200 for the shield. With true
    // the crossbow's word is left at 1, and reload_weapons clears it to 0 afterwards.
    troop.refill_items(true);
    EXPECT_EQ(troop.inventory[0].get_ammo_left(), 30) << "missiles refilled";
    EXPECT_EQ(troop.inventory[1].word & 0xFFFF, 200u) << "shields repaired";
    EXPECT_EQ(troop.equipment[0].get_ammo_left(), 30);
    EXPECT_EQ(troop.inventory[2].word, 1u) << "only missiles: the crossbow stays";
    troop.reload_weapons();
    EXPECT_EQ(troop.inventory[2].word, 0u) << "reloaded";

    troop.set_inventory_item(5, kSword, 17);
    EXPECT_EQ(troop.inventory[5].get_modifier(), 17);
    troop.set_inventory_item(6, kSword, 43);
    EXPECT_EQ(troop.inventory[6].get_modifier(), 0) << "a modifier above 42 is ignored";
    // Slot 96 is one past the last. There is nothing to read back, so the call is made without an
    // expectation.
    troop.set_inventory_item(96, kSword, 0);

    // Emptied first, because arrows left here could take the single free place before the helmet
    // gets to it.
    troop.equipment[0] = ItemSlot();
    // 90 slots are a regular's whole capacity. Slots 90 to 95 exist but lie beyond it, so freeing
    // slot 89 leaves exactly one usable place for two worn items. The helmet in slot 4 takes it
    // and the armor in slot 5 has to stay on.
    for (int32_t i = 0; i < 90; ++i)
        troop.inventory[static_cast<size_t>(i)] = ItemSlot(kBoots);
    troop.inventory[89] = ItemSlot();
    EXPECT_EQ(troop.find_free_inventory_slot(), 89);
    troop.equipment[4] = ItemSlot(kHelmet);
    troop.equipment[5] = ItemSlot(kBodyArmor);
    troop.unequip_all();
    EXPECT_EQ(troop.inventory[89].kind, kHelmet);
    EXPECT_TRUE(troop.equipment[4].is_empty());
    EXPECT_EQ(troop.equipment[5].kind, kBodyArmor) << "no room: it stays equipped";
    EXPECT_FALSE(troop.add_to_inventory(ItemSlot(kSword))) << "slots past the capacity are not used";
}

TEST_F(TroopTest, SortPutsTheDearestFirst)
{
    // Makes the modified sword cost 100 x 1.5 = 150, which places it after the horse at 500 and
    // before the plain sword at 100.
    item_modifiers()[13].price_factor = 1.5f;
    Troop& troop = load_troop(soldier(
        {{kCheapHelmet, 0}, {-1, 0}, {kSword, 13u << 24}, {kNoItem, 0}, {kSword, 0}, {kHorse, 0}, {kBoots, 0}}));
    troop.sort_inventory();
    const int32_t expected[] = {kHorse, kSword, kSword, kBoots, kCheapHelmet, -1};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(troop.inventory[i].kind, expected[i]) << i;
    EXPECT_EQ(troop.inventory[1].get_modifier(), 13) << "the dearer sword first";
    // Slot 89 is the last of a regular's 90, so the whole capacity is sorted and not just the
    // filled part.
    EXPECT_EQ(troop.inventory[89].kind, kNoItem) << "a price-0 item sorts after the empty slots of price 0";
}

TEST_F(TroopTest, RegularEquipmentDependsOnlyOnTheSeed)
{
    // The three flags guarantee head, body and foot armor, which the loop below checks for every
    // seed. Two helmets and several weapons leave the seed something to choose between.
    const TroopText text = soldier({{kSword, 0},
                                    {kAxe, 0},
                                    {kSpear, 0},
                                    {kShield, 0},
                                    {kHelmet, 0},
                                    {kCheapHelmet, 0},
                                    {kBodyArmor, 0},
                                    {kBoots, 0},
                                    {kKnives, 0},
                                    {kBow, 0},
                                    {kArrows, 0}},
                                   0x400000 | 0x200000 | 0x100000);
    std::vector<int32_t> item_counts;
    // Counted before anything is worn, as the baseline for checking that equipping moves items
    // without losing or copying them.
    const Troop& undressed = load_troop(text);
    for (int32_t kind = kSword; kind <= kCrossbow; ++kind)
        item_counts.push_back(count_kind(undressed, kind));
    for (bool random_equipping : {false, true}) {
        config::settings::battle.bRandomTroopEquipping = random_equipping;
        std::set<std::vector<int32_t>> outfits;
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            // Both runs start from a freshly loaded troop, since equipping moves items out of the
            // pack and a dressed troop would not be the same starting point. The first outfit is
            // copied before the second load replaces the troop.
            load_troop(text).choose_equipment(seed, false, false);
            const std::vector<int32_t> first = equipped_kinds(get_troop(0));
            Troop& fresh = load_troop(text);
            fresh.choose_equipment(seed, false, false);
            EXPECT_EQ(equipped_kinds(fresh), first) << "seed " << seed;
            EXPECT_FALSE(first[kEquipmentHead] < 0 || first[kEquipmentBody] < 0 || first[kEquipmentFoot] < 0)
                << "guaranteed slots are filled";
            for (int32_t kind = kSword; kind <= kCrossbow; ++kind)
                EXPECT_EQ(count_kind(fresh, kind), item_counts[static_cast<size_t>(kind - kSword)])
                    << "nothing lost or made";
            outfits.insert(first);
        }
        // Without this a choice that ignored the seed would pass all the checks above.
        EXPECT_GT(outfits.size(), 1u) << "different seeds dress differently";
    }
}

TEST_F(TroopTest, HeroesTakeTheDearestItemThatFitsEachStep)
{
    TroopText text = soldier({{kCheapHelmet, 0},
                              {kHeavyHelmet, 0},
                              {kHelmet, 0},
                              {kSword, 0},
                              {kSpear, 0},
                              {kShield, 0},
                              {kHorse, 0},
                              {kBow, 0},
                              {kArrows, 0}},
                             kTroopFlagHero);
    // Strength 12 is below the great helm's 20, so the helmet at 50 wins over the cap at 10
    // although the great helm costs 400. Among the weapons, the bow, arrows, spear and shield fill
    // slots 0 to 3 and leave none of them for the sword.
    text.attributes[0] = 12;
    Troop& hero = load_troop(text);
    hero.choose_equipment(3, false, false);
    EXPECT_EQ(hero.equipment[kEquipmentHead].kind, kHelmet) << "the great helm needs strength 20";
    EXPECT_EQ(hero.equipment[kEquipmentHorse].kind, kHorse);
    EXPECT_EQ(hero.equipment[0].kind, kBow) << "a ranged weapon first";
    EXPECT_EQ(hero.equipment[1].kind, kArrows) << "then its ammunition";
    EXPECT_EQ(hero.equipment[2].kind, kSpear) << "then a polearm";
    EXPECT_EQ(hero.equipment[3].kind, kShield) << "the polearm left room for the shield";
}

TEST_F(TroopTest, ABowGetsItsArrowsWhateverTheFlags)
{
    Troop& archer = load_troop(soldier({{kBow, 0}, {kArrows, 0}}));
    int32_t bows = 0;
    // The same troop is dressed again for each seed without reloading. Seeds that put something
    // else in slot 0 are skipped, and the count of bows afterwards makes sure the arrow check ran
    // at least once.
    for (uint32_t seed = 0; seed < 20; ++seed) {
        archer.choose_equipment(seed, false, false);
        if (archer.equipment[0].kind != kBow)
            continue;
        ++bows;
        EXPECT_EQ(archer.equipment[1].kind, kArrows) << seed;
    }
    EXPECT_GT(bows, 0);
    TroopText keeps = soldier({{kBow, 0}}, kTroopFlagKeepsEquipment);
    Troop& veteran = load_troop(keeps);
    veteran.equipment[2] = ItemSlot(kSword);
    veteran.choose_equipment(1, false, false);
    EXPECT_EQ(veteran.equipment[2].kind, kSword) << "flag 0x20 keeps the equipment";
    EXPECT_EQ(veteran.inventory[0].kind, kBow);
}

TEST_F(TroopTest, TakingIntoAnOccupiedSlotNeverLosesTheOldItem)
{
    TroopText text = soldier({}, kTroopFlagHero);
    // A hero without inventory skill has 30 slots, and these items fill them all. The helmet sits
    // at index 4 among boots, so the old headgear can go nowhere but the place the helmet leaves.
    for (int32_t i = 0; i < 30; ++i)
        text.inventory.emplace_back(i == 4 ? kHelmet : kBoots, 0);
    Troop& hero = load_troop(text);
    hero.equipment[kEquipmentHead] = ItemSlot(kCheapHelmet);
    ASSERT_EQ(hero.find_free_inventory_slot(), -1);
    EXPECT_TRUE(hero.take_into_slot(0, kEquipmentHead, 0, 0, -1, -1, -1, true));
    EXPECT_EQ(hero.equipment[kEquipmentHead].kind, kHelmet);
    EXPECT_EQ(hero.inventory[4].kind, kCheapHelmet) << "swapped into the taken item's place";
    EXPECT_FALSE(hero.take_into_slot(0, 12, 0, 0, -1, -1, -1, true));
}

TEST_F(TroopTest, LevelUpPointsAreSpentFromTheSeed)
{
    TroopText text;
    text.level = 10;
    text.skills = {{3, 2}};
    // With a maximum of 2, skill 3 is already full from the file and takes no more points. Its 2
    // levels count towards the total of 13, so the other 11 must spread over at least six skills.
    set_all_skill_max_levels(2);
    Troop& troop = load_troop(text);
    // Seeded after loading, because loading draws the experience from the same sequence and would
    // shift the values that distribute_points gets.
    core::crt_srand(42);
    troop.distribute_points();
    const int32_t attribute_sum = std::accumulate(troop.attributes.begin(), troop.attributes.end(), 0);
    EXPECT_EQ(attribute_sum, 30) << "level + 20";
    EXPECT_EQ(troop.attribute_points, 0);
    int32_t skill_sum = 0;
    for (int32_t k = 0; k < kSkillCount; ++k)
        skill_sum += troop.get_skill_level(k);
    EXPECT_EQ(skill_sum, 13) << "level + 3";
    EXPECT_EQ(troop.skill_points, 0);

    // Copied by value, since the next load replaces the troop these were read from.
    const auto attributes = troop.attributes;
    const auto skill_words = troop.skills;
    Troop& again = load_troop(text);
    core::crt_srand(42);
    again.distribute_points();
    EXPECT_EQ(again.attributes, attributes);
    EXPECT_EQ(again.skills, skill_words);
}

}  // namespace

namespace {

TEST_F(TroopTest, TruncatedOrHostileFilesNeverReadOutOfBounds)
{
    // Item kinds outside the table are carried along but never indexed.
    Troop& troop = load_troop(soldier({{9999, 0}, {-7, 3}, {kSword, 0}}));
    EXPECT_EQ(troop.inventory[0].get_price(), 0);
    EXPECT_EQ(troop.inventory[1].get_name(), "ERROR: INVALID ITEM");
    troop.choose_equipment(5, false, false);
    troop.sort_inventory();
    troop.refill_items(false);
    EXPECT_EQ(count_kind(troop, kSword), 1);

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string whole = TroopText().text();
    // The first text stops a third of the way through its record. The second announces two billion
    // troops but supplies one, so the reader must run out of text instead of acting on the count
    // beforehand. Both have to end in the same error.
    for (const std::string& text :
         {std::to_string(1) + "\n" + whole.substr(0, whole.size() / 3), std::to_string(2000000000) + "\n" + whole}) {
        core::TextFileReader reader;
        open_text(reader, text);
        EXPECT_EXIT(read_troops(reader, 2), ::testing::ExitedWithCode(core::kFatalErrorExitCode),
                    "Unexpected End of File while reading file");
    }
}

}  // namespace

}  // namespace zyn::script
