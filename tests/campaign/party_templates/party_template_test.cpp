// Party templates as party_templates.txt gives them and as the savegame
// keeps them: an empty stack is its troop -1 alone, the run-time counters
// start at 0, and the savegame carries the counters and the slot values.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "campaign/campaign_loading.h"
#include "campaign/campaign_record_fixture.h"
#include "campaign/game.h"
#include "campaign/party_templates/party_template.h"
#include "core/files/current_module.h"
#include "core/files/text_file_reader.h"
#include "core/log/log.h"
#include "support/settings_guard.h"

namespace zyn::campaign {
namespace {

// The first template has its stacks 1 and 3 empty between full ones; were
// an empty stack's three numbers read, every later field would shift.
const char* const kTemplatesText = "partytemplatesfile version 1\n"
                                   "2\n"
                                   "pt_bandits Forest_Bandits 4294967297 0 2 17 "
                                   "3 2 8 0 -1 4 1 3 1 -1 -1 -1\n"
                                   "pt_caravan Merchant_Caravan 0 5 1 0 "
                                   "6 1 1 0 7 4 10 0 -1 -1 -1 -1\n";

// Reads kTemplatesText into the shared party_templates() list before each test, so each starts
// with the bandits at index 0 and the caravan at index 1. The tests then check the fields as read,
// or change the counters and slot values and follow them through the savegame.
class PartyTemplateTest : public CampaignRecordTest {
protected:
    void SetUp() override
    {
        CampaignRecordTest::SetUp();
        core::TextFileReader reader;
        open_record_file(reader, kTemplatesText);
        m_count = read_party_templates(reader);
    }
    int32_t m_count = 0;
};

TEST_F(PartyTemplateTest, AStackWithTroopMinusOneReadsNoFurtherNumbers)
{
    ASSERT_EQ(m_count, 2);
    ASSERT_EQ(party_templates().size(), 2u);
    const PartyTemplate& bandits = party_templates()[0];
    EXPECT_EQ(bandits.string_id, "pt_bandits");
    // Names are written with underscores in the text, since spaces separate its fields, and are
    // turned back into spaces when read.
    EXPECT_EQ(bandits.name, "Forest Bandits");
    // The text gives 4294967297, which is 2^32 + 1, so the value survives only if the flags are
    // read as 64 bits.
    EXPECT_EQ(bandits.flags, 0x100000001ull);
    EXPECT_EQ(bandits.menu, 0);
    EXPECT_EQ(bandits.faction, 2);
    EXPECT_EQ(bandits.personality, 17);
    struct Case {
        int32_t troop, minimum, maximum;
        uint32_t flags;
    };
    // The bandits' stacks read as "3 2 8 0", "-1", "4 1 3 1" and three more "-1". An empty stack
    // takes one number from the text and shows 0 in its other fields.
    const Case bandit_stacks[kTemplateStackCount] = {
        {3, 2, 8, 0}, {-1, 0, 0, 0}, {4, 1, 3, 1}, {-1, 0, 0, 0}, {-1, 0, 0, 0}, {-1, 0, 0, 0},
    };
    for (int32_t i = 0; i < kTemplateStackCount; ++i) {
        const TemplateStack& stack = bandits.stacks[static_cast<size_t>(i)];
        const Case& c = bandit_stacks[i];
        EXPECT_EQ(stack.troop, c.troop) << "stack " << i;
        EXPECT_EQ(stack.minimum, c.minimum) << "stack " << i;
        EXPECT_EQ(stack.maximum, c.maximum) << "stack " << i;
        EXPECT_EQ(stack.flags, c.flags) << "stack " << i;
    }
    const PartyTemplate& caravan = party_templates()[1];
    EXPECT_EQ(caravan.string_id, "pt_caravan") << "the second record starts where the first ended";
    EXPECT_EQ(caravan.menu, 5);
    EXPECT_EQ(caravan.stacks[1].troop, 7);
    EXPECT_EQ(caravan.stacks[1].maximum, 10);
    EXPECT_EQ(caravan.stacks[2].troop, -1);
    // The lookup gives the record in the list itself, and null for an index past the end or below
    // zero.
    EXPECT_EQ(find_party_template(1), &party_templates()[1]);
    EXPECT_EQ(find_party_template(2), nullptr);
    EXPECT_EQ(find_party_template(-1), nullptr);
}

TEST_F(PartyTemplateTest, TheSavegameCarriesTheCountersAndSlotValuesAndANewGameClearsThem)
{
    // This reference is used until the end of the test, across both the load and the new game, so
    // both have to change the records in place. Replacing the list's contents would leave it
    // dangling.
    PartyTemplate& caravan = party_templates()[1];
    caravan.spawned_count = 5;
    caravan.removed_count = 2;
    caravan.third_count = 1;
    caravan.slots.set(0, -9);
    core::BinaryFileWriter writer;
    write_party_templates_state(writer);
    core::BinaryFileWriter expected;
    expected.write_int(2);
    // Each template is stored as its three counters, then the number of slot values, then the
    // values themselves. The bandits have none, so four zeros are their whole record.
    for (int32_t value : {0, 0, 0, 0})
        expected.write_int(value);  // the bandits: counters and no slot values
    // The counters 5, 2 and 1 are followed by a slot value count of 1, which announces the single
    // 64-bit value -9.
    for (int32_t value : {5, 2, 1, 1})
        expected.write_int(value);
    expected.write_int64(-9);
    const std::string bytes = bytes_of(writer);
    EXPECT_EQ(bytes, bytes_of(expected));

    // Without this clearing, the checks after the load would pass on the values set above even if
    // nothing were read.
    caravan.clear_counters();
    caravan.slots.clear();
    core::BinaryFileReader reader;
    open_bytes(reader, bytes);
    ASSERT_TRUE(read_party_templates_state(reader));
    EXPECT_EQ(caravan.spawned_count, 5);
    EXPECT_EQ(caravan.removed_count, 2);
    EXPECT_EQ(caravan.third_count, 1);
    EXPECT_EQ(caravan.slots.get(0), -9);

    // A new game of module loading's Game, over a module without parties.
    test_support::SettingsGuard<core::ModuleSelection> module{core::module_selection()};
    core::module_selection().module_path = core::EngineString((m_home.path() + "/").c_str());
    // The new game reads its parties from the current module, so the temporary folder needs this
    // file, here with no parties in it.
    m_home.write_file("parties.txt", "partiesfile version 1\n0 0\n");
    campaign_loading().create_game(0, 0);
    campaign_loading().start_new_game();
    // Drops the game made above, so that it does not stay current after this test.
    set_game(nullptr);
    // The load had just brought back 5, 2, 1 and the slot value, so the zeros and the empty slot
    // list here can only come from starting the new game.
    EXPECT_EQ(caravan.spawned_count, 0);
    EXPECT_EQ(caravan.removed_count, 0);
    EXPECT_EQ(caravan.third_count, 0);
    EXPECT_EQ(caravan.slots.size(), 0);
}

TEST_F(PartyTemplateTest, ASavegameWithMoreTemplatesThanTheModuleIsRefused)
{
    core::BinaryFileWriter writer;
    // The stored count of 3 stands against the two templates SetUp read, so there is no record for
    // the third to go into.
    writer.write_int(3);
    core::BinaryFileReader reader;
    open_bytes(reader, bytes_of(writer));
    EXPECT_FALSE(read_party_templates_state(reader));
}

}  // namespace
}  // namespace zyn::campaign
