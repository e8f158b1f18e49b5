/*
 * Checks each request against slot tables of sounds and channels, updates the matching record and
 * then tells the backend through a virtual hook. Handles carry the serial of their slot, and
 * freeing a slot raises that serial, so a lookup by an older handle fails. Playing goes through
 * claim_channel_for, which copies the sound's defaults into a channel record; every ending goes
 * through end_channel. End callbacks run in the middle of these calls and may change both tables,
 * so records have to be looked up again after them.
 */
#include "platform/audio/audio_bookkeeping.h"

#include <cmath>
#include <utility>

#include "platform/audio/audio_handles.h"

namespace zyn::platform {

using audio_handles::find_live_slot;
using audio_handles::handle_index;
using audio_handles::handle_serial;
using audio_handles::make_handle;
using audio_handles::take_free_slot;

namespace {

// Both ends are allowed: 0 and 256 pass, -1 and 257 do not.
bool is_priority(int32_t priority) { return priority >= 0 && priority <= 256; }

}  // namespace

// A closed system answers not_initialized too, since m_initialized stays true after close.
AudioResult AudioBookkeeping::check_running() const
{
    return m_initialized && !m_closed ? AudioResult::ok : AudioResult::not_initialized;
}

// Replaces the whole table, so every channel is free with serial 1 again. count must not be
// negative: the cast would turn it into a huge size.
void AudioBookkeeping::start_channels(int32_t count) { m_channels.assign(static_cast<size_t>(count), ChannelRecord{}); }

AudioResult AudioBookkeeping::close()
{
    // A second close stops here, so shut_down is not run twice.
    if (!m_initialized || m_closed)
        return AudioResult::not_initialized;
    for (size_t i = 0; i < m_channels.size(); ++i) {
        if (m_channels[i].in_use)
            end_channel(static_cast<int32_t>(i), ChannelEndReason::closed);
    }
    // Runs once the loop has ended the channels, so their channel_ending hooks could still use
    // what the backend tears down here.
    shut_down();
    // Set last because channel lookups fail once it is true; during the loop, end callbacks can
    // still query channels.
    m_closed = true;
    return AudioResult::ok;
}

AudioResult AudioBookkeeping::get_channels_playing(int32_t& count)
{
    // The count is filled in even when the result is not_initialized.
    count = 0;
    for (const ChannelRecord& channel : m_channels)
        count += channel.in_use ? 1 : 0;
    return check_running();
}

AudioResult AudioBookkeeping::set_listener(int32_t listener, const AudioVector* position, const AudioVector* velocity,
                                           const AudioVector* forward, const AudioVector* up)
{
    if (const AudioResult running = check_running(); running != AudioResult::ok)
        return running;
    if (listener < 0 || listener >= kMaxListeners)
        return AudioResult::invalid_param;
    Listener& target = m_listeners[listener];
    if (position)
        target.position = *position;
    if (velocity)
        target.velocity = *velocity;
    if (forward)
        target.forward = *forward;
    if (up)
        target.up = *up;
    // Runs after the copies, so the hook reads the new values; it runs even when all four pointers
    // were null.
    listener_changed(listener);
    return AudioResult::ok;
}

// Overwrites the free slot with the record, but keeps the slot's own serial instead of the one
// passed in. A first sound in slot 0 gets handle 0x100000001; after its release, the next one
// there gets 0x200000001. Taking a slot can grow m_sounds, which invalidates SoundRecord pointers
// held by callers.
SoundHandle AudioBookkeeping::add_sound(SoundRecord record)
{
    const size_t index = take_free_slot(m_sounds, &SoundRecord::used);
    record.used = true;
    record.serial = m_sounds[index].serial;
    m_sounds[index] = std::move(record);
    return SoundHandle{make_handle(m_sounds[index].serial, index)};
}

// Decodes only: neither the range nor the serial is checked, so look the handle up with
// sound_record first.
size_t AudioBookkeeping::sound_index(SoundHandle sound) const { return handle_index(sound.value); }

// Lets the backend refresh the slot before returning it, so a state read from the result is
// current. The pointer was taken before the hook, so refresh_sound must not resize m_sounds.
// Unlike channel lookups, this does not ask whether the system is running.
AudioBookkeeping::SoundRecord* AudioBookkeeping::sound_record(SoundHandle sound)
{
    SoundRecord* record = find_live_slot(std::span(m_sounds), sound.value, &SoundRecord::used);
    if (record == nullptr)
        return nullptr;
    refresh_sound(static_cast<size_t>(record - m_sounds.data()));
    return record;
}

AudioResult AudioBookkeeping::release_sound(SoundHandle sound)
{
    if (!sound_record(sound))
        return AudioResult::invalid_handle;
    const size_t index = handle_index(sound.value);
    // Channels store the slot index of their sound, not its handle, so those still playing it must
    // end before the slot can be given to another sound.
    for (size_t i = 0; i < m_channels.size(); ++i) {
        if (m_channels[i].in_use && m_channels[i].sound_index == index)
            end_channel(static_cast<int32_t>(i), ChannelEndReason::sound_released);
    }
    // An end callback may have released it already.
    SoundRecord* record = sound_record(sound);
    if (!record)
        return AudioResult::ok;
    // The hook comes before the reset, while the record still holds the sound's data.
    sound_releasing(index);
    // The serial has to outlive the reset: a fresh record starts at 1 again, which would make old
    // handles valid once the slot is reused.
    const uint32_t serial = record->serial + 1;
    *record = SoundRecord{};
    record->serial = serial;
    return AudioResult::ok;
}

AudioResult AudioBookkeeping::get_open_state(SoundHandle sound, OpenState& state)
{
    const SoundRecord* record = sound_record(sound);
    if (!record)
        return AudioResult::invalid_handle;
    state = record->state;
    return AudioResult::ok;
}

AudioResult AudioBookkeeping::set_3d_min_max_distance(SoundHandle sound, float min_distance, float max_distance)
{
    SoundRecord* record = sound_record(sound);
    if (!record)
        return AudioResult::invalid_handle;
    // The negated comparisons also reject NaN, which fails every comparison. Equal distances are
    // allowed.
    if (!(min_distance >= 0.0f) || !(max_distance >= min_distance))
        return AudioResult::invalid_param;
    record->min_distance = min_distance;
    record->max_distance = max_distance;
    return AudioResult::ok;
}

AudioResult AudioBookkeeping::get_sound_defaults(SoundHandle sound, SoundDefaults& defaults)
{
    const SoundRecord* record = sound_record(sound);
    if (!record)
        return AudioResult::invalid_handle;
    // The defaults can be read and replaced only once the sound is ready; another state gives
    // not_ready and leaves the output untouched.
    if (record->state != OpenState::ready)
        return AudioResult::not_ready;
    defaults = record->defaults;
    return AudioResult::ok;
}

AudioResult AudioBookkeeping::set_sound_defaults(SoundHandle sound, const SoundDefaults& defaults)
{
    SoundRecord* record = sound_record(sound);
    if (!record)
        return AudioResult::invalid_handle;
    if (record->state != OpenState::ready)
        return AudioResult::not_ready;
    // Written as negated range tests so that NaN is refused. Infinity passes the lower bound of
    // the frequency and needs its own test. One bad field rejects the whole set, and nothing is
    // stored.
    if (!is_priority(defaults.priority) || !(defaults.frequency >= 0.0f) || std::isinf(defaults.frequency) ||
        !(defaults.volume >= 0.0f && defaults.volume <= 1.0f) || !(defaults.pan >= -1.0f && defaults.pan <= 1.0f))
        return AudioResult::invalid_param;
    record->defaults = defaults;
    return AudioResult::ok;
}

AudioResult AudioBookkeeping::set_sound_default_priority(SoundHandle sound, int32_t priority)
{
    SoundRecord* record = sound_record(sound);
    if (!record)
        return AudioResult::invalid_handle;
    if (!is_priority(priority))
        return AudioResult::invalid_param;
    // Affects later claims only; channels already playing hold their own copy of the priority.
    record->defaults.priority = priority;
    return AudioResult::ok;
}

AudioResult AudioBookkeeping::get_sound_length(SoundHandle sound, uint32_t& length, TimeUnit unit)
{
    const SoundRecord* record = sound_record(sound);
    if (!record)
        return AudioResult::invalid_handle;
    if (record->state != OpenState::ready)
        return AudioResult::not_ready;
    // 4410000 frames at 44100 Hz give 100000 ms. The product, 4410000000, does not fit in 32 bits,
    // hence the 64-bit step; fractions of a millisecond are dropped. A rate of 0 is divided as 1
    // to avoid division by zero.
    length = unit == TimeUnit::pcm ? record->length_pcm
                                   : static_cast<uint32_t>(static_cast<uint64_t>(record->length_pcm) * 1000u /
                                                           (record->sample_rate > 0 ? record->sample_rate : 1u));
    return AudioResult::ok;
}

// Also works for a free channel, whose handle then names the slot's next use until the serial
// grows. The index is not checked.
ChannelHandle AudioBookkeeping::channel_handle(int32_t index) const
{
    return ChannelHandle{make_handle(m_channels[static_cast<size_t>(index)].serial, static_cast<size_t>(index))};
}

int32_t AudioBookkeeping::channel_index(ChannelHandle channel) const
{
    return static_cast<int32_t>(handle_index(channel.value));
}

// Shares the const lookup; casting const away is valid because this object is not const here.
AudioBookkeeping::ChannelRecord* AudioBookkeeping::channel_record(ChannelHandle channel)
{
    return const_cast<ChannelRecord*>(std::as_const(*this).channel_record(channel));
}

const AudioBookkeeping::ChannelRecord* AudioBookkeeping::channel_record(ChannelHandle channel) const
{
    // Once the system is closed, every channel handle is answered as invalid, whatever its record
    // holds.
    if (check_running() != AudioResult::ok)
        return nullptr;
    return find_live_slot(std::span(m_channels), channel.value, &ChannelRecord::in_use);
}

// Checks everything that can fail before it ends another channel, since an ended channel cannot be
// brought back. On failure index stays -1.
AudioResult AudioBookkeeping::claim_channel_for(SoundHandle sound, bool paused, int32_t& index)
{
    index = -1;
    if (const AudioResult running = check_running(); running != AudioResult::ok)
        return running;
    const SoundRecord* source = sound_record(sound);
    if (!source)
        return AudioResult::invalid_handle;
    if (source->state != OpenState::ready)
        return AudioResult::not_ready;
    const ChannelClaim claim = claim_channel(m_channels, source->defaults.priority);
    if (claim.index < 0)
        return AudioResult::no_free_channel;
    if (claim.taken) {
        end_channel(claim.index, ChannelEndReason::taken);
        // Its end callback may have released the sound or played on the channel.
        source = sound_record(sound);
        if (!source)
            return AudioResult::invalid_handle;
        // The callback has already started something on this channel, and overwriting its record
        // would lose that playback without its end being reported.
        if (m_channels[static_cast<size_t>(claim.index)].in_use)
            return AudioResult::no_free_channel;
    }
    // Position, velocity, user data and end callback are not set here; they keep the defaults that
    // start_channels or end_channel left in the free record.
    ChannelRecord& record = m_channels[static_cast<size_t>(claim.index)];
    record.in_use = true;
    record.sound_index = static_cast<uint32_t>(handle_index(sound.value));
    // Keeps only the bits a channel can change later: a looping 3D sample with mode 0x112 gives
    // channel mode 0x12.
    record.mode = source->mode & (kModeLoopBits | kMode2d | kMode3d);
    record.paused = paused;
    record.volume = source->defaults.volume;
    record.frequency = source->defaults.frequency;
    record.priority = source->defaults.priority;
    // Grows with each claim, so a lower number means an older channel.
    record.start_order = m_next_start_order++;
    index = claim.index;
    return AudioResult::ok;
}

// Frees the record first, so the callback sees a stale handle and a free
// channel, as it would after the channel really stopped.
void AudioBookkeeping::end_channel(int32_t index, ChannelEndReason reason)
{
    // Comes before the reset, so the backend can still read the record of the channel that is
    // ending.
    channel_ending(index, reason);
    ChannelRecord& record = m_channels[static_cast<size_t>(index)];
    // Built before the serial grows, so the callback receives the handle its owner knows, although
    // lookups already refuse it.
    const ChannelHandle handle = channel_handle(index);
    // Callback and user data are copied out because the reset below clears them.
    const ChannelEndCallback callback = record.end_callback;
    void* const user_data = record.user_data;
    const uint32_t serial = record.serial + 1;
    record = ChannelRecord{};
    record.serial = serial;
    // Kept as the last step: the callback may call back into this object and reuse the slot, so
    // the record must not be touched afterwards.
    if (callback)
        callback(handle, user_data);
}

// Free channels get a handle too, which get_channel_index and is_playing accept, while the channel
// setters refuse it until the channel is in use.
AudioResult AudioBookkeeping::get_channel(int32_t index, ChannelHandle& channel)
{
    channel = ChannelHandle{};
    if (const AudioResult running = check_running(); running != AudioResult::ok)
        return running;
    if (index < 0 || static_cast<size_t>(index) >= m_channels.size())
        return AudioResult::invalid_param;
    channel = channel_handle(index);
    return AudioResult::ok;
}

// Does its own check instead of using channel_record, because the channel need not be in use:
// range and serial are enough. A system that is not running gives invalid_handle here, not
// not_initialized.
AudioResult AudioBookkeeping::get_channel_index(ChannelHandle channel, int32_t& index)
{
    if (!channel || check_running() != AudioResult::ok)
        return AudioResult::invalid_handle;
    const size_t slot = handle_index(channel.value);
    if (slot >= m_channels.size() || m_channels[slot].serial != handle_serial(channel.value))
        return AudioResult::invalid_handle;
    index = static_cast<int32_t>(slot);
    return AudioResult::ok;
}

// Answers ok with false only for a free channel's current handle. The handle of a channel that has
// stopped is stale and gives invalid_handle, with playing also false.
AudioResult AudioBookkeeping::is_playing(ChannelHandle channel, bool& playing)
{
    playing = false;
    int32_t index = 0;
    if (const AudioResult result = get_channel_index(channel, index); result != AudioResult::ok)
        return result;
    playing = m_channels[static_cast<size_t>(index)].in_use;
    return AudioResult::ok;
}

AudioResult AudioBookkeeping::stop_channel(ChannelHandle channel)
{
    if (!channel_record(channel))
        return AudioResult::invalid_handle;
    end_channel(channel_index(channel), ChannelEndReason::stopped);
    return AudioResult::ok;
}

AudioResult AudioBookkeeping::set_channel_mode(ChannelHandle channel, uint32_t mode)
{
    ChannelRecord* record = channel_record(channel);
    if (!record)
        return AudioResult::invalid_handle;
    // Loop bits and 2D/3D bits are replaced as separate groups, and a group without bits in the
    // argument is kept. Setting 0x1 on mode 0x12 gives 0x11: looping goes off and 3D stays. Other
    // bits are ignored.
    if ((mode & kModeLoopBits) != 0)
        record->mode = (record->mode & ~kModeLoopBits) | (mode & kModeLoopBits);
    if ((mode & (kMode2d | kMode3d)) != 0)
        record->mode = (record->mode & ~(kMode2d | kMode3d)) | (mode & (kMode2d | kMode3d));
    channel_changed(channel_index(channel), ChannelChange::mode);
    return AudioResult::ok;
}

AudioResult AudioBookkeeping::get_channel_mode(ChannelHandle channel, uint32_t& mode)
{
    const ChannelRecord* record = channel_record(channel);
    if (!record)
        return AudioResult::invalid_handle;
    mode = record->mode;
    return AudioResult::ok;
}

AudioResult AudioBookkeeping::set_channel_3d_attributes(ChannelHandle channel, const AudioVector* position,
                                                        const AudioVector* velocity)
{
    ChannelRecord* record = channel_record(channel);
    if (!record)
        return AudioResult::invalid_handle;
    if (position)
        record->position = *position;
    if (velocity)
        record->velocity = *velocity;
    // A null pointer keeps the old vector, and the hook is called once for both.
    channel_changed(channel_index(channel), ChannelChange::attributes_3d);
    return AudioResult::ok;
}

AudioResult AudioBookkeeping::set_channel_volume(ChannelHandle channel, float volume)
{
    ChannelRecord* record = channel_record(channel);
    if (!record)
        return AudioResult::invalid_handle;
    // Out-of-range volumes are clamped, not refused: 1.5 becomes 1 and -0.2 becomes 0.
    record->volume = volume > 0.0f ? (volume < 1.0f ? volume : 1.0f) : 0.0f;  // NaN goes to 0
    channel_changed(channel_index(channel), ChannelChange::volume);
    return AudioResult::ok;
}

AudioResult AudioBookkeeping::get_channel_volume(ChannelHandle channel, float& volume)
{
    const ChannelRecord* record = channel_record(channel);
    if (!record)
        return AudioResult::invalid_handle;
    volume = record->volume;
    return AudioResult::ok;
}

AudioResult AudioBookkeeping::set_channel_frequency(ChannelHandle channel, float frequency)
{
    ChannelRecord* record = channel_record(channel);
    if (!record)
        return AudioResult::invalid_handle;
    // Refused rather than clamped, unlike the volume. NaN fails the comparison, and 0 is accepted.
    if (!(frequency >= 0.0f) || std::isinf(frequency))
        return AudioResult::invalid_param;
    record->frequency = frequency;
    channel_changed(channel_index(channel), ChannelChange::frequency);
    return AudioResult::ok;
}

AudioResult AudioBookkeeping::get_channel_frequency(ChannelHandle channel, float& frequency)
{
    const ChannelRecord* record = channel_record(channel);
    if (!record)
        return AudioResult::invalid_handle;
    frequency = record->frequency;
    return AudioResult::ok;
}

AudioResult AudioBookkeeping::set_channel_priority(ChannelHandle channel, int32_t priority)
{
    ChannelRecord* record = channel_record(channel);
    if (!record)
        return AudioResult::invalid_handle;
    if (!is_priority(priority))
        return AudioResult::invalid_param;
    // No hook is called: the priority matters when claim_channel next compares the channels.
    record->priority = priority;
    return AudioResult::ok;
}

AudioResult AudioBookkeeping::get_channel_priority(ChannelHandle channel, int32_t& priority)
{
    const ChannelRecord* record = channel_record(channel);
    if (!record)
        return AudioResult::invalid_handle;
    priority = record->priority;
    return AudioResult::ok;
}

AudioResult AudioBookkeeping::set_channel_paused(ChannelHandle channel, bool paused)
{
    ChannelRecord* record = channel_record(channel);
    if (!record)
        return AudioResult::invalid_handle;
    // Stored before the hook, so the backend reads the new state from the record.
    record->paused = paused;
    channel_changed(channel_index(channel), ChannelChange::paused);
    return AudioResult::ok;
}

AudioResult AudioBookkeeping::get_channel_paused(ChannelHandle channel, bool& paused)
{
    const ChannelRecord* record = channel_record(channel);
    if (!record)
        return AudioResult::invalid_handle;
    paused = record->paused;
    return AudioResult::ok;
}

AudioResult AudioBookkeeping::set_channel_user_data(ChannelHandle channel, void* user_data)
{
    ChannelRecord* record = channel_record(channel);
    if (!record)
        return AudioResult::invalid_handle;
    // Only the pointer is kept, and end_channel drops it without freeing anything, so the caller
    // still owns the data. The callback gets the value set at the time the channel ends.
    record->user_data = user_data;
    return AudioResult::ok;
}

AudioResult AudioBookkeeping::get_channel_user_data(ChannelHandle channel, void*& user_data)
{
    const ChannelRecord* record = channel_record(channel);
    if (!record)
        return AudioResult::invalid_handle;
    user_data = record->user_data;
    return AudioResult::ok;
}

AudioResult AudioBookkeeping::set_channel_end_callback(ChannelHandle channel, ChannelEndCallback callback)
{
    ChannelRecord* record = channel_record(channel);
    if (!record)
        return AudioResult::invalid_handle;
    // Belongs to this one playback: end_channel clears it, so the next sound on the channel starts
    // without a callback.
    record->end_callback = callback;
    return AudioResult::ok;
}

AudioResult AudioBookkeeping::get_channel_sound(ChannelHandle channel, SoundHandle& sound)
{
    const ChannelRecord* record = channel_record(channel);
    if (!record)
        return AudioResult::invalid_handle;
    // The handle is rebuilt from the slot's current serial, which works because release_sound ends
    // a sound's channels before it raises that serial.
    sound.value = make_handle(m_sounds[record->sound_index].serial, record->sound_index);
    return AudioResult::ok;
}

AudioResult AudioBookkeeping::create_geometry(int32_t max_polygons, int32_t max_vertices, GeometryHandle& geometry)
{
    // Cleared first, so a failed call does not leave an older handle in the output.
    geometry = GeometryHandle{};
    if (const AudioResult running = check_running(); running != AudioResult::ok)
        return running;
    return m_geometry.create(max_polygons, max_vertices, geometry);
}

// This and the remaining geometry calls pass straight to m_geometry without check_running; only
// creation needs a running system.
AudioResult AudioBookkeeping::add_geometry_polygon(GeometryHandle geometry, float direct_occlusion,
                                                   float reverb_occlusion, bool double_sided, int32_t vertex_count,
                                                   const AudioVector* vertices, int32_t& polygon_index)
{
    return m_geometry.add_polygon(geometry, direct_occlusion, reverb_occlusion, double_sided, vertex_count, vertices,
                                  polygon_index);
}

AudioResult AudioBookkeeping::set_geometry_position(GeometryHandle geometry, const AudioVector& position)
{
    return m_geometry.set_position(geometry, position);
}

AudioResult AudioBookkeeping::set_geometry_rotation(GeometryHandle geometry, const AudioVector& forward,
                                                    const AudioVector& up)
{
    return m_geometry.set_rotation(geometry, forward, up);
}

AudioResult AudioBookkeeping::set_geometry_scale(GeometryHandle geometry, const AudioVector& scale)
{
    return m_geometry.set_scale(geometry, scale);
}

AudioResult AudioBookkeeping::set_geometry_active(GeometryHandle geometry, bool active)
{
    return m_geometry.set_active(geometry, active);
}

AudioResult AudioBookkeeping::release_geometry(GeometryHandle geometry) { return m_geometry.release(geometry); }

}  // namespace zyn::platform
