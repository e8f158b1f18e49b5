// Server event 24's forms and event 1's extended forms, built and read back
// with the compatibility switch on and off: every family and subtype keeps
// its fields, a server before build 1079 is read without the flag, and the
// forms no server sends leave the reader unable to place the rest.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/events/extended_event_forms.h"
#include "network/join/join_messages.h"
#include "network/session_world.h"
#include "wire/bits/bit_stream.h"
#include "wire/events/network_event.h"

namespace zyn::network {
namespace {

// Packs extended events into bits, unpacks them and compares the two sets of values field by
// field. campaign_form_cases supplies the values, a builder turns them into a NetworkEvent,
// payload_stream hands its bits to the matching reader, and expect_same_form judges the result.
// Builder and reader both depend on the context made here, which starts from the client's session
// settings and then takes the switch and the peer's build; a test names a build only to imitate an
// older peer. Payloads that no builder would produce are written bit by bit and given straight to
// the reader.
EventContext extended_forms_context(bool switch_on, int32_t peer_version = kBuildNumber)
{
    EventContext context = SessionWorld::settings(core::NetworkMode::client).events;
    context.break_compatibility = switch_on;
    context.peer_version = peer_version;
    return context;
}

// Sets the family and leaves the rest at its defaults, so a caller fills in just what its form
// carries.
ExtendedEventValues other_form(CampaignFamily family)
{
    ExtendedEventValues values;
    values.family = static_cast<int32_t>(family);
    return values;
}

// The label goes into each failure message, since one loop runs all the cases. It is a bare
// pointer, so it must outlive the case; string literals do.
struct FormCase {
    const char* what;
    ExtendedEventValues values;
};

std::vector<FormCase> campaign_form_cases()
{
    std::vector<FormCase> cases;
    cases.push_back({"party_removed", party_event_values(PartySubtype::removed, 7)});
    ExtendedEventValues flags = party_event_values(PartySubtype::flags, 130000);
    // Bits 63, 32, 15, 10 and 1 are set, so losing the upper half or the top bit of the word shows
    // up in the comparison.
    flags.word = 0x8000000100008402ull;
    cases.push_back({"party_flags", flags});
    cases.push_back({"party_faction", party_event_values(PartySubtype::faction, 3, 5)});
    ExtendedEventValues name = party_event_values(PartySubtype::name, 4);
    name.text = "Caravan of Eastford";
    cases.push_back({"party_name", name});
    // The word has to compare equal after the trip, so its low 6 bits must be zero already: it
    // ends in 0x80, where the lowest set bit is bit 7. It also needs 33 bits, one more than a
    // 32-bit integer holds.
    ExtendedEventValues clock = party_event_values(PartySubtype::campaign_time, -1);
    clock.word = 0x123456780ull;  // the clock travels without its low 6 bits
    cases.push_back({"campaign_time", clock});
    ExtendedEventValues members = party_event_values(PartySubtype::add_members, 9, 33, 120000);
    members.flag = true;
    members.wounded = 77;
    cases.push_back({"party_add_members", members});
    cases.push_back({"party_insert_stack", party_event_values(PartySubtype::insert_stack, 9, 0, 12)});
    cases.push_back({"party_clear_stacks", party_event_values(PartySubtype::clear_stacks, 0)});
    // 511 is nine one bits and the 131071 of the next case is seventeen, so a field one bit too
    // narrow would bring back a smaller number.
    cases.push_back({"party_stack_wounded", party_event_values(PartySubtype::stack_wounded, 2, 511, 3)});
    cases.push_back({"party_stack_size", party_event_values(PartySubtype::stack_size, 2, 31, 131071)});
    cases.push_back({"party_sort_stacks", party_event_values(PartySubtype::sort_stacks, 2)});
    cases.push_back({"party_remove_stack", party_event_values(PartySubtype::remove_stack, 2, 4)});
    cases.push_back({"party_swap_stacks", party_event_values(PartySubtype::swap_stacks, 2, 4, 6)});
    cases.push_back({"party_attach", party_event_values(PartySubtype::attach, 2, 131070)});
    cases.push_back({"party_detach", party_event_values(PartySubtype::detach, 2)});
    cases.push_back({"map_event_removed", map_event_values(MapEventSubtype::removed, 12)});
    cases.push_back({"party_map_event", map_event_values(MapEventSubtype::party_map_event, 12, -1)});
    cases.push_back({"player_party", map_event_values(MapEventSubtype::player_party, 5, 88)});
    // The same subtype as the case before, with -1 in place of a party: it must come back as -1
    // and not as a large positive number.
    cases.push_back({"player_party_none", map_event_values(MapEventSubtype::player_party, 5, -1)});
    ExtendedEventValues ragdoll = other_form(CampaignFamily::ragdoll_impulse);
    ragdoll.subject = 1000;
    ragdoll.other = 63;
    ragdoll.vector = core::Vec3(-12.5f, 3.25f, 40.0f);
    cases.push_back({"ragdoll_impulse", ragdoll});
    cases.push_back({"fov_lock", other_form(CampaignFamily::fov_lock)});
    ExtendedEventValues url = other_form(CampaignFamily::fast_download_url);
    url.text = "http://127.0.0.1:8080/maps";
    cases.push_back({"fast_download_url", url});
    ExtendedEventValues options = other_form(CampaignFamily::mission_options_2);
    // The pattern differs from its own reverse, so options read back in the opposite order do not
    // pass.
    options.options = {true, false, true, true, false};
    cases.push_back({"mission_options_2", options});
    return cases;
}

// Compares every member, including those the form does not carry. The reader fills a fresh
// ExtendedEventValues, so a member it sets without cause differs from the default in the sent
// values. The vector gets a tolerance because it travels in steps; the other members must match
// exactly.
void expect_same_form(const ExtendedEventValues& sent, const ExtendedEventValues& read, const char* what)
{
    EXPECT_EQ(read.extended, sent.extended) << what;
    EXPECT_EQ(read.family, sent.family) << what;
    EXPECT_EQ(read.subtype, sent.subtype) << what;
    EXPECT_EQ(read.subject, sent.subject) << what;
    EXPECT_EQ(read.other, sent.other) << what;
    EXPECT_EQ(read.count, sent.count) << what;
    EXPECT_EQ(read.wounded, sent.wounded) << what;
    EXPECT_EQ(read.flag, sent.flag) << what;
    EXPECT_EQ(read.word, sent.word) << what;
    EXPECT_EQ(std::string(read.text.c_str()), std::string(sent.text.c_str())) << what;
    EXPECT_NEAR(read.vector.x, sent.vector.x, 0.05f) << what;
    EXPECT_NEAR(read.vector.y, sent.vector.y, 0.05f) << what;
    EXPECT_NEAR(read.vector.z, sent.vector.z, 0.05f) << what;
    EXPECT_EQ(read.options, sent.options) << what;
}

TEST(ExtendedEventFormsTest, EveryFamilyOfEvent24RoundTripsWithTheSwitchOnAndOff)
{
    for (bool switch_on : {false, true}) {
        const EventContext context = extended_forms_context(switch_on);
        for (const FormCase& c : campaign_form_cases()) {
            SCOPED_TRACE(switch_on ? "switch on" : "switch off");
            wire::NetworkEvent event;
            ASSERT_TRUE(build_campaign_family_event(c.values, context, event)) << c.what;
            EXPECT_EQ(event.type, static_cast<uint16_t>(ServerEvent::campaign_family)) << c.what;
            wire::BitStream payload = event.payload_stream();
            ExtendedEventValues read;
            ASSERT_EQ(read_campaign_family_values(payload, context, read), ExtendedRead::read) << c.what;
            expect_same_form(c.values, read, c.what);
            // Equal fields alone would not reveal bits that were written and never read, so the
            // cursor must also have reached the end.
            EXPECT_EQ(payload.remaining_bits(), 0) << c.what << ": the reader ends where the payload does";
        }
    }
}

// Event 1 carries its extended forms only between peers with the switch:
// without it nothing is built, and the plain form that is read instead
// has no extended flag to find.
TEST(ExtendedEventFormsTest, TheExtendedFormsOfEvent1ExistOnlyWithTheSwitch)
{
    // One form with a second value and one with a subject alone; both go through the same checks
    // below.
    ExtendedEventValues skin;
    skin.family = static_cast<int32_t>(PlayerFamily::player_skin);
    skin.subject = 6;
    skin.other = 1;
    ExtendedEventValues detach;
    detach.family = static_cast<int32_t>(PlayerFamily::player_agent_detach);
    detach.subject = 15;
    for (const ExtendedEventValues& sent : {skin, detach}) {
        wire::NetworkEvent event;
        // The refusal is checked first, on the same values that are built with the switch on just
        // after, so the switch is the one thing that differs.
        EXPECT_FALSE(build_player_family_event(sent, extended_forms_context(false), event));
        const EventContext context = extended_forms_context(true);
        ASSERT_TRUE(build_player_family_event(sent, context, event));
        EXPECT_EQ(event.type, static_cast<uint16_t>(ServerEvent::mission_options));
        wire::BitStream payload = event.payload_stream();
        MissionOptions options;
        // Both readers share this stream, so the order matters: the plain reader meets the flag
        // and gives up, and the family reader goes on from wherever that leaves the cursor.
        ASSERT_FALSE(read_mission_options(payload, context, options)) << "the extended flag comes first";
        ExtendedEventValues read;
        ASSERT_EQ(read_player_family_values(payload, context, read), ExtendedRead::read);
        expect_same_form(sent, read, "event 1");
    }
}

// A server older than build 1079 sends the mount controls without the
// flag: a first bit of 1 is then the controls' own.
TEST(ExtendedEventFormsTest, AServerBefore1079IsReadInTheBaseFormWhateverTheFirstBit)
{
    ExtendedEventValues mount;
    // Asks the builder for the base form, the mount controls, which name no family.
    mount.extended = false;
    mount.vector = core::Vec3(20.65f, -2.5f, 0.0f);  // x is 513 steps: its first and last bits are 1
    wire::NetworkEvent event;
    ASSERT_TRUE(build_campaign_family_event(mount, extended_forms_context(true), event));
    // A stream of its own for the look at the first bit, because reading moves the cursor and the
    // real read below must start at bit 0.
    wire::BitStream probe = event.payload_stream();
    // The test proves something only if this holds: with a first bit of 0, a reader that wrongly
    // looked for the flag would still choose the base form.
    ASSERT_EQ(probe.read_bits(1), 1u) << "the first bit is 1";
    wire::BitStream payload = event.payload_stream();
    ExtendedEventValues read;
    // 1078 is the last build on the older side of the limit. The switch stays on, so it is the
    // peer's version that decides here.
    ASSERT_EQ(read_campaign_family_values(payload, extended_forms_context(true, 1078), read), ExtendedRead::read);
    EXPECT_FALSE(read.extended);
    EXPECT_NEAR(read.vector.x, 20.65f, 0.05f);
    EXPECT_NEAR(read.vector.y, -2.5f, 0.05f);
}

// The families and subtypes no server sends are not built, and a reader
// that meets one cannot tell where its payload ends.
TEST(ExtendedEventFormsTest, FormsThatAreNotSentAreNeitherBuiltNorPlaced)
{
    for (int32_t family : {2, 3, 4, 9, 15}) {
        wire::NetworkEvent event;
        EXPECT_FALSE(build_campaign_family_event(other_form(static_cast<CampaignFamily>(family)),
                                                 extended_forms_context(true), event))
            << family;
        // The builder has just refused this family, so its opening bits are written by hand: the
        // extended flag, then the family number.
        wire::BitStream forged;
        forged.write_bits(1, 1);
        forged.write_bits(static_cast<uint32_t>(family), kExtendedFamilyBits);
        // Writing and reading use one cursor, so it goes back to the start before the reader gets
        // the stream.
        forged.set_cursor(0);
        ExtendedEventValues read;
        EXPECT_EQ(read_campaign_family_values(forged, extended_forms_context(true), read), ExtendedRead::unknown)
            << family;
    }
    // Here the family is one the reader knows and the subtype, 4, is not; the answer must be the
    // same as for an unknown family.
    wire::BitStream map_subtype;
    map_subtype.write_bits(1, 1);
    map_subtype.write_bits(static_cast<uint32_t>(CampaignFamily::map_event), kExtendedFamilyBits);
    map_subtype.write_bits(4, kExtendedSubtypeBits);
    map_subtype.set_cursor(0);
    ExtendedEventValues read;
    EXPECT_EQ(read_campaign_family_values(map_subtype, extended_forms_context(true), read), ExtendedRead::unknown);
    // A payload cut short is not read as a form at all.
    wire::BitStream cut;
    cut.write_bits(1, 1);
    cut.write_bits(static_cast<uint32_t>(CampaignFamily::party), kExtendedFamilyBits);
    cut.write_bits(static_cast<uint32_t>(PartySubtype::flags), kExtendedSubtypeBits);
    // The form is a known one, but the bits end after this 17-bit value, before the word that the
    // flags form carries. That makes the result unreadable and not unknown: the reader could place
    // the form and ran out of data.
    cut.write_bits(3, 17);
    cut.set_cursor(0);
    EXPECT_EQ(read_campaign_family_values(cut, extended_forms_context(true), read), ExtendedRead::unreadable);
}

}  // namespace
}  // namespace zyn::network
