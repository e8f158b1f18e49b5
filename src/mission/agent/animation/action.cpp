#include "mission/agent/animation/action.h"

#include "core/files/text_file_reader.h"
#include "core/log/log.h"
#include "script/interpreter/script_host.h"

namespace zyn::mission {

namespace {

constexpr uint32_t kEventByteMask = 0xff;
constexpr float kEventByteScale = 255.0f;
constexpr int32_t kAimOffsetShift = 24;

// The file name without its folder, as the module readers name files.
const char* file_name_of(const core::TextFileReader& reader)
{
    const char* path = reader.get_path().c_str();
    const char* name = path;
    for (const char* c = path; *c; ++c) {
        if (*c == '/' || *c == '\\')
            name = c + 1;
    }
    return name;
}

}  // namespace

ActionTable& action_table()
{
    static ActionTable table;
    return table;
}

void ActionSequence::read(core::TextFileReader& reader)
{
    animation.read(reader);
    reader.read_uint(flags);
    uint32_t events = 0;
    reader.read_uint(events);
    for (int32_t k = 0; k < kActionEventCount; ++k) {
        const uint32_t byte = (events >> (8 * k)) & kEventByteMask;
        event_times[static_cast<size_t>(k)] = byte == 0 ? kUnsetEventTime : static_cast<float>(byte) / kEventByteScale;
    }
    reader.read_float(displacement.x);
    reader.read_float(displacement.y);
    reader.read_float(displacement.z);
    reader.read_float(ragdoll_delay);
}

void Action::read(core::TextFileReader& reader, int32_t number)
{
    reader.read_string(name);
    reader.read_uint(flags);
    reader.read_uint(channel_flags);
    reader.read_int(sequence_count);
    // The sequence chooser weighs the sequences of an action in a buffer of
    // 64: a count past it, or a negative one, is damage, not data.
    if (sequence_count < 0 || sequence_count > kMaxActionSequences)
        core::fatal_error("%s, action %d '%s': %d sequences; an action has 0 to %d", file_name_of(reader), number,
                          name.c_str(), sequence_count, kMaxActionSequences);
    sequences.reset();
    if (sequence_count > 0) {
        auto read_sequences = std::make_shared<std::vector<ActionSequence>>(static_cast<size_t>(sequence_count));
        for (ActionSequence& sequence : *read_sequences)
            sequence.read(reader);
        sequences = std::move(read_sequences);
    }
    const int32_t top_byte = static_cast<int32_t>(flags >> kAimOffsetShift);
    aim_frame_offset = top_byte != 0 ? top_byte : kDefaultAimFrameOffset;
}

void read_actions(core::TextFileReader& reader)
{
    int32_t count = 0;
    reader.read_int(count);
    if (count < 0)
        core::fatal_error("%s: %d actions; the count cannot be negative", file_name_of(reader), count);
    ActionTable& table = action_table();
    table.actions.clear();
    // Grown as the actions are read, so a count that promises more than the
    // file holds ends at the file's end rather than in one huge allocation.
    for (int32_t number = 0; number < count; ++number)
        table.actions.emplace_back().read(reader, number);
}

int32_t load_actions_file(const core::EngineString& module_path)
{
    core::TextFileReader reader;
    reader.open_or_fail(module_path.concat_cstr("actions.txt"));
    read_actions(reader);
    script::script_record_counts().animations = action_table().count();
    return action_table().count();
}

}  // namespace zyn::mission
