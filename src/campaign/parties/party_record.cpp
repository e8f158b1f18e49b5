// A party's two stored forms, one field order for both.
//
// parties.txt record (text tokens, version <= 0) and the head of the
// savegame record (little-endian; i32/u32/f32 4 bytes, u64 8, string i32
// byte count + bytes):
//   string id, name ('_' for blanks in the text), flags u64, menu,
//   template, faction, personality, AI behaviour, current behaviour, AI
//   object, current target (i32 each), AI target point x y, current target
//   point x y, position x y z (f32 each), stack count n (0..512), n times
//   (troop, count, wounded i32, flags u32), bearing f32.
// The text record ends there. The savegame record goes on:
//   custom name bool, extra text string, morale f32, two reserved f32 (0),
//   patrol divisor, aggression scale, helping scale f32, spotted i32, bandit
//   attraction f32, soft scaling i32 [900 <= version < 1000 or >= 1020],
//   avoid-player timer start u64, second icon i32, third icon i32 and its
//   bob amplitude, bob frequency, spin and fade frequencies f32 [> 1136],
//   player-like target i32 [> 1160], attached to i32, joined for battle
//   bool, attached parties (u32 count + i32s), particle systems (u32 count +
//   i32s), string slots, script slots (u32 count + u64s).
// The writer always writes every field, the newest form.

#include <algorithm>
#include <vector>

#include "campaign/parties/party.h"
#include "core/files/file_stream.h"
#include "core/files/savegame_fields.h"
#include "core/log/log.h"

namespace zyn::campaign {

namespace {

// The savegame versions that changed the record.
constexpr int32_t kSoftScalingFirstOld = 900;
constexpr int32_t kSoftScalingEndOld = 1000;
constexpr int32_t kSoftScalingFirstNew = 1020;
constexpr int32_t kThirdIconAfter = 1136;
constexpr int32_t kPlayerLikeTargetAfter = 1160;
// What the writer writes: every field.
constexpr int32_t kNewestVersion = kPlayerLikeTargetAfter + 1;

bool has_soft_scaling(int32_t version)
{
    return (version >= kSoftScalingFirstOld && version < kSoftScalingEndOld) || version >= kSoftScalingFirstNew;
}

const char* file_name_of(const core::FileStreamBase& stream)
{
    const char* path = stream.get_path().c_str();
    const char* name = path;
    for (const char* at = path; *at; ++at) {
        if (*at == '/' || *at == '\\')
            name = at + 1;
    }
    return *name ? name : "savegame";
}

// A list of a u32 count and its values. Reading stops at the first value
// the stream cannot give, so a corrupt count costs no more memory than the
// stream holds.
template <class Io, class T, class Transfer>
void transfer_list(Io& io, std::vector<T>& values, Transfer&& transfer)
{
    uint32_t count = static_cast<uint32_t>(values.size());
    io.u32(count);
    if constexpr (Io::kReading) {
        values.clear();
        for (uint32_t k = 0; k < count && io.stream().is_ok(); ++k) {
            T value{};
            transfer(io, value);
            if (io.stream().is_ok())
                values.push_back(value);
        }
    } else {
        for (T& value : values)
            transfer(io, value);
    }
}

// Fields up to the stack count.
template <class Io>
void transfer_head(Io& io, Party& party)
{
    io.string(party.string_id);
    io.string(party.name);
    io.u64(party.flags);
    io.i32(party.menu);
    io.i32(party.party_template);
    io.i32(party.faction);
    io.u32(party.personality);
    io.i32(party.ai_behaviour);
    io.i32(party.current_behaviour);
    io.i32(party.ai_object);
    io.i32(party.current_target);
    io.f32(party.ai_target_point.x);
    io.f32(party.ai_target_point.y);
    io.f32(party.current_target_point.x);
    io.f32(party.current_target_point.y);
    io.f32(party.position.x);
    io.f32(party.position.y);
    io.f32(party.position.z);
}

template <class Io>
void transfer_stack(Io& io, PartyStack& stack)
{
    io.i32(stack.troop);
    io.i32(stack.count);
    io.i32(stack.wounded);
    io.u32(stack.flags);
}

template <class Io>
void transfer_tail(Io& io, Party& party, int32_t version)
{
    io.boolean(party.custom_name);
    io.string(party.extra_text);
    io.f32(party.morale);
    float reserved = 0.0f;
    io.f32(reserved);
    reserved = 0.0f;
    io.f32(reserved);
    io.f32(party.patrol_divisor);
    io.f32(party.aggression_scale);
    io.f32(party.helping_scale);
    io.i32(party.spotted);
    io.f32(party.bandit_attraction);
    if (!Io::kReading || has_soft_scaling(version))
        io.i32(party.soft_scaling);
    io.u64(party.avoid_player_timer.start);
    io.i32(party.second_icon);
    if (!Io::kReading || version > kThirdIconAfter) {
        io.i32(party.third_icon);
        io.f32(party.third_icon_bob_amplitude);
        io.f32(party.third_icon_bob_frequency);
        io.f32(party.third_icon_spin_frequency);
        io.f32(party.third_icon_fade_frequency);
    }
    if (!Io::kReading || version > kPlayerLikeTargetAfter)
        io.i32(party.player_like_target);
    io.i32(party.attached_to);
    io.boolean(party.joined_for_battle);
    const auto transfer_i32 = [](Io& list_io, int32_t& value) { list_io.i32(value); };
    transfer_list(io, party.attached_parties, transfer_i32);
    transfer_list(io, party.particle_systems, transfer_i32);
}

template <class Io>
void transfer_slots(Io& io, Party& party)
{
    transfer_list(io, party.slots, [](Io& list_io, int64_t& value) { list_io.i64(value); });
}

}  // namespace

bool Party::read(core::FileStreamBase& stream, int32_t version)
{
    return version <= 0 ? read_text_record(stream) : read_savegame_record(stream, version);
}

bool Party::read_stacks(core::FileStreamBase& stream)
{
    core::SaveFieldReader io(stream);
    int32_t count = 0;
    io.i32(count);
    if (!stream.is_ok())
        return false;
    if (!reserve_stacks(count)) {
        core::log_warning("%s, party %d '%s': %d stacks, outside 0..%d", file_name_of(stream), id, string_id.c_str(),
                          count, kMaxPartyStacks);
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        PartyStack& stack = get_stack(i);
        stack = PartyStack{};
        transfer_stack(io, stack);
    }
    return stream.is_ok();
}

bool Party::read_text_record(core::FileStreamBase& stream)
{
    core::SaveFieldReader io(stream);
    transfer_head(io, *this);
    name.replace_all("_", " ");
    if (!read_stacks(stream))
        return false;
    io.f32(bearing);
    bandit_attraction = static_cast<float>((flags >> kBanditAttractionShift) & kBanditAttractionMask) /
                        kBanditAttractionSteps;
    return stream.is_ok();
}

bool Party::read_savegame_record(core::FileStreamBase& stream, int32_t version)
{
    core::SaveFieldReader io(stream);
    transfer_head(io, *this);
    if (!read_stacks(stream))
        return false;
    io.f32(bearing);
    transfer_tail(io, *this, version);
    particle_systems_dirty = true;
    string_slots.read(stream);
    transfer_slots(io, *this);
    if (!stream.is_ok()) {
        core::log_warning("%s, party %d '%s': the record is cut short", file_name_of(stream), id, string_id.c_str());
        return false;
    }
    return true;
}

void Party::write(core::FileStreamBase& stream) const
{
    // The transfers take their fields by reference for both directions; the
    // writer only reads them.
    Party& self = const_cast<Party&>(*this);
    core::SaveFieldWriter io(stream);
    transfer_head(io, self);
    int32_t count = stack_count;
    io.i32(count);
    for (int32_t i = 0; i < stack_count; ++i)
        transfer_stack(io, self.get_stack(i));
    io.f32(self.bearing);
    transfer_tail(io, self, kNewestVersion);
    string_slots.write(stream);
    transfer_slots(io, self);
}

}  // namespace zyn::campaign
