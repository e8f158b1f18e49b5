/*
 * Turns replicated values into wire bits by per-field format tables, and keeps the server's rows
 * with what a packet build needs to find and copy changed entries. A change comes in through a
 * setter or refresh, is dropped if it equals the stored value (unless forced), and otherwise
 * updates the value, its integer copy, its encoded bits and its version together, then raises the
 * field's change count. Versions and encodings lie both entry by entry and field by field, so
 * every writer must update both layouts. The view's marks use the same field-by-field layout, and
 * its clean counts are compared with the row's change counts.
 */
#include "network/replication/replication.h"

#include <algorithm>
#include <bit>
#include <initializer_list>
#include <type_traits>

#include "wire/bits/bit_stream.h"

namespace zyn::network {
namespace {

using F = FieldEncoding;

// bits counts one component, so the 11 of the position takes 33 on the wire, while the estimate is
// for the whole entry: 39, with its index delta.
constexpr ReplicatedFieldFormat vec3_field(int16_t bits, float min, float step, int32_t weight, int16_t estimate,
                                           bool own, float reapply)
{
    return {F::vector3, bits, min, step, 0, weight, estimate, own, reapply};
}
constexpr ReplicatedFieldFormat q_field(int16_t bits, float min, float step, int32_t weight, int16_t estimate, bool own,
                                        float reapply = 0.0f)
{
    return {F::quantized, bits, min, step, 0, weight, estimate, own, reapply};
}
// min and step stay zero because the integer encodings never read them; a plain signed or unsigned
// field passes a bias of 0, which is not read either.
constexpr ReplicatedFieldFormat int_field(F encoding, int16_t bits, int32_t bias, int32_t weight, int16_t estimate,
                                          bool own, float reapply = 0.0f)
{
    return {encoding, bits, 0.0f, 0.0f, bias, weight, estimate, own, reapply};
}

// These name the own_agent_skips argument, so true means the value is withheld from the agent's
// own client.
constexpr bool kSkipsOwn = true;
constexpr bool kSentToOwn = false;
constexpr float kPositionReapply = 3.0f;
constexpr float kStateReapply = 2.0f;
constexpr float kFlagReapply = 1.0f;

}  // namespace

// A format's place in the table is its field number, which default_value, the entry index and the
// wire all rely on, so reordering lines changes the protocol. A biased field carries -bias to
// 2^bits - 1 - bias: action, with 10 bits and bias 200, holds -200 to 823, and its default -2
// travels as 198. An item kind's -1 travels as 0.
constexpr std::array<ReplicatedFieldFormat, kAgentRowFields> kAgentFieldFormats = {{
    vec3_field(11, -0.2f, 0.01f, 95, 39, kSkipsOwn, kPositionReapply),      // 0 position in the grid cell
    q_field(10, -4.0f, 0.01f, 90, 15, kSkipsOwn),                           // 1 horse heading
    q_field(10, -5.0f, 0.05f, 80, 15, kSkipsOwn, kStateReapply),            // 2 a float state
    int_field(F::signed_bits, 8, 0, 100, 13, kSkipsOwn),                    // 3 flags
    int_field(F::biased, 10, 200, 50, 15, kSentToOwn),                      // 4 action, channel 0
    int_field(F::biased, 10, 200, 10, 15, kSentToOwn),                      // 5 action, channel 1
    q_field(10, -4.0f, 0.01f, 90, 15, kSkipsOwn),                           // 6 look yaw
    q_field(9, -1.01f, 0.005f, 10, 14, kSkipsOwn),                          // 7 look pitch
    int_field(F::signed_bits, 3, 0, 150, 8, kSentToOwn, kPositionReapply),  // 8 wielded slot, hand 0
    int_field(F::signed_bits, 3, 0, 150, 8, kSentToOwn, kPositionReapply),  // 9 wielded slot, hand 1
    int_field(F::biased, 2, 1, 100, 7, kSkipsOwn),                          // 10 small state
    int_field(F::biased, 2, 1, 100, 7, kSkipsOwn),                          // 11 small state
    int_field(F::biased, 3, 2, 100, 8, kSkipsOwn),                          // 12 small state
    int_field(F::biased, 11, 1, 10, 16, kSentToOwn),                        // 13 whole-number state
    int_field(F::unsigned_bits, 32, 0, 30, 37, kSentToOwn, kStateReapply),  // 14 item slot 0 data
    int_field(F::unsigned_bits, 32, 0, 30, 37, kSentToOwn, kStateReapply),  // 15
    int_field(F::unsigned_bits, 32, 0, 30, 37, kSentToOwn, kStateReapply),  // 16
    int_field(F::unsigned_bits, 32, 0, 30, 37, kSentToOwn, kStateReapply),  // 17
    int_field(F::biased, 14, 1, 200, 19, kSentToOwn, kStateReapply),        // 18 item slot 0 kind
    int_field(F::biased, 14, 1, 200, 19, kSentToOwn, kStateReapply),        // 19
    int_field(F::biased, 14, 1, 200, 19, kSentToOwn, kStateReapply),        // 20
    int_field(F::biased, 14, 1, 200, 19, kSentToOwn, kStateReapply),        // 21
    int_field(F::unsigned_bits, 1, 0, 100, 6, kSentToOwn),                  // 22 item slot 0 mode
    int_field(F::unsigned_bits, 1, 0, 100, 6, kSentToOwn),                  // 23
    int_field(F::unsigned_bits, 1, 0, 100, 6, kSentToOwn),                  // 24
    int_field(F::unsigned_bits, 1, 0, 100, 6, kSentToOwn),                  // 25
    int_field(F::unsigned_bits, 1, 0, 100, 6, kSentToOwn, kFlagReapply),    // 26 a flag
    int_field(F::biased, 8, 1, 100, 13, kSentToOwn),                        // 27 team
    int_field(F::unsigned_bits, 1, 0, 500, 6, kSentToOwn),                  // 28 a flag
}};

// The score's 13 bits hold -4096 to 4095 and the ping's 10 bits hold 0 to 1023; a value outside
// does not come back as it was.
constexpr std::array<ReplicatedFieldFormat, kPlayerRowFields> kPlayerFieldFormats = {{
    int_field(F::signed_bits, 13, 0, 150, 18, kSentToOwn),  // 0 score
    int_field(F::unsigned_bits, 10, 0, 1, 15, kSentToOwn),  // 1 ping
}};

namespace {

// Campaign parties: not replicated by this program yet (no networked
// campaign); the formats keep the layout for the readers' bounds.
constexpr std::array<ReplicatedFieldFormat, kPartyRowFields> kPartyFieldFormats = {{
    vec3_field(17, -500.0f, 0.01f, 1, 57, kSentToOwn, 0.0f),
    vec3_field(17, -500.0f, 0.01f, 1, 57, kSentToOwn, 0.0f),
    int_field(F::unsigned_bits, 4, 0, 1, 9, kSentToOwn),
    int_field(F::biased, 17, 1, 1, 22, kSentToOwn),
}};

// The bits a field's encoding writes.
constexpr int32_t encoded_width(const ReplicatedFieldFormat& format)
{
    // A vector's three components are written with the same width, so 17 bits each make 51.
    return format.encoding == F::vector3 ? 3 * format.bits : format.bits;
}

// Zero bits fail because an EncodedValue counts from 1, and more than 58 fail because the shift
// past the 6 count bits would push the top ones out of the word.
template <size_t N>
constexpr bool fit_one_word(const std::array<ReplicatedFieldFormat, N>& formats)
{
    for (const ReplicatedFieldFormat& format : formats)
        if (encoded_width(format) < 1 || encoded_width(format) > EncodedValue::kMostBits)
            return false;
    return true;
}
static_assert(fit_one_word(kAgentFieldFormats) && fit_one_word(kPlayerFieldFormats) && fit_one_word(kPartyFieldFormats),
              "EncodedValue holds a value's bits beside their count in one word");

// By the tables this gives 33 for agents (the position, one bit over the 32-bit item data), 13 for
// players and 51 for parties.
template <size_t N>
constexpr int32_t widest_of(const std::array<ReplicatedFieldFormat, N>& formats)
{
    int32_t widest = 0;
    for (const ReplicatedFieldFormat& format : formats)
        widest = std::max(widest, encoded_width(format));
    return widest;
}

// An encoding may be longer than the uint32_t that one read returns, so it is read back in two
// parts split here.
constexpr int32_t kHalfWordBits = 32;

// A value with a number or vector other than zero is never equal to a
// refreshed whole number, whatever its integer. A row's objects keep a bit
// per field for it.
bool holds_other_form(const ReplicatedValue& value) { return !(value.number == 0.0f && value.vector == core::Vec3()); }
// other_forms keeps one uint32_t an object, and field sets are passed as uint32_t masks, so a row
// with more fields needs wider masks throughout.
constexpr int32_t kMostRowFields = 32;
static_assert(kAgentRowFields <= kMostRowFields && kPlayerRowFields <= kMostRowFields &&
              kPartyRowFields <= kMostRowFields);
// field must be 0 to 31, as a shift by 32 or more, or by a negative count, is undefined; callers
// check their field numbers first.
uint32_t field_bit(int32_t field) { return uint32_t{1} << field; }

}  // namespace

int32_t fields_per_object(ReplicationRow row)
{
    switch (row) {
    case ReplicationRow::agents:
        return kAgentRowFields;
    case ReplicationRow::players:
        return kPlayerRowFields;
    case ReplicationRow::parties:
        return kPartyRowFields;
    }
    // Reached only by a value outside the enumeration; 1 keeps the divisions by this width
    // defined.
    return 1;
}

int32_t widest_encoding(ReplicationRow row)
{
    switch (row) {
    case ReplicationRow::agents:
        return widest_of(kAgentFieldFormats);
    case ReplicationRow::players:
        return widest_of(kPlayerFieldFormats);
    case ReplicationRow::parties:
        break;
    }
    return widest_of(kPartyFieldFormats);
}

// An out-of-range field is clamped rather than refused: -3 gives field 0's format and 40 in the
// agents' row gives field 28's. The reference is to a constant table, so it stays valid.
const ReplicatedFieldFormat& field_format(ReplicationRow row, int32_t field)
{
    switch (row) {
    case ReplicationRow::agents:
        return kAgentFieldFormats[static_cast<size_t>(std::clamp(field, 0, kAgentRowFields - 1))];
    case ReplicationRow::players:
        return kPlayerFieldFormats[static_cast<size_t>(std::clamp(field, 0, kPlayerRowFields - 1))];
    case ReplicationRow::parties:
        break;
    }
    return kPartyFieldFormats[static_cast<size_t>(std::clamp(field, 0, kPartyRowFields - 1))];
}

// Fields not listed start with all three forms zero. grow and reset_object both take their values
// here, so a new entry and a reset one are alike.
ReplicatedValue default_value(ReplicationRow row, int32_t field)
{
    ReplicatedValue value;
    if (row != ReplicationRow::agents)
        return value;
    switch (field) {
    case 3:
        value.integer = 1;
        break;
    case 4:
    case 5:
        value.integer = -2;
        break;
    case 8:
    case 9:
    case 18:
    case 19:
    case 20:
    case 21:
    case 27:
        value.integer = -1;
        break;
    default:
        break;
    }
    return value;
}

// Signed and unsigned values take the same path because the cast keeps the two's complement
// pattern: -1 in a 3-bit field is 7, and only the reader tells them apart. A biased value must not
// fall below -bias, or the sum wraps to a huge unsigned number.
void write_replicated_value(wire::BitStream& stream, const ReplicatedFieldFormat& format, const ReplicatedValue& value)
{
    switch (format.encoding) {
    case F::vector3:
        stream.write_vector3_quantized(value.vector, format.bits, format.min, format.step);
        break;
    case F::quantized:
        stream.write_quantized_float(value.number, format.bits, format.min, format.step);
        break;
    case F::signed_bits:
    case F::unsigned_bits:
        stream.write_bits(static_cast<uint32_t>(value.integer), format.bits);
        break;
    case F::biased:
        stream.write_bits(static_cast<uint32_t>(value.integer + format.bias), format.bits);
        break;
    }
}

// Written by the writer itself and read back, so the bits cannot differ
// from what it puts on the wire.
EncodedValue encode_replicated_value(const ReplicatedFieldFormat& format, const ReplicatedValue& value)
{
    wire::BitStream scratch;
    write_replicated_value(scratch, format, value);
    const int32_t count = scratch.length_bits();
    // Reading has to start again from the first bit written, so that it becomes bit 0 of the
    // result.
    scratch.set_cursor(0);
    // A 33-bit position gives 32 bits here and 1 in the high half; a field of 32 bits or fewer
    // skips the second read and leaves the high half zero.
    const uint32_t low = scratch.read_bits(std::min(count, kHalfWordBits));
    const uint32_t high = count > kHalfWordBits ? scratch.read_bits(count - kHalfWordBits) : 0;
    return EncodedValue(low | (uint64_t{high} << kHalfWordBits), count);
}

ReplicatedValue read_replicated_value(wire::BitStream& stream, const ReplicatedFieldFormat& format)
{
    ReplicatedValue value;
    switch (format.encoding) {
    case F::vector3:
        value.vector = stream.read_vector3_quantized(format.bits, format.min, format.step);
        break;
    case F::quantized:
        value.number = stream.read_quantized_float(format.bits, format.min, format.step);
        break;
    case F::signed_bits:
        // The second argument asks for sign extension to 32 bits, so 7 in a 3-bit slot comes back
        // as -1; without it the slot fields' -1 would arrive as 7.
        value.integer = static_cast<int32_t>(stream.read_bits(format.bits, 32));
        break;
    case F::unsigned_bits:
        value.integer = static_cast<int32_t>(stream.read_bits(format.bits));
        break;
    case F::biased:
        value.integer = static_cast<int32_t>(stream.read_bits(format.bits)) - format.bias;
        break;
    }
    return value;
}

namespace {

// A row's entries laid out field after field, room objects a field (the
// last object may be held in part); returns the room.
template <typename Entry>
size_t lay_out_by_field(const std::vector<Entry>& entries, size_t width, std::vector<Entry>& laid_out)
{
    // Rounds up so that a partly held last object gets a place. With 5 entries of width 2 the room
    // is 3: entries 0, 2, 4 go to places 0 to 2, entries 1 and 3 to places 3 and 4, and place 5
    // stands for no entry.
    const size_t room = (entries.size() + width - 1) / width;
    laid_out.resize(room * width);
    Entry* const laid = laid_out.data();
    const Entry* from = entries.data();
    const size_t whole = entries.size() / width;
    for (size_t object = 0; object < whole; ++object, from += width) {
        Entry* to = laid + object;
        for (size_t field = 0; field < width; ++field, to += room)
            *to = from[field];
    }
    // Copies the fields of the partly held last object; when the entries divide evenly the loop
    // ends at once.
    for (size_t field = 0; whole * width + field < entries.size(); ++field)
        laid[field * room + whole] = from[field];
    return room;
}

}  // namespace

void ViewColumns::grow(size_t entry_count, int32_t field_count)
{
    // A width of zero would be divided by below.
    if (field_count <= 0)
        return;
    // A mark's place is field x room + object, so marks laid out for another field count cannot be
    // carried over.
    if (fields != field_count) {
        // A row keeps its field count; a view first sized for it starts empty.
        sent.clear();
        acknowledged.clear();
        room = 0;
        clean_at.clear();
        fields = field_count;
    }
    const size_t width = static_cast<size_t>(field_count);
    const size_t objects = (entry_count + width - 1) / width;
    if (objects > room) {
        // Room at least doubles, so a row growing an object at a time is
        // laid out again only a few times.
        constexpr size_t kLeastRoom = 16;
        // The seventeenth object in a view with room for 16 gives room for 32, not 17.
        const size_t new_room = std::max({objects, room * 2, kLeastRoom});
        // Each field's run starts at field x room, so a larger room moves every run but the first;
        // a plain resize would leave the marks under the wrong fields.
        const auto relay = [&](auto& column) {
            std::remove_reference_t<decltype(column)> laid(width * new_room);
            for (size_t field = 0; field < width; ++field)
                std::copy_n(column.begin() + static_cast<std::ptrdiff_t>(field * room), room,
                            laid.begin() + static_cast<std::ptrdiff_t>(field * new_room));
            column = std::move(laid);
        };
        relay(sent);
        relay(acknowledged);
        // Set only after both columns are moved, since relay reads the old room to find where each
        // run starts.
        room = new_room;
    }
    // Counts already held remain true when the row grows: its new entries have version 0, and no
    // mark can be below that.
    if (clean_at.size() < width)
        clean_at.resize(width, kNeverClean);
}

// entries counts single values, so a row may end partway through an object. New entries get
// version 0 and raise no change count, because a client has nothing to catch up on until a value
// is set.
void OutgoingRows::grow(ReplicationRow row, int32_t entries)
{
    Row& columns = m_rows[static_cast<size_t>(row)];
    const int32_t fields = fields_per_object(row);
    // Filled on first use only; the counts outlive clear() so that they never fall back to a
    // number a view has already noted.
    if (columns.field_changes.empty())
        columns.field_changes.assign(static_cast<size_t>(fields), 0);
    const int32_t first = static_cast<int32_t>(columns.values.size());
    int32_t index = first;
    while (index < entries) {
        const int32_t field = index % fields;
        const ReplicatedValue value = default_value(row, field);
        // One mask is added as each object begins, which makes back() the mask of the object being
        // filled.
        if (field == 0)
            columns.other_forms.push_back(0);
        columns.values.push_back(value);
        columns.integers.push_back(value.integer);
        if (holds_other_form(value))
            columns.other_forms.back() |= field_bit(field);
        columns.encoded.push_back(encode_replicated_value(field_format(row, field), value));
        columns.versions.push_back(0);
        ++index;
    }
    if (index == first)
        return;
    VersionColumns& laid = columns.laid;
    const size_t width = static_cast<size_t>(fields);
    // The layout is rebuilt only when the number of objects changes. Agents growing from 30 to 40
    // entries still make 2 objects, so the new entries fit the places already there.
    if ((columns.versions.size() + width - 1) / width != laid.room) {
        lay_versions(row);
        return;
    }
    // The new entries fill the last object the layout has room for.
    laid.size = columns.versions.size();
    // at % width is the field and at / width the object: with a room of 2, agent entry 30 is field
    // 1 of object 1 and goes to place 1 x 2 + 1 = 3.
    for (size_t at = static_cast<size_t>(first); at < laid.size; ++at) {
        laid.versions[at % width * laid.room + at / width] = 0;
        columns.laid_encoded.values[at % width * laid.room + at / width] = columns.encoded[at];
    }
}

// Both layouts come from columns of equal length and so get the same room, which grow relies on
// when it uses one room to index both.
void OutgoingRows::lay_versions(ReplicationRow row)
{
    Row& columns = m_rows[static_cast<size_t>(row)];
    const std::vector<uint32_t>& versions = columns.versions;
    VersionColumns& laid_columns = columns.laid;
    const int32_t fields = fields_per_object(row);
    const size_t width = static_cast<size_t>(fields);
    laid_columns.fields = fields;
    laid_columns.size = versions.size();
    laid_columns.room = lay_out_by_field(versions, width, laid_columns.versions);
    columns.laid_encoded.room = lay_out_by_field(columns.encoded, width, columns.laid_encoded.values);
}

// index must be object x fields + field, and the object must be within the laid-out room; neither
// is checked here.
void OutgoingRows::set_version(Row& columns, size_t index, size_t object, int32_t field, uint32_t version)
{
    columns.versions[index] = version;
    columns.laid.versions[static_cast<size_t>(field) * columns.laid.room + object] = version;
}

void OutgoingRows::set_encoded(Row& columns, size_t index, size_t object, int32_t field, EncodedValue value)
{
    columns.encoded[index] = value;
    columns.laid_encoded.values[static_cast<size_t>(field) * columns.laid_encoded.room + object] = value;
}

// A view skips a field while its noted count equals the row's, so moving every count makes each
// view scan every field again.
void OutgoingRows::mark_all_changed(ReplicationRow row)
{
    for (uint64_t& changes : m_rows[static_cast<size_t>(row)].field_changes)
        ++changes;
}

void OutgoingRows::resize(ReplicationRow row, int32_t objects)
{
    const int32_t entries = std::max(objects, 0) * fields_per_object(row);
    Row& columns = m_rows[static_cast<size_t>(row)];
    // A cut shortens all the parallel columns together and lays them out anew, since a smaller
    // room shifts every field's run. A negative object count empties the row.
    if (static_cast<int32_t>(columns.values.size()) > entries) {
        columns.values.resize(static_cast<size_t>(entries));
        columns.integers.resize(static_cast<size_t>(entries));
        columns.other_forms.resize(static_cast<size_t>(std::max(objects, 0)));  // whole objects are kept
        columns.encoded.resize(static_cast<size_t>(entries));
        columns.versions.resize(static_cast<size_t>(entries));
        lay_versions(row);
        mark_all_changed(row);
    } else {
        grow(row, entries);
    }
}

// Returns whether the value was stored. index must not be negative, which the public callers
// ensure. With force an equal value is stored too, and its new stamp makes it out of date for
// clients again.
bool OutgoingRows::store(ReplicationRow row, int32_t index, const ReplicatedValue& value, bool force, uint32_t stamp)
{
    Row& columns = m_rows[static_cast<size_t>(row)];
    if (static_cast<size_t>(index) >= columns.values.size())
        grow(row, index + 1);
    // Taken after grow, which may move the values to other memory.
    ReplicatedValue& stored = columns.values[static_cast<size_t>(index)];
    if (!force && stored == value)
        return false;
    put(columns, row, index, index % fields_per_object(row), value, stamp);
    return true;
}

void OutgoingRows::keep_value(Row& columns, size_t index, size_t object, int32_t field, const ReplicatedValue& value)
{
    uint32_t& other_forms = columns.other_forms[object];
    // The bit is cleared as well as set, so an entry that held a float and now holds a whole
    // number goes back to the quick integer comparison.
    other_forms = holds_other_form(value) ? other_forms | field_bit(field) : other_forms & ~field_bit(field);
    columns.values[index] = value;
    columns.integers[index] = value.integer;
}

void OutgoingRows::put(Row& columns, ReplicationRow row, int32_t index, int32_t field, const ReplicatedValue& value,
                       uint32_t stamp)
{
    // Taking the field off first makes the division exact: agent index 60, field 2, gives 58 / 29
    // = object 2.
    const size_t object = static_cast<size_t>((index - field) / fields_per_object(row));
    keep_value(columns, static_cast<size_t>(index), object, field, value);
    set_encoded(columns, static_cast<size_t>(index), object, field,
                encode_replicated_value(field_format(row, field), value));
    set_version(columns, static_cast<size_t>(index), object, field, stamp);
    // Without this a view that had found the field clean would go on skipping it and never send
    // the new value.
    ++columns.field_changes[static_cast<size_t>(field)];
}

void OutgoingRows::set_float(int32_t agent, int32_t field, float value, uint32_t counter)
{
    if (agent < 0 || agent >= kMaxReplicatedAgents || field < 0 || field >= kAgentRowFields)
        return;
    // Starting from the default keeps the integer as grow left it, so the comparison in store
    // turns on the number alone.
    ReplicatedValue stored = default_value(ReplicationRow::agents, field);
    stored.number = value;
    (void)store(ReplicationRow::agents, agent * kAgentRowFields + field, stored, false, counter + 1);
}

void OutgoingRows::set_int(int32_t agent, int32_t field, int32_t value, bool force, uint32_t counter)
{
    if (agent < 0 || agent >= kMaxReplicatedAgents || field < 0 || field >= kAgentRowFields)
        return;
    ReplicatedValue stored;
    stored.integer = value;
    (void)store(ReplicationRow::agents, agent * kAgentRowFields + field, stored, force, counter + 1);
}

void OutgoingRows::set_vector(int32_t agent, const core::Vec3& value, uint32_t counter)
{
    if (agent < 0 || agent >= kMaxReplicatedAgents)
        return;
    ReplicatedValue stored;
    stored.vector = value;
    (void)store(ReplicationRow::agents, agent * kAgentRowFields, stored, false, counter + 1);
}

void OutgoingRows::refresh(ReplicationRow row, int32_t index, const ReplicatedValue& value, uint32_t counter)
{
    // store would turn a negative index into a huge unsigned one, so it stops here.
    if (index < 0)
        return;
    (void)store(row, index, value, false, counter);
}

void OutgoingRows::refresh_integers(ReplicationRow row, int32_t object, const int32_t* fields, int32_t field_count,
                                    const int32_t* values, uint32_t counter)
{
    // Each field's refresh touches only its own entry and its field's change
    // count, so a listed field refreshed twice or out of order leaves the
    // same row as the set of them.
    const int32_t width = fields_per_object(row);
    // The list becomes a mask, with numbers outside the row dropped before they are used as
    // shifts.
    uint32_t listed = 0;
    for (int32_t i = 0; i < field_count; ++i)
        if (fields[i] >= 0 && fields[i] < width)
            listed |= field_bit(fields[i]);
    refresh_integer_fields(row, object, listed, values, counter);
}

void OutgoingRows::refresh_integer_fields(ReplicationRow row, int32_t object, uint32_t fields, const int32_t* values,
                                          uint32_t counter)
{
    const int32_t width = fields_per_object(row);
    // Drops bits past the row's last field, for players all but the lowest two. A full 32-field
    // row is left out because the shift by 32 would be undefined.
    if (width < kMostRowFields)
        fields &= field_bit(width) - 1;
    if (object < 0 || fields == 0)
        return;
    // Refreshing field by field grows the row to the largest field's entry
    // by the end; growing first leaves the same row.
    const int32_t first = object * width;
    // The highest listed field sets how far the row must reach: for object 2 of the agents with
    // field 6 highest, it grows to 58 + 6 + 1 = 65 entries, leaving that object partly held.
    const int32_t largest = static_cast<int32_t>(std::bit_width(fields)) - 1;
    Row& columns = m_rows[static_cast<size_t>(row)];
    if (static_cast<size_t>(first + largest) >= columns.values.size())
        grow(row, first + largest + 1);
    // An entry holding another form differs from every whole number; any
    // other differs exactly where its integer does.
    const int32_t* integers = columns.integers.data() + first;
    // Entries of another form count as changed without a look at their integers, which could match
    // by chance: a stored 0.5 has integer 0.
    uint32_t differ = columns.other_forms[static_cast<size_t>(object)] & fields;
    // Each turn clears the lowest set bit. For a fresh agent refreshed with field 3 = 1 and field
    // 8 = 2, field 3 equals its default and drops out, and only field 8 is encoded and stamped.
    for (uint32_t left = fields & ~differ; left != 0; left &= left - 1) {
        const int32_t field = std::countr_zero(left);
        if (integers[field] != values[field])
            differ |= field_bit(field);
    }
    for (; differ != 0; differ &= differ - 1) {
        const int32_t field = std::countr_zero(differ);
        ReplicatedValue value;
        value.integer = values[field];
        put(columns, row, first + field, field, value, counter);
    }
}

void OutgoingRows::reset_agent(int32_t agent)
{
    if (agent >= 0 && agent < kMaxReplicatedAgents)
        reset_object(ReplicationRow::agents, agent, kAgentRowFields);
}

void OutgoingRows::reset_player(int32_t player)
{
    if (player >= 0)
        reset_object(ReplicationRow::players, player, kPlayerRowFields);
}

// Fields the row does not reach are left alone, so a reset never grows it. Change counts stay as
// they are: with version 0 no client's mark is below the entry's version, so a field found clean
// is still clean.
void OutgoingRows::reset_object(ReplicationRow row, int32_t object, int32_t fields)
{
    Row& columns = m_rows[static_cast<size_t>(row)];
    const size_t first = static_cast<size_t>(object) * static_cast<size_t>(fields);
    for (int32_t field = 0; field < fields; ++field) {
        const size_t index = first + static_cast<size_t>(field);
        if (index >= columns.values.size())
            break;
        keep_value(columns, index, static_cast<size_t>(object), field, default_value(row, field));
        // The encoding follows the default too, so both encoded layouts agree with the stored
        // value.
        set_encoded(columns, index, static_cast<size_t>(object), field,
                    encode_replicated_value(field_format(row, field), columns.values[index]));
        set_version(columns, index, static_cast<size_t>(object), field, 0);
    }
}

void OutgoingRows::take_version_columns(ReplicationRow row, VersionColumns& columns) const
{
    const VersionColumns& laid = at(row).laid;
    columns.fields = fields_per_object(row);  // also for a row never laid out
    columns.size = laid.size;
    columns.room = laid.room;
    // assign reuses the memory the caller's columns already have, so copying into the same object
    // each frame need not allocate again.
    columns.versions.assign(laid.versions.begin(), laid.versions.end());
}

void OutgoingRows::take_encoded_columns(ReplicationRow row, EncodedColumns& columns) const
{
    const EncodedColumns& laid = at(row).laid_encoded;
    columns.room = laid.room;
    columns.values.assign(laid.values.begin(), laid.values.end());
}

void OutgoingRows::clear()
{
    // Laying out the emptied columns sets the room to 0, which makes the next grow build a new
    // layout instead of writing into the old one. The change counts are raised, not cleared,
    // because restarting at 0 could match a count a view had noted as clean.
    for (size_t row = 0; row < m_rows.size(); ++row) {
        m_rows[row].values.clear();
        m_rows[row].integers.clear();
        m_rows[row].other_forms.clear();
        m_rows[row].encoded.clear();
        m_rows[row].versions.clear();
        lay_versions(static_cast<ReplicationRow>(row));
        mark_all_changed(static_cast<ReplicationRow>(row));
    }
}

}  // namespace zyn::network
