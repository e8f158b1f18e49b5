#pragma once
// Replicated values: the continuously changing values a server keeps every
// client up to date with, besides events. Three rows: 0 agents (29 fields
// each), 1 players (2), 2 campaign parties (4); entry index = object index x
// fields per object + field. The server stamps each value with the sequence
// counter of the frame in which it changed; per client it knows which stamp
// the client has acknowledged; each packet carries the most urgent
// out-of-date values its budget allows. The client keeps what arrives and
// hands it to the game.
//
// Wire form of a row's section: per written entry a nibble varint of (entry
// index - previous written index, unsigned, -1 before the first), then the
// value in its field's encoding; a nibble varint 0 ends the section. Agent
// fields and their encodings are in kAgentFieldFormats; players: field 0 the
// score (13-bit two's complement), field 1 the ping (u(10)).

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/math/vec3.h"
#include "network/memory/huge_page_memory.h"

namespace zyn::wire {
class BitStream;
}

namespace zyn::network {

enum class ReplicationRow : uint8_t { agents = 0, players = 1, parties = 2 };
constexpr int32_t kReplicationRowCount = 3;
constexpr int32_t kAgentRowFields = 29;
constexpr int32_t kPlayerRowFields = 2;
constexpr int32_t kPartyRowFields = 4;
constexpr int32_t kMaxReplicatedAgents = 1023;  // agent ids travel as id+1 in 10 bits

enum class FieldEncoding : uint8_t {
    vector3,      // vec3(bits; min, step)
    quantized,    // q(bits; min, step)
    signed_bits,  // the low bits, sign-extended by the reader
    biased,       // v+bias(bits)
    unsigned_bits,
};

struct ReplicatedFieldFormat {
    FieldEncoding encoding;
    int16_t bits;
    float min;
    float step;
    int32_t bias;
    int32_t weight;          // priority weight
    int16_t estimated_bits;  // what the budget counts for it, index delta included
    bool own_agent_skips;    // never sent to a client for its own agent or that agent's horse
    float reapply_seconds;   // the client applies it again when older than this; 0 never
};

extern const std::array<ReplicatedFieldFormat, kAgentRowFields> kAgentFieldFormats;
extern const std::array<ReplicatedFieldFormat, kPlayerRowFields> kPlayerFieldFormats;

// One value, in whichever of its three forms the field uses.
struct ReplicatedValue {
    int32_t integer = 0;
    float number = 0.0f;
    core::Vec3 vector;

    bool operator==(const ReplicatedValue&) const = default;
};

struct IncomingEntry {
    ReplicatedValue value;
    uint32_t sequence = 0;      // packet that last carried it
    double applied_time = 0.0;  // network seconds of its last application
};

// A row index taken apart. Agent rows divide by their constant, which
// compiles to a multiply rather than a division.
struct ObjectField {
    uint32_t object;
    uint32_t field;
};
[[nodiscard]] inline ObjectField split_index(uint32_t index, int32_t fields)
{
    const uint32_t width = static_cast<uint32_t>(fields);
    const uint32_t object = fields == kAgentRowFields ? index / kAgentRowFields : index / width;
    return {object, index - object * width};
}

// A client's view of one of the server's rows, kept by the server per slot
// beside the row's versions: per entry the counter of the last packet that
// carried it to this client (sent) and of the last of those the client
// acknowledged. Laid out field after field (each field's entries object
// after object), so that the scan for out-of-date entries, which goes a
// field at a time, streams through a few cache lines per field rather than
// touching one line per entry; the two marks lie in columns of their own,
// as the marking of sent and of acknowledged packets each writes only one
// of them.
//
// An acknowledged mark is only ever compared with the entry's version
// (stale while below it), so it is kept in 16 bits past the view's base:
// 0 never acknowledged, else base + mark. Versions change only to 0 or to
// a stamp of at least the current counter, so when the counter outruns the
// 16 bits the base moves up and each mark left below it becomes 0 where it
// is below the entry's version then (stale until acknowledged anew) and 1
// where not (fresh until the version changes), which gives every later
// comparison the answer the full counter gives; half the bytes a build
// reads cold.
struct ViewColumns {
    // In huge pages: every build touches every client's columns.
    HugePageVector<uint32_t> sent;          // sent[field * room + object]
    HugePageVector<uint16_t> acknowledged;  // acknowledged[field * room + object], past acknowledged_base
    uint32_t acknowledged_base = 0;
    size_t room = 0;  // objects each field has room for
    int32_t fields = 0;
    // Per field: the row's change count for that field when every entry of
    // the field was last found acknowledged in its newest version; while the
    // count has not moved the field is skipped whole (acknowledgements only
    // rise). kNeverClean until then.
    HugePageVector<uint64_t> clean_at;

    // Room for the row's entries (entry index = object x fields + field);
    // the view only ever grows, and growing keeps what it holds.
    void grow(size_t entry_count, int32_t field_count);
    [[nodiscard]] bool holds(uint32_t index) const { return index < room * static_cast<size_t>(fields); }
    // Where the marks of a row index the view holds lie in the columns.
    [[nodiscard]] size_t slot(uint32_t index) const
    {
        const ObjectField split = split_index(index, fields);
        return split.field * room + split.object;
    }
    // One field's marks, object after object.
    [[nodiscard]] const uint32_t* sent_column(int32_t field) const
    {
        return sent.data() + static_cast<size_t>(field) * room;
    }
    [[nodiscard]] const uint16_t* acknowledged_column(int32_t field) const
    {
        return acknowledged.data() + static_cast<size_t>(field) * room;
    }
    // The counter an acknowledged mark stands for (0 never acknowledged).
    [[nodiscard]] uint32_t acknowledged_counter(size_t at) const
    {
        const uint16_t mark = acknowledged[at];
        return mark == 0 ? 0 : acknowledged_base + mark;
    }
};
constexpr uint64_t kNeverClean = ~uint64_t{0};

// A row's versions laid out as the views are, field after field, taken
// from the row once a frame before the packet builds: each build scans a
// few fields of every object and reads them here in a few cache lines
// rather than one line per entry.
struct VersionColumns {
    std::vector<uint32_t> versions;  // versions[field * room + object]
    size_t room = 0;                 // objects each field has room for
    size_t size = 0;                 // the row's entries
    int32_t fields = 0;

    // The field's versions, object after object, and how many the row has.
    [[nodiscard]] const uint32_t* column(int32_t field) const
    {
        return versions.data() + static_cast<size_t>(field) * room;
    }
    [[nodiscard]] size_t objects_in(int32_t field) const
    {
        const size_t at = static_cast<size_t>(field);
        return size > at ? (size - at + static_cast<size_t>(fields) - 1) / static_cast<size_t>(fields) : 0;
    }
};

[[nodiscard]] int32_t fields_per_object(ReplicationRow row);
// The bits of the widest of the row's fields' encodings.
[[nodiscard]] int32_t widest_encoding(ReplicationRow row);
// The value a field has before anything set it.
[[nodiscard]] ReplicatedValue default_value(ReplicationRow row, int32_t field);

void write_replicated_value(wire::BitStream& stream, const ReplicatedFieldFormat& format, const ReplicatedValue& value);
// A value's bits in its field's encoding, as write_replicated_value puts
// them on the wire: the first bit written is bit 0 of bits, and no bit above
// the count is set. The bits and their count share one word (the count in
// the low kCountBits), so the packet writer loads 8 bytes per entry and has
// each with one shift and one mask: every field's encoding is at most
// kMostBits wide (the widest, a vector of three 17-bit parts, is 51).
class EncodedValue {
public:
    static constexpr int32_t kCountBits = 6;
    static constexpr int32_t kMostBits = 64 - kCountBits;

    constexpr EncodedValue() = default;
    // count from 1 to kMostBits; the bits above it are ignored.
    constexpr EncodedValue(uint64_t bits, int32_t count)
        : m_word(((bits & ((uint64_t{1} << count) - 1)) << kCountBits) | static_cast<uint64_t>(count))
    {
    }
    [[nodiscard]] constexpr uint64_t bits() const { return m_word >> kCountBits; }
    [[nodiscard]] constexpr int32_t count() const
    {
        return static_cast<int32_t>(m_word & kCountMask);
    }  // [1, kMostBits]

private:
    static constexpr uint64_t kCountMask = (uint64_t{1} << kCountBits) - 1;
    uint64_t m_word = 0;
};
[[nodiscard]] EncodedValue encode_replicated_value(const ReplicatedFieldFormat& format, const ReplicatedValue& value);

// A row's encoded values laid out as its versions are, field after field,
// taken once a frame before the packet builds: a section writes a few
// fields of most objects, which lie here on a few runs of lines rather
// than three or four lines an object.
struct EncodedColumns {
    std::vector<EncodedValue> values;  // values[field * room + object]
    size_t room = 0;                   // objects each field has room for
};
[[nodiscard]] ReplicatedValue read_replicated_value(wire::BitStream& stream, const ReplicatedFieldFormat& format);
[[nodiscard]] const ReplicatedFieldFormat& field_format(ReplicationRow row, int32_t field);

// The server's rows.
class OutgoingRows {
public:
    // Setters of the agent code: grow row 0 to the entry and, when the value
    // differs (or force is set), store it stamped with counter + 1. An agent
    // id outside 0..kMaxReplicatedAgents - 1 or a field outside the row is ignored.
    void set_float(int32_t agent, int32_t field, float value, uint32_t counter);
    void set_int(int32_t agent, int32_t field, int32_t value, bool force, uint32_t counter);
    void set_vector(int32_t agent, const core::Vec3& value, uint32_t counter);
    // The refresh: stores a changed value stamped with the counter.
    void refresh(ReplicationRow row, int32_t index, const ReplicatedValue& value, uint32_t counter);
    // The refresh of an object's whole-number fields, the listed ones in
    // their order, each from values[field]: the same as refreshing each in
    // turn, with the row grown once for the object. Fields outside the row
    // are ignored.
    void refresh_integers(ReplicationRow row, int32_t object, const int32_t* fields, int32_t field_count,
                          const int32_t* values, uint32_t counter);
    // The same for the fields whose bits are set (bit f for field f; a row
    // has at most 32 fields), which the refresh takes in any order alike.
    void refresh_integer_fields(ReplicationRow row, int32_t object, uint32_t fields, const int32_t* values,
                                uint32_t counter);
    // Cuts or grows a row to the objects.
    void resize(ReplicationRow row, int32_t objects);
    // An agent left the mission: its fields go back to their defaults with
    // version 0, so nothing of it is sent again until a new agent under
    // the id changes a value.
    void reset_agent(int32_t agent);
    // A player left: the same for its fields of the players' row.
    void reset_player(int32_t player);
    void clear();

    [[nodiscard]] size_t size(ReplicationRow row) const { return at(row).values.size(); }
    [[nodiscard]] const std::vector<ReplicatedValue>& values(ReplicationRow row) const { return at(row).values; }
    // Per entry: its value encoded, kept with the value so that a value sent
    // to every client is quantised once rather than once a client.
    [[nodiscard]] const std::vector<EncodedValue>& encoded(ReplicationRow row) const { return at(row).encoded; }
    // Per entry: the counter of the frame it last changed in; 0 never.
    [[nodiscard]] const std::vector<uint32_t>& versions(ReplicationRow row) const { return at(row).versions; }
    // Per field: how many times a value of that field changed or the row
    // was cut; only ever grows.
    [[nodiscard]] const std::vector<uint64_t>& field_changes(ReplicationRow row) const { return at(row).field_changes; }
    // The row's versions and its encoded values, field after field, as the
    // row keeps them in step with its entries: the packet builds read them
    // here, while nothing changes the row.
    [[nodiscard]] const VersionColumns& version_columns(ReplicationRow row) const { return at(row).laid; }
    [[nodiscard]] const EncodedColumns& encoded_columns(ReplicationRow row) const { return at(row).laid_encoded; }
    // Copies of them.
    void take_version_columns(ReplicationRow row, VersionColumns& columns) const;
    void take_encoded_columns(ReplicationRow row, EncodedColumns& columns) const;

private:
    struct Row {
        std::vector<ReplicatedValue> values;
        std::vector<EncodedValue> encoded;
        std::vector<uint32_t> versions;
        std::vector<uint64_t> field_changes;
        // Beside the values, for the once-a-frame refresh of whole numbers:
        // each entry's integer, and per object a bit per field whose entry
        // holds a number or vector other than zero. An entry without its bit
        // equals a refreshed whole number exactly where the integers do, so
        // unchanged fields are found in a few cache lines rather than by
        // comparing whole values.
        std::vector<int32_t> integers;
        std::vector<uint32_t> other_forms;
        // The versions and the encoded values again, field after field, as
        // the packet builds read them: each stamp and value is written to
        // both layouts, so that a frame's builds take them as they are
        // rather than after a pass over every entry.
        VersionColumns laid;
        EncodedColumns laid_encoded;
    };

    [[nodiscard]] const Row& at(ReplicationRow row) const { return m_rows[static_cast<size_t>(row)]; }
    void grow(ReplicationRow row, int32_t entries);
    void mark_all_changed(ReplicationRow row);
    // Lays the row's versions and encoded values field after field anew,
    // with room for its objects.
    void lay_versions(ReplicationRow row);
    // An entry the row holds takes the version, in both layouts.
    static void set_version(Row& columns, size_t index, size_t object, int32_t field, uint32_t version);
    // An entry the row holds takes its value's encoding, in both layouts.
    static void set_encoded(Row& columns, size_t index, size_t object, int32_t field, EncodedValue value);
    bool store(ReplicationRow row, int32_t index, const ReplicatedValue& value, bool force, uint32_t stamp);
    // Stores the value of an entry the row holds, stamped.
    void put(Row& columns, ReplicationRow row, int32_t index, int32_t field, const ReplicatedValue& value,
             uint32_t stamp);
    // Stores the value of an entry the row holds, its integer and the
    // object's bits of other forms in step.
    static void keep_value(Row& columns, size_t index, size_t object, int32_t field, const ReplicatedValue& value);
    // The object's fields back to their defaults, each with version 0.
    void reset_object(ReplicationRow row, int32_t object, int32_t fields);

    std::array<Row, kReplicationRowCount> m_rows;
};

}  // namespace zyn::network
