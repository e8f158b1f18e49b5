// The mission events' forms as one table: every form's fields are the
// catalogue's fields of its type, every form travels and comes back through
// the wire with each member it carries, and each integer field carries the
// nearest value it can when the event's value does not fit.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mission/network/mission_event_apply.h"
#include "network/events/event_catalogue.h"
#include "network/events/event_values.h"
#include "network/events/mission_event_forms.h"
#include "network/events/mission_event_table.h"
#include "network/session_world.h"
#include "wire/bits/bit_stream.h"

namespace zyn::network {
namespace {

using mission::MissionEvent;
using M = EventMember;

// Runs every entry of mission_event_forms() through checks of its layout, its round trip and its
// limits, so a form added to the table is covered without a new test. sample_of fills an event
// with the members a form binds, through_the_wire builds, reads and converts it back, and the
// tests compare the outcome member by member. A new EventMember needs a case in sample_of and in
// the round trip's switch, and in plain_integer if it is a simple integer. The context made here
// serves building and reading alike, so both sides agree on the settings that shape a payload.
EventContext module_context()
{
    EventContext context = SessionWorld::settings(core::NetworkMode::client).events;
    context.objects_make_sound = true;
    return context;
}

// Several forms can share one event type, so the variant is added to tell them apart in a failure
// message.
std::string name_of(const MissionEventForm& form)
{
    return std::string(server_event_layout(static_cast<int32_t>(form.type)).name) + " form " +
           std::to_string(form.variant);
}

// Compares everything that decides how a field is laid out and scaled. The step is compared
// exactly: two steps that differ slightly would decode the same bits to different numbers.
bool same_field(const EventField& a, const EventField& b)
{
    return a.kind == b.kind && a.bits == b.bits && a.width == b.width && a.parameter == b.parameter && a.min == b.min &&
           a.step == b.step;
}

// The event as it travels: built, read back from its bits, made an event again.
bool through_the_wire(const MissionEvent& sent, MissionEvent& received, int32_t& type)
{
    wire::NetworkEvent event;
    // The builder picks the form from the event's own values; the caller does not name it. A
    // sample therefore has to hold whatever leads to the form under test.
    if (!build_mission_event(sent, module_context(), event))
        return false;
    // Handed back so that the caller can check which event type the builder chose.
    type = event.type;
    wire::BitStream stream;
    // Copies exactly the event's bit count, so a reader that wants more than was written runs off
    // the end, which the check on read_failed below reports.
    stream.write_bits_from_bytes(event.payload, event.bit_count);
    stream.set_cursor(0);
    EventValues values;
    if (!read_event_values(EventDirection::server_to_client, event.type, stream, module_context(), values))
        return false;
    EXPECT_FALSE(stream.read_failed());
    return mission_event_from_values(values, received);
}

// The rotation is the identity, so the origin is the part of the frame that tells one sample from
// another.
core::Position table_frame_at(float x, float y, float z)
{
    core::Position frame;
    frame.set_identity();
    frame.origin = core::Vec4{x, y, z, 0.0f};
    return frame;
}

// An event of the form's kind with a distinct value, inside its field, in every member the form carries.
MissionEvent sample_of(const MissionEventForm& form)
{
    MissionEvent e;
    e.kind = form.kind;
    // For these choices the form depends on the sound type, so the variant must be in the event or
    // the builder would take another form.
    if (form.choice == FormChoice::sound_type || form.choice == FormChoice::other_sound)
        e.sound_type = form.variant;
    if (form.choice == FormChoice::axis)
        e.value = form.variant;
    // Only bound members are filled; the others keep their defaults. Agents, missiles, objects and
    // the like get different numbers, so two members swapped on the way do not pass as equal.
    for (const EventBinding& binding : form.fields) {
        switch (binding.member) {
        case M::agent:
            e.agent = 7;
            break;
        case M::other_agent:
            e.other_agent = 9;
            break;
        case M::missile:
            e.missile = 12;
            break;
        case M::object:
            e.object = 33;
            break;
        case M::player:
            e.player = 2;
            break;
        case M::sound:
            e.sound = 3;
            break;
        case M::bone:
            e.bone = 5;
            break;
        case M::division:
            e.division = 4;
            break;
        case M::damage_type:
            e.damage_type = 2;
            break;
        case M::value:
            // The value has to fit whatever field this form gives it. A flag takes 1 and a biased
            // field its lowest number, so a parameter of 16 gives -16. Otherwise 17 is cut to the
            // width: 4 bits give 17 % 16 = 1, and 5 bits or more keep 17.
            e.value = binding.field.kind == FieldKind::flag     ? 1
                      : binding.field.kind == FieldKind::biased ? -binding.field.parameter  // the lowest it carries
                                                                : 17 % (1 << binding.field.bits);
            break;
        case M::counter:
            e.counter = 77;
            break;
        case M::flags:
            e.flags = 0x21;
            break;
        // These members must come back equal to what was sent although they stand for a single
        // flag, so the sample sets bit 0 and nothing else, unlike the 0x21 used for the full
        // flags.
        case M::any_flag:
        case M::first_flag:
            e.flags = 1;
            break;
        // One binding that covers two members, both of which are compared after the trip.
        case M::sound_flags:
            e.own = true;
            e.volume_class = 5;
            break;
        case M::death_form:
            e.flags = mission::kDeathFormWithAction;
            break;
        case M::seconds:
            e.seconds = 1.25f;
            break;
        case M::strength:
            e.strength = 42.0f;
            break;
        case M::pitch:
            e.pitch = 1.1f;
            break;
        case M::position:
            e.position = core::Vec3(4.0f, 10.0f, 1.5f);
            break;
        case M::offset:
            e.offset = core::Vec3(0.5f, -0.25f, 1.2f);
            break;
        case M::other_offset:
            e.other_offset = core::Vec3(-0.5f, 0.25f, 1.0f);
            break;
        case M::direction:
            e.direction = core::Vec3(0.0f, 1.0f, 0.0f);
            break;
        case M::cell_x:
            e.cells[0] = 2;
            break;
        case M::cell_y:
            // Negative on purpose: a cell must keep its sign on the way.
            e.cells[1] = -3;
            break;
        case M::cell_z:
            e.cells[2] = 100;
            break;
        case M::turn:
            e.value = 9000;
            break;  // 90 degrees
        case M::frame:
            e.frame = table_frame_at(3.0f, 4.0f, 5.0f);
            break;
        case M::target:
            e.target = table_frame_at(6.0f, -7.0f, 8.0f);
            break;
        case M::listed_values:
            // The -1 sits in the middle, so a list that ended at a negative entry would come back
            // short.
            e.values = {3, -1, 2};
            break;
        case M::no_bone:
            e.bone = 0;
            break;  // the only bone this form names
        // These bindings have no member of their own to fill, and the comparison after the round
        // trip passes over them as well.
        case M::cells_follow:
        case M::value_count:
        case M::form_set:
        case M::form_clear:
            break;
        }
    }
    return e;
}

// Allows each component to be off by one step of its field, since a number that travels in steps
// comes back as the nearby one the field can express.
void expect_near(const core::Vec3& got, const core::Vec3& sent, float step, const std::string& what)
{
    EXPECT_NEAR(got.x, sent.x, step) << what;
    EXPECT_NEAR(got.y, sent.y, step) << what;
    EXPECT_NEAR(got.z, sent.z, step) << what;
}

TEST(MissionEventTableTest, EveryFormsFieldsAreTheCataloguesFieldsOfItsType)
{
    for (const MissionEventForm& form : mission_event_forms()) {
        const EventLayout& layout = server_event_layout(static_cast<int32_t>(form.type));
        if (layout.owner != EventOwner::game)
            continue;  // the custom types read their forms with code of their own
        std::vector<EventField> catalogue;
        // Repeat entries are left out because a form has no binding for them; what remains must
        // match the form one to one and in order.
        for (const EventField& field : layout.fields)
            if (field.kind != FieldKind::repeat)
                catalogue.push_back(field);
        // Has to stop the test on a mismatch, because the loop below uses one index for both
        // lists.
        ASSERT_EQ(catalogue.size(), form.fields.size()) << name_of(form);
        for (size_t i = 0; i < catalogue.size(); ++i)
            EXPECT_TRUE(same_field(catalogue[i], form.fields[i].field)) << name_of(form) << ", field " << i;
    }
}

// Checks both directions at once: for each type number, is_mission_event_type must say exactly
// what a search of the table finds.
TEST(MissionEventTableTest, EveryMissionEventTypeIsAFormOfTheTableAndEveryFormsTypeIsOne)
{
    int32_t forms_of_types = 0;
    for (int32_t type = 0; type < static_cast<int32_t>(ServerEvent::count); ++type) {
        bool in_table = false;
        for (const MissionEventForm& form : mission_event_forms())
            in_table = in_table || static_cast<int32_t>(form.type) == type;
        EXPECT_EQ(is_mission_event_type(type), in_table) << server_event_layout(type).name;
        // Counts types and not forms: a type with three forms adds one.
        forms_of_types += in_table ? 1 : 0;
    }
    // The count itself is the first number past the last type, so it must be refused.
    EXPECT_FALSE(is_mission_event_type(static_cast<int32_t>(ServerEvent::count)));
    // With an empty table and a function that answers false to everything, the loop above would
    // pass; this keeps that from counting as success.
    EXPECT_GT(forms_of_types, 0);
}

TEST(MissionEventTableTest, EveryFormTravelsAndComesBackWithEachMemberItCarries)
{
    for (const MissionEventForm& form : mission_event_forms()) {
        const std::string what = name_of(form);
        const MissionEvent sent = sample_of(form);
        MissionEvent got;
        int32_t type = -1;
        ASSERT_TRUE(through_the_wire(sent, got, type)) << what;
        // Shows that the sample led the builder to this form's type. If it fails, look first at
        // what sample_of sets for the form's choice.
        EXPECT_EQ(type, static_cast<int32_t>(form.type)) << what;
        EXPECT_EQ(got.kind, sent.kind) << what;
        EXPECT_EQ(got.sound_type, sent.sound_type) << what;
        for (const EventBinding& binding : form.fields) {
            // The field's own step is the tolerance for the members that travel in steps. Integers
            // and flags below are compared exactly.
            const float step = binding.field.step;
            switch (binding.member) {
            case M::agent:
                EXPECT_EQ(got.agent, sent.agent) << what;
                break;
            case M::other_agent:
                EXPECT_EQ(got.other_agent, sent.other_agent) << what;
                break;
            case M::missile:
                EXPECT_EQ(got.missile, sent.missile) << what;
                break;
            case M::object:
                EXPECT_EQ(got.object, sent.object) << what;
                break;
            case M::player:
                EXPECT_EQ(got.player, sent.player) << what;
                break;
            case M::sound:
                EXPECT_EQ(got.sound, sent.sound) << what;
                break;
            case M::bone:
            case M::no_bone:
                EXPECT_EQ(got.bone, sent.bone) << what;
                break;
            case M::division:
                EXPECT_EQ(got.division, sent.division) << what;
                break;
            case M::damage_type:
                EXPECT_EQ(got.damage_type, sent.damage_type) << what;
                break;
            // A turn is kept in the event's value, so both bindings check the same member, and
            // without a tolerance.
            case M::value:
            case M::turn:
                EXPECT_EQ(got.value, sent.value) << what;
                break;
            case M::counter:
                EXPECT_EQ(got.counter, sent.counter) << what;
                break;
            case M::flags:
            case M::any_flag:
            case M::first_flag:
            case M::death_form:
                EXPECT_EQ(got.flags, sent.flags) << what;
                break;
            case M::sound_flags:
                EXPECT_EQ(got.own, sent.own) << what;
                EXPECT_EQ(got.volume_class, sent.volume_class) << what;
                break;
            case M::seconds:
                EXPECT_NEAR(got.seconds, sent.seconds, step) << what;
                break;
            case M::strength:
                EXPECT_NEAR(got.strength, sent.strength, step) << what;
                break;
            case M::pitch:
                EXPECT_NEAR(got.pitch, sent.pitch, step) << what;
                break;
            case M::position:
                // The builder sends a death with its action or plain, and neither form carries the point.
                if (form.kind != mission::MissionEventKind::agent_death)
                    expect_near(got.position, sent.position, step, what);
                break;
            case M::offset:
                expect_near(got.offset, sent.offset, step, what);
                break;
            case M::other_offset:
                expect_near(got.other_offset, sent.other_offset, step, what);
                break;
            case M::direction:
                expect_near(got.direction, sent.direction, step, what);
                break;
            // Each cell binding compares all three cells. That also holds for a form that binds
            // fewer, as long as the unbound ones keep their default on both sides.
            case M::cell_x:
            case M::cell_y:
            case M::cell_z:
                EXPECT_EQ(got.cells, sent.cells) << what;
                break;
            case M::frame:
                // Compares the origin and not the rotation, which is the identity in each frame
                // sample_of makes.
                expect_near(got.frame.origin.to_vec3(), sent.frame.origin.to_vec3(), step, what);
                break;
            case M::target:
                expect_near(got.target.origin.to_vec3(), sent.target.origin.to_vec3(), step, what);
                break;
            case M::listed_values:
                EXPECT_EQ(got.values, sent.values) << what;
                break;
            case M::cells_follow:
            case M::value_count:
            case M::form_set:
            case M::form_clear:
                break;
            }
        }
        // The axis is what chooses among these forms, so the value that comes back must name the
        // variant that was sent.
        if (form.choice == FormChoice::axis) {
            EXPECT_EQ(got.value, form.variant) << what;
        }
    }
}

// The member an integer field of a form takes straight from the event; nullptr for the others.
int32_t* plain_integer(MissionEvent& e, EventMember member)
{
    // The pointer leads into the event passed in, so the same call serves to overwrite a member
    // before sending and to read it afterwards. It is valid as long as that event lives.
    switch (member) {
    case M::agent:
        return &e.agent;
    case M::other_agent:
        return &e.other_agent;
    case M::missile:
        return &e.missile;
    case M::object:
        return &e.object;
    case M::player:
        return &e.player;
    case M::sound:
        return &e.sound;
    case M::bone:
        return &e.bone;
    case M::division:
        return &e.division;
    case M::damage_type:
        return &e.damage_type;
    case M::counter:
        return &e.counter;
    case M::cell_x:
        return &e.cells[0];
    case M::cell_y:
        return &e.cells[1];
    case M::cell_z:
        return &e.cells[2];
    case M::value:
        return &e.value;
    // Covers members whose value is not one plain number to push past a limit, such as flags,
    // positions, turns and lists; the caller skips them.
    default:
        return nullptr;
    }
}

TEST(MissionEventTableTest, AnIntegerThatDoesNotFitItsFieldTravelsAsTheNearestItCarries)
{
    const EventContext context = module_context();
    for (const MissionEventForm& form : mission_event_forms()) {
        for (const EventBinding& binding : form.fields) {
            const EventField& field = binding.field;
            // A flag has no range to exceed, and the value of an axis form selects the form
            // itself, so changing it would test a different form.
            if (field.kind == FieldKind::flag || (binding.member == M::value && form.choice == FormChoice::axis))
                continue;
            // The width is asked for with the context that builder and reader use, because the
            // limits below must be those of the field as it really travels.
            const int32_t bits = field_width(field, context);
            const int64_t largest = (int64_t{1} << bits) - 1;
            int64_t low = 0;
            int64_t high = largest;
            if (field.kind == FieldKind::id_plus_one) {
                // The wire holds the id plus one, so zero stands for -1. With 10 bits the largest
                // raw number is 1023 and the ids run from -1 to 1022.
                low = -1;
                high = largest - 1;
            } else if (field.kind == FieldKind::biased) {
                // The parameter is added before sending, which shifts the range down: 5 bits with
                // a parameter of 16 carry -16 to 15.
                low = -field.parameter;
                high = largest - field.parameter;
            } else if (field.kind != FieldKind::unsigned_bits || bits >= 32) {
                // Skips the kinds with no integer range of this sort, and unsigned fields of 32
                // bits or more, whose upper limit an int32_t cannot exceed.
                continue;
            }
            struct Case {
                int32_t sent;
                int64_t expected;
            };
            // Goes 100 past each end and expects the end itself. For an unsigned field of 5 bits,
            // 131 must arrive as 31 and -100 as 0.
            const Case cases[] = {{static_cast<int32_t>(high + 100), high}, {static_cast<int32_t>(low - 100), low}};
            for (const Case& c : cases) {
                // A fresh sample for each case keeps every other member inside its field, so a
                // failure points to the one member changed here.
                MissionEvent sent = sample_of(form);
                int32_t* member = plain_integer(sent, binding.member);
                if (member == nullptr)
                    continue;
                *member = c.sent;
                MissionEvent got;
                int32_t type = -1;
                ASSERT_TRUE(through_the_wire(sent, got, type)) << name_of(form);
                EXPECT_EQ(*plain_integer(got, binding.member), c.expected)
                    << name_of(form) << ", member " << static_cast<int32_t>(binding.member) << " sent " << c.sent;
            }
        }
    }
}

}  // namespace
}  // namespace zyn::network
