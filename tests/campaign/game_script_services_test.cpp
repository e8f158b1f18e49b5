// The campaign's services for script operations: a merchant's random item
// kind (none when no kind can be offered, never a hang), counting a troop's
// items, the talk lines, the main party's soldier ids and the downloaded
// scene's name kept inside the downloads folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "campaign/game_party_services_fixture.h"
#include "core/files/current_module.h"
#include "core/files/file_crc32.h"
#include "core/files/text_file_reader.h"
#include "core/random/crt_random.h"
#include "script/items/item_kind.h"
#include "script/items/item_slot.h"
#include "scene/sites/scene_object_file.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"
#include "script/records/troop.h"
#include "support/temp_home.h"

namespace zyn::campaign {
namespace {

// Exercises the Game calls that script operations rely on, with item kinds, troops and parties
// built by the shared fixture. Random choices are either checked against a set of permitted
// answers over several seeds or predicted by repeating the draws from the same seed. The scene
// tests write real files under a temporary home and switch the program-wide module selection to a
// test module, so they must put the selection back and clear the sites when done. Loading a scene
// answers with a site index, with -1 when there is no such scene and with -2 when its files cannot
// be read.
constexpr uint64_t kGoods = 11;  // a type the weapon and armour rules leave alone
constexpr uint64_t kSword = 2;
constexpr uint64_t kBodyArmour = 13;

// Builds an item kind with just the fields the merchandise rules look at; the damage and armour
// default to 0, which suits goods.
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

// Runs every table of kinds under five seeds, because a single draw could hit a permitted kind by
// luck. An answer is the index of a kind in the loaded table.
TEST_F(GameScriptServicesTest, AMerchandiseKindIsOneThatQualifiesAndNoneWhenNoKindCan)
{
    struct Case {
        const char* what;
        std::vector<script::ItemText> kinds;
        int32_t type_a, type_b;
        std::vector<int32_t> allowed;  // every answer is one of these; -1 none
    };
    const uint64_t merchandise = script::kItemFlagMerchandise;
    // The two sword cases fix the limit: a swing of 10 is refused and 11 is accepted. In the case
    // of types b to d, type a is 5, which no kind has, so the unflagged sword at index 1 is found
    // through type b.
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
    // The kind never traded stands between the other two, so the answers must be true table
    // indices: light is 0 and heavy is 2, not 1.
    load_item_kinds({light, kept, heavy});
    constexpr int32_t kItems = 12;
    for (const uint32_t seed : {3u, 17u, 2024u}) {
        core::crt_srand(seed);
        int32_t want_light = 0;
        for (int32_t i = 0; i < kItems; ++i) {
            // Abundance 100 weighs 1 and 300 weighs 3, 4 in all, so light gets about a quarter. A
            // remainder of 3954 gives r = 0.99994 and picks light, while 3955 gives 1.00019 and
            // picks heavy.
            const float r = static_cast<float>(core::crt_rand() % 15817) / 15817.0f * 4.0f;
            want_light += r < 1.0f ? 1 : 0;
        }
        // The same troop serves every seed, so its inventory is emptied first; items left from the
        // previous seed would be counted again.
        script::Troop& merchant = script::get_troop(kHero);
        for (script::ItemSlot& slot : merchant.inventory)
            slot = script::ItemSlot();
        // Seeding again returns the generator to where the prediction began. One extra draw inside
        // add_merchandise would shift the later items and upset the expected count.
        core::crt_srand(seed);
        campaign.add_merchandise(kHero, static_cast<int32_t>(kGoods), kItems, -1);
        EXPECT_EQ(campaign.count_troop_items(kHero, 0, false), want_light) << seed;
        EXPECT_EQ(campaign.count_troop_items(kHero, 2, false), kItems - want_light) << seed;
        EXPECT_EQ(campaign.count_troop_items(kHero, 1, false), 0) << seed;
        for (const script::ItemSlot& slot : merchant.inventory)
            EXPECT_EQ(slot.get_modifier(), 0) << seed;
    }
}

// The items lie in slots 0, 3 and 4 with gaps between them, so a count that stopped at the first
// empty slot would give 1 for kind 0 instead of 2. The equipped one raises that to 3 only when
// equipment is asked for.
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
    // A troop number past the table counts as 0 and does not fail.
    EXPECT_EQ(campaign.count_troop_items(kTroopCount + 3, 0, true), 0);
}

TEST_F(GameScriptServicesTest, ATalkLineOutsideTheFiveIsIgnored)
{
    // The valid line is written first, so if index 5 were clamped to 4 it would replace "last" and
    // the check would show it.
    campaign.set_dialogue_text(4, core::EngineString("last"));
    campaign.set_dialogue_text(5, core::EngineString("beyond"));
    campaign.set_dialogue_text(-1, core::EngineString("before"));
    EXPECT_EQ(std::string(campaign.dialogue_texts[4].c_str()), "last");
    EXPECT_EQ(campaign.dialogue_flag, 1);
}

// The stack holds three soldiers, so only the first three values of its row are in use. The call
// returns the place where the leaving id was found, or -1.
TEST_F(GameScriptServicesTest, ALeavingSoldiersIdMovesTheRestUpAndIsKeptForTheLastWhenAsked)
{
    campaign.main_party = make_party({PartyStack{3, kFirstPlainRegular}});
    struct Case {
        bool keep;
        int32_t leaving;
        int32_t expected_place;
        std::vector<int32_t> first_three;  // the row after
    };
    // From 10, 11, 12 the id 11 leaves place 1 and 12 moves up into it. The freed third place gets
    // a new id, or 11 again when it is kept. The id 99 is not found, so the row stays as it was.
    const Case cases[] = {
        {false, 11, 1, {10, 12, -1}},  // -1: a fresh id
        {true, 11, 1, {10, 12, 11}},
        {true, 99, -1, {10, 11, 12}},  // not among the stack's three
    };
    for (const Case& c : cases) {
        campaign.stack_values.fill(0);
        // Fills the first stack's row with 10 to 41, well past the three in use, so a search that
        // ran beyond the soldiers would still find recognisable values.
        for (int32_t k = 0; k < 32; ++k)
            campaign.stack_values[static_cast<size_t>(k)] = 10 + k;
        EXPECT_EQ(campaign.update_stack_soldier_ids(campaign.stack_values, campaign.main_party, 0, c.leaving, c.keep),
                  c.expected_place);
        // A fresh id has no value known here, so for -1 the check is just that the leaving id 11
        // is gone from that place.
        for (size_t k = 0; k < 3; ++k) {
            if (c.first_three[k] >= 0)
                EXPECT_EQ(campaign.stack_values[k], c.first_three[k]) << k;
            else
                EXPECT_NE(campaign.stack_values[k], 11) << k;
        }
    }
    // The party has one stack, so index 5 is refused even though the id 10 is in the first row.
    EXPECT_EQ(campaign.update_stack_soldier_ids(campaign.stack_values, campaign.main_party, 5, 10, false), -1)
        << "no such stack";
}

// Taking troops takes from the troop's last stack alone: an earlier stack
// of the same troop (a separate stack a script made) keeps its men, and
// the prisoners of the troop are no members.
TEST_F(GameScriptServicesTest, TakenTroopsComeFromTheTroopsLastStackAlone)
{
    struct Case {
        int32_t asked;
        bool prisoners;
        int32_t taken;
        int32_t first_stack_after;
        int32_t members_after;
        int32_t prisoners_after;
    };
    // Each case starts from 5 and 4 members and 3 prisoners. Asking for 2 leaves 5 + 2 = 7
    // members; asking for 6 empties the last stack and leaves 5. Asking for 9 prisoners takes the
    // 3 there are, and zero or a negative number takes none.
    const Case cases[] = {
        {2, false, 2, 5, 7, 3}, {6, false, 4, 5, 5, 3},  // the last stack has only four
        {9, true, 3, 5, 9, 0},  {0, false, 0, 5, 9, 3}, {-2, false, 0, 5, 9, 3},
    };
    const int32_t regular = kFirstPlainRegular;
    for (const Case& c : cases) {
        // A new party is made for every case, because the call changes the stacks it takes from.
        const int32_t id = make_party(
            {PartyStack{5, regular}, PartyStack{4, regular}, PartyStack{3, regular, kPrisonerStack}});
        ASSERT_EQ(campaign.count_troop_in_party(id, regular, false), 9);
        EXPECT_EQ(campaign.remove_troops_from_last_stack(id, regular, c.asked, c.prisoners, false), c.taken) << c.asked;
        EXPECT_EQ(party(id).get_stack(0).count, c.first_stack_after) << c.asked;
        EXPECT_EQ(campaign.count_troop_in_party(id, regular, false), c.members_after) << c.asked;
        EXPECT_EQ(campaign.count_troop_in_party(id, regular, true), c.prisoners_after) << c.asked;
    }
}

TEST_F(GameScriptServicesTest, ADownloadedSceneNameThatCouldLeaveTheDownloadsFolderIsRefused)
{
    // The names cover parent folders, both kinds of slash, a drive colon, a leading dot, the empty
    // name and a wildcard. Each gives an empty path, and loading answers -1 as for a scene that
    // does not exist.
    const char* refused[] = {"../../etc/passwd", "..", "a/b", "a\\b", "C:scene", ".hidden", "", "x*y"};
    for (const char* name : refused) {
        EXPECT_TRUE(downloaded_scene_path(core::EngineString(name)).empty()) << name;
        EXPECT_EQ(campaign.load_downloaded_scene(-1, core::EngineString(name), 0, 0), -1) << name;
    }
    const core::EngineString path = downloaded_scene_path(core::EngineString("arena_1"));
    ASSERT_FALSE(path.empty());
    const std::string text = path.c_str();
    EXPECT_NE(text.find("Downloads"), std::string::npos) << text;
    // The path ends in the bare name, seven characters long, without an extension. The text and
    // scene-object files differ only in what follows it.
    EXPECT_EQ(text.substr(text.size() - 7), "arena_1");
    // A plain name whose files are not there is no scene.
    EXPECT_EQ(campaign.load_downloaded_scene(-1, core::EngineString("arena_1"), 0, 0), -1);
}

// A server's scene whose text and scene-object files are in the downloads
// folder under the hashes the server sent: a scene-object file that cannot
// be read is no scene of those hashes, however its bytes hash.
TEST_F(GameScriptServicesTest, ADownloadedSceneWhoseSceneObjectsCannotBeReadIsUnreadable)
{
    test_support::TempHome home;
    // The module selection is program-wide and decides which folder is searched, so it is kept
    // here and put back at the end; otherwise later tests would run under the test module.
    const core::ModuleSelection saved_module = core::module_selection();
    core::module_selection().current_module_name = "Mod";
    const std::string folder = ".local/share/Torvane Kaldrin ZYN2/Mod/Downloads/";
    const std::string text_path = home.write_file(folder + "arena_1.txt",
                                                  "arena_1 Arena 256 none none 0 0 100 100 -0.5 0x0\n 0\n 0\n 0\n");
    core::TextFileReader reader;
    ASSERT_TRUE(reader.open(core::EngineString(text_path.c_str())));
    // The expected hash comes from reading the same text through a Site, so the text matches and
    // only the scene objects can decide the result.
    scene::Site sent;
    sent.read(reader);
    const uint64_t hash = sent.get_record_crc();
    struct Case {
        const char* what;
        const char* objects;  // the bytes of arena_1.sco; null: no such file
        bool with_second_hash;
        int32_t expected;  // -2 unreadable; 0 the downloaded slot
    };
    const Case cases[] = {
        {"damaged scene objects the server named", "not a scene object file", true, -2},
        {"no scene objects asked for", nullptr, false, 0},
    };
    for (const Case& c : cases) {
        const std::string objects_path = home.path() + "/" + folder + "arena_1.sco";
        if (c.objects != nullptr)
            (void)home.write_file(folder + "arena_1.sco", c.objects);
        else
            std::filesystem::remove(objects_path);
        // The hash is taken from the damaged file itself, so the comparison of hashes succeeds and
        // the refusal has to come from reading the contents. A hash of 0 asks for no scene
        // objects, which is why the missing file does no harm.
        const uint64_t second = c.with_second_hash ? core::file_crc32(core::EngineString(objects_path.c_str())) : 0;
        // The downloaded slot lies just past the module's own sites. Its index depends on how many
        // there are, so the 0 in the table is replaced by the count taken before the load.
        const int32_t expected = c.expected == 0 ? scene::site_count() : c.expected;
        EXPECT_EQ(campaign.load_downloaded_scene(-1, core::EngineString("arena_1"), hash, second), expected) << c.what;
    }
    core::module_selection() = saved_module;
    scene::clear_sites();
}

// A server's scene text that is not one whole record (cut short, more
// passages than a site keeps, a count that is no number or runs past the
// text) is unreadable; reading it would have ended the program.
TEST_F(GameScriptServicesTest, ADownloadedSceneTextThatIsNoWholeRecordIsUnreadable)
{
    test_support::TempHome home;
    const core::ModuleSelection saved_module = core::module_selection();
    core::module_selection().current_module_name = "Mod";
    const std::string folder = ".local/share/Torvane Kaldrin ZYN2/Mod/Downloads/";
    const std::string head = "arena_1 Arena 256 none none 0 0 100 100 -0.5 0x0\n";
    // All 17 announced values are present and the rest of the record is complete, so nothing but
    // the number of passages can cause the refusal.
    std::string seventeen_passages = head + " 17";
    for (int32_t i = 0; i < 17; ++i)
        seventeen_passages += " 1";
    seventeen_passages += "\n 0\n 0\n";
    struct Case {
        const char* what;
        std::string text;
        int32_t expected;  // -2 unreadable; 0 the downloaded slot
    };
    // After the leading words come two lists, each a count followed by its values, and then the
    // terrain. In the second case 2 is followed by 4 and 5, and 3 by 7, 8 and 9. The count of
    // 2000000000 has almost nothing behind it, so it must be refused without trusting it for a
    // read or an allocation.
    const Case cases[] = {
        {"a whole record", head + " 0\n 0\n 0\n", 0},
        {"two passages and three values", head + " 2 4 5\n 3 7 8 9\n outer\n", 0},
        {"cut short in the leading words", "arena_1 Arena 256 none\n", -2},
        {"no outer terrain", head + " 0\n 0\n", -2},
        {"more passages than a site keeps", seventeen_passages, -2},
        {"a count that is no number", head + " x\n 0\n 0\n", -2},
        {"a negative count", head + " -1\n 0\n 0\n", -2},
        {"values running past the text", head + " 0\n 2000000000 1\n", -2},
        {"an empty file", "", -2},
    };
    for (const Case& c : cases) {
        (void)home.write_file(folder + "arena_1.txt", c.text);
        const int32_t expected = c.expected == 0 ? scene::site_count() : c.expected;
        // Both hashes are 0, which asks for no match, so the result depends on the text alone.
        EXPECT_EQ(campaign.load_downloaded_scene(-1, core::EngineString("arena_1"), 0, 0), expected) << c.what;
    }
    core::module_selection() = saved_module;
    scene::clear_sites();
}

// The module's own site of the name and hashes the server sent is the
// scene, its scene objects loaded the first time it is asked for.
TEST_F(GameScriptServicesTest, TheModulesOwnSiteOfTheServersHashesIsLoadedAndIsTheScene)
{
    test_support::TempHome home;
    const core::ModuleSelection saved_module = core::module_selection();
    core::module_selection().current_module_name = "Mod";
    // The table is a count of 1 and then one record in the same form as a downloaded scene's text.
    const std::string table_path = home.write_file("sites.txt",
                                                   "1\narena_1 Arena 256 none none 0 0 100 100 -0.5 0x0\n 0\n 0\n 0\n");
    core::TextFileReader reader;
    ASSERT_TRUE(reader.open(core::EngineString(table_path.c_str())));
    scene::read_sites(reader);
    scene::Site& site = *scene::find_site(0);
    const uint64_t hash = site.get_record_crc();
    scene::SceneObjectFile file;
    scene::SceneObjectRecord crate;
    // One prop with an identity frame is enough: the test needs a readable file whose object count
    // can be checked after the load.
    crate.kind = scene::kSceneObjectProp;
    crate.name = "spr_crate";
    crate.frame.set_identity();
    file.objects.push_back(crate);
    std::vector<uint8_t> bytes;
    scene::write_scene_object_file(file, bytes);
    // The file goes to the module's own scene-object folder and not to the downloads, so finding
    // it shows that the module's site was used.
    const std::string objects_path = home.write_file(".local/share/Torvane Kaldrin ZYN2/Mod/SceneObj/arena_1.sco",
                                                     std::string(bytes.begin(), bytes.end()));
    const uint64_t second = core::file_crc32(core::EngineString(objects_path.c_str()));
    // The first argument offers site 0 as the candidate. The answer 0 is that site itself; the
    // downloaded slot would be index 1, as the table holds one site.
    EXPECT_EQ(campaign.load_downloaded_scene(0, core::EngineString("arena_1"), hash, second), 0);
    EXPECT_EQ(site.scene_objects.size(), 1u) << "the site's scene objects are loaded";
    core::module_selection() = saved_module;
    scene::clear_sites();
}

TEST_F(GameScriptServicesTest, ReleasingTheSecondPartyFreesItsMembersAsAPartyAndEachHeroAsHisOwn)
{
    // Templates are known by their index, so the first one only takes up 0 and puts pt_freed at 1,
    // the template the freed party must show.
    add_template("pt_zero", {});
    add_template("pt_freed", {});
    add_template("pt_freed_hero", {});
    campaign.main_party = make_party({PartyStack{1, kPlayerHero}});
    campaign.get_party(campaign.main_party)->position = core::Vec3(7.0f, 8.0f, 0.0f);
    campaign.second_party = make_party({PartyStack{1, kHero}, PartyStack{4, kFirstPlainRegular},
                                        PartyStack{2, kFirstPlainRegular + 1},
                                        PartyStack{3, kFirstPlainRegular + 2, kPrisonerStack}});
    // Ids are issued in order, so the count before the call is also the id of the next party: the
    // members get that one and the hero the one after it.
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
    // The second party itself remains but ends with no stacks, so its prisoners are gone from it
    // although they joined neither new party.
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
