// The OpenAL backend: start-up, outputs, update, the listener and sounds.

#include "platform/audio/openal_audio.h"

#include <algorithm>
#include <utility>

#include "platform/audio/openal_slots.h"
#include "platform/clock/clock.h"
#include "platform/fs/file_system.h"

namespace platform {

using audio_handles::handle_index;
using audio_handles::handle_serial;
using audio_handles::make_handle;

namespace {

constexpr int32_t kMinSampleRate = 8000;     // Hz
constexpr int32_t kMaxSampleRate = 192000;   // Hz
constexpr int32_t kNoSoundSampleRate = 48000;
constexpr int64_t kMaxMixPerUpdateNs = 1000000000;  // the no-sound output mixes at most 1 s per update

bool loops(uint32_t mode)
{
    return (mode & (kModeLoopNormal | kModeLoopBidi)) != 0;
}

}  // namespace

OpenAlAudio::OpenAlAudio(OpenAlOptions options) : m_options(std::move(options))
{
    if (!m_options.clock)
        m_options.clock = [] { return performance_counter(); };
}

OpenAlAudio::~OpenAlAudio()
{
    if (m_initialized && !m_closed)
        (void)close();
    release_everything();
}

std::unique_ptr<OpenAlAudio> OpenAlAudio::open_default_device(OpenAlOptions options)
{
    std::unique_ptr<OpenAlOutput> output = OpenAlOutput::open_device("");
    if (!output)
        return nullptr;
    auto audio = std::make_unique<OpenAlAudio>(std::move(options));
    audio->m_output = std::move(output);
    return audio;
}

AudioResult OpenAlAudio::check_running() const
{
    return m_initialized && !m_closed ? AudioResult::ok : AudioResult::not_initialized;
}

AudioResult OpenAlAudio::get_version(uint32_t& version)
{
    version = kAudioLayerVersion;
    return AudioResult::ok;
}

AudioResult OpenAlAudio::set_hardware_channels(int32_t)
{
    return m_initialized ? AudioResult::already_initialized : AudioResult::ok;
}

AudioResult OpenAlAudio::set_software_channels(int32_t)
{
    return m_initialized ? AudioResult::already_initialized : AudioResult::ok;
}

AudioResult OpenAlAudio::get_driver_count(int32_t& count)
{
    count = static_cast<int32_t>(list_openal_devices().size());
    return AudioResult::ok;
}

AudioResult OpenAlAudio::get_driver_caps(int32_t driver, uint32_t& caps, SpeakerMode& speaker_mode)
{
    if (driver < 0 || static_cast<size_t>(driver) >= list_openal_devices().size())
        return AudioResult::invalid_param;
    caps = 0;
    speaker_mode = SpeakerMode::stereo;
    return AudioResult::ok;
}

AudioResult OpenAlAudio::get_driver_name(int32_t driver, std::string& name)
{
    const std::vector<std::string> devices = list_openal_devices();
    if (driver < 0 || static_cast<size_t>(driver) >= devices.size())
        return AudioResult::invalid_param;
    name = devices[static_cast<size_t>(driver)];
    return AudioResult::ok;
}

AudioResult OpenAlAudio::set_speaker_mode(SpeakerMode)
{
    return m_initialized ? AudioResult::already_initialized : AudioResult::ok;
}

AudioResult OpenAlAudio::set_buffer_size(uint32_t, int32_t)
{
    return m_initialized ? AudioResult::already_initialized : AudioResult::ok;
}

AudioResult OpenAlAudio::set_software_format(int32_t sample_rate, SampleFormat, int32_t, int32_t, Resampler)
{
    if (m_initialized)
        return AudioResult::already_initialized;
    if (sample_rate != 0 && (sample_rate < kMinSampleRate || sample_rate > kMaxSampleRate))
        return AudioResult::invalid_param;
    m_sample_rate = sample_rate;
    return AudioResult::ok;
}

AudioResult OpenAlAudio::set_output(int32_t output)
{
    if (m_initialized)
        return AudioResult::already_initialized;
    m_output_kind = output;
    if (output == kOutputAutoDetect || output == kOutputNoSound || output == kOutputLegacyDevice)
        return AudioResult::ok;
    const int32_t device = output - kFirstDeviceOutput;
    if (output >= kFirstDeviceOutput && output <= kLastDeviceOutput &&
        static_cast<size_t>(device) < list_openal_devices().size())
        return AudioResult::ok;
    return AudioResult::unsupported;  // init will refuse it
}

// The device of the chosen output; the default device opened beforehand
// serves the auto-detect output.
AudioResult OpenAlAudio::open_output()
{
    if (m_output && m_output_kind == kOutputAutoDetect)
        return AudioResult::ok;
    m_output.reset();
    if (m_output_kind == kOutputNoSound) {
        m_output = OpenAlOutput::open_loopback(m_sample_rate > 0 ? m_sample_rate : kNoSoundSampleRate);
    } else if (m_output_kind == kOutputAutoDetect || m_output_kind == kOutputLegacyDevice) {
        m_output = OpenAlOutput::open_device("");
    } else if (m_output_kind >= kFirstDeviceOutput && m_output_kind <= kLastDeviceOutput) {
        const std::vector<std::string> devices = list_openal_devices();
        const size_t device = static_cast<size_t>(m_output_kind - kFirstDeviceOutput);
        if (device < devices.size())
            m_output = OpenAlOutput::open_device(devices[device]);
    }
    return m_output ? AudioResult::ok : AudioResult::output_failed;
}

AudioResult OpenAlAudio::init(int32_t max_channels, uint32_t flags)
{
    if (m_initialized)
        return AudioResult::already_initialized;
    if (max_channels <= 0)
        return AudioResult::invalid_param;
    if (const AudioResult opened = open_output(); opened != AudioResult::ok)
        return opened;
    if (!m_output->start(m_sample_rate, max_channels)) {
        m_output.reset();
        return AudioResult::output_failed;
    }
    // One source per channel, as many as the device grants.
    m_channels.clear();
    m_channels.reserve(static_cast<size_t>(max_channels));
    for (int32_t i = 0; i < max_channels; ++i) {
        (void)alGetError();
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR)
            break;
        ChannelSlot slot;
        slot.source = source;
        if (m_output->has_efx()) {
            alGenFilters(1, &slot.filter);
            alFilteri(slot.filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
        }
        m_channels.push_back(slot);
    }
    if (m_channels.empty()) {
        m_output.reset();
        return AudioResult::output_failed;
    }
    m_init_flags = flags;
    m_initialized = true;
    m_feeder = std::make_unique<StreamFeeder>(m_options.decoding_thread);
    m_last_update = m_options.clock();
    m_unrendered_ns = 0;
    apply_listener();
    return AudioResult::ok;
}

AudioResult OpenAlAudio::set_3d_settings(float doppler_scale, float distance_factor, float rolloff_scale)
{
    if (const AudioResult running = check_running(); running != AudioResult::ok)
        return running;
    if (!(doppler_scale >= 0.0f) || !(distance_factor > 0.0f) || !(rolloff_scale >= 0.0f))
        return AudioResult::invalid_param;
    // The distance factor is units per metre: sound covers that many more units a second.
    constexpr float kSpeedOfSound = 343.3f;  // metres per second
    alDopplerFactor(doppler_scale);
    alSpeedOfSound(kSpeedOfSound * distance_factor);
    m_rolloff_scale = rolloff_scale;
    for (ChannelSlot& channel : m_channels) {
        if (channel.in_use)
            apply_spatial_mode(channel);
    }
    return AudioResult::ok;
}

AudioResult OpenAlAudio::close()
{
    if (!m_initialized || m_closed)
        return AudioResult::not_initialized;
    for (size_t i = 0; i < m_channels.size(); ++i) {
        if (m_channels[i].in_use)
            end_channel(static_cast<int32_t>(i), ChannelEndReason::closed);
    }
    release_everything();
    m_closed = true;
    return AudioResult::ok;
}

// The decoding thread goes first (it fills buffers), then the sounds' buffers,
// the sources and filters, and last the context they live in.
void OpenAlAudio::release_everything()
{
    if (m_feeder)
        m_feeder->stop();
    for (SoundSlot& sound : m_sounds) {
        if (sound.buffer)
            alDeleteBuffers(1, &sound.buffer);
        sound.stream.reset();
    }
    m_sounds.clear();
    for (ChannelSlot& channel : m_channels) {
        alSourceStop(channel.source);
        alSourcei(channel.source, AL_BUFFER, 0);
        alDeleteSources(1, &channel.source);
        if (channel.filter)
            alDeleteFilters(1, &channel.filter);
    }
    m_channels.clear();
    m_geometry.clear();
    m_feeder.reset();
    m_output.reset();
}

AudioResult OpenAlAudio::update()
{
    if (const AudioResult running = check_running(); running != AudioResult::ok)
        return running;
    const int64_t now = m_options.clock();
    const int64_t elapsed = now > m_last_update ? now - m_last_update : 0;
    m_last_update = now;
    if (!m_feeder->has_thread())
        m_feeder->serve();
    if (m_output->is_loopback()) {
        const int64_t rate = m_output->sample_rate();
        m_unrendered_ns = std::min(m_unrendered_ns + elapsed, kMaxMixPerUpdateNs);
        const int64_t frames = m_unrendered_ns * rate / 1000000000;
        m_output->render(frames);
        m_unrendered_ns -= frames * 1000000000 / rate;
    }
    for (SoundSlot& sound : m_sounds) {
        if (sound.used)
            adopt_opened(sound);
    }
    for (size_t i = 0; i < m_channels.size(); ++i) {
        if (m_channels[i].in_use && has_played_out(m_channels[i]))
            end_channel(static_cast<int32_t>(i), ChannelEndReason::played_out);
    }
    for (ChannelSlot& channel : m_channels) {
        if (channel.in_use) {
            update_occlusion(channel);
            apply_direct_path(channel);
        }
    }
    return AudioResult::ok;
}

AudioResult OpenAlAudio::get_channels_playing(int32_t& count)
{
    count = 0;
    for (const ChannelSlot& channel : m_channels)
        count += channel.in_use ? 1 : 0;
    return check_running();
}

AudioResult OpenAlAudio::set_listener(int32_t listener, const AudioVector* position, const AudioVector* velocity,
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
    if (listener == 0)
        apply_listener();
    return AudioResult::ok;
}

OpenAlAudio::SoundSlot* OpenAlAudio::find_sound(SoundHandle sound)
{
    if (!sound)
        return nullptr;
    const size_t index = handle_index(sound.value);
    if (index >= m_sounds.size())
        return nullptr;
    SoundSlot& slot = m_sounds[index];
    return slot.used && slot.serial == handle_serial(sound.value) ? &slot : nullptr;
}

AudioResult OpenAlAudio::create_sound(const std::string& path, uint32_t mode, SoundHandle& sound)
{
    sound = SoundHandle{};
    if (const AudioResult running = check_running(); running != AudioResult::ok)
        return running;
    const std::string resolved = resolve_path(path);
    const bool streamed = (mode & kModeStream) != 0;
    const bool non_blocking = (mode & kModeNonBlocking) != 0;
    SoundSlot created;
    created.used = true;
    created.path = path;
    created.mode = mode;
    created.is_stream = streamed;
    if (streamed || non_blocking) {
        // Opened by the decoding side: now on this thread when blocking, else
        // there, and the failure shows in the open state.
        created.stream = std::make_shared<AudioStream>(resolved, !streamed, loops(mode));
        created.state = OpenState::loading;
        if (!non_blocking) {
            if (const AudioResult opened = m_feeder->open_now(*created.stream); opened != AudioResult::ok)
                return opened;
        }
        if (streamed || created.stream->state.load() == OpenState::loading)
            m_feeder->add(created.stream);
    } else {
        SoundDecoder decoder;
        if (const AudioResult opened = decoder.open(resolved); opened != AudioResult::ok)
            return opened;
        const ALenum format = openal_format(decoder.channels());
        std::vector<int16_t> samples;
        if (!format || !decoder.read_all(samples))
            return AudioResult::bad_format;
        created.sample_rate = decoder.sample_rate();
        created.file_channels = decoder.channels();
        created.length_pcm = static_cast<uint32_t>(samples.size() / static_cast<size_t>(decoder.channels()));
        created.defaults.frequency = static_cast<float>(created.sample_rate);
        alGenBuffers(1, &created.buffer);
        alBufferData(created.buffer, format, samples.data(), static_cast<ALsizei>(samples.size() * sizeof(int16_t)),
                     static_cast<ALsizei>(created.sample_rate));
    }

    size_t index = 0;
    while (index < m_sounds.size() && m_sounds[index].used)
        ++index;
    if (index == m_sounds.size())
        m_sounds.emplace_back();
    created.serial = m_sounds[index].serial;
    m_sounds[index] = std::move(created);
    adopt_opened(m_sounds[index]);
    sound.value = make_handle(m_sounds[index].serial, index);
    return AudioResult::ok;
}

void OpenAlAudio::adopt_opened(SoundSlot& sound)
{
    if (sound.state != OpenState::loading || !sound.stream)
        return;
    AudioStream& stream = *sound.stream;
    const OpenState state = stream.state.load();
    if (state == OpenState::loading)
        return;
    sound.state = state;
    if (state != OpenState::ready)
        return;
    sound.sample_rate = stream.sample_rate;
    sound.file_channels = stream.channels;
    sound.length_pcm = stream.length_pcm;
    sound.defaults.frequency = static_cast<float>(stream.sample_rate);
    if (stream.whole_sample) {
        sound.buffer = std::exchange(stream.sample_buffer, 0);
        sound.stream.reset();
    }
}

AudioResult OpenAlAudio::release_sound(SoundHandle sound)
{
    if (!find_sound(sound))
        return AudioResult::invalid_handle;
    const uint32_t index = static_cast<uint32_t>(handle_index(sound.value));
    for (size_t i = 0; i < m_channels.size(); ++i) {
        if (m_channels[i].in_use && m_channels[i].sound_index == index)
            end_channel(static_cast<int32_t>(i), ChannelEndReason::sound_released);
    }
    // An end callback may have released it already.
    SoundSlot* slot = find_sound(sound);
    if (!slot)
        return AudioResult::ok;
    if (slot->stream)
        m_feeder->remove(slot->stream.get());
    if (slot->buffer)
        alDeleteBuffers(1, &slot->buffer);
    const uint32_t serial = slot->serial + 1;
    *slot = SoundSlot{};
    slot->serial = serial;
    return AudioResult::ok;
}

AudioResult OpenAlAudio::get_open_state(SoundHandle sound, OpenState& state)
{
    SoundSlot* slot = find_sound(sound);
    if (!slot)
        return AudioResult::invalid_handle;
    adopt_opened(*slot);
    state = slot->state;
    return AudioResult::ok;
}

AudioResult OpenAlAudio::set_3d_min_max_distance(SoundHandle sound, float min_distance, float max_distance)
{
    SoundSlot* slot = find_sound(sound);
    if (!slot)
        return AudioResult::invalid_handle;
    if (!(min_distance >= 0.0f) || !(max_distance >= min_distance))
        return AudioResult::invalid_param;
    slot->min_distance = min_distance;
    slot->max_distance = max_distance;
    return AudioResult::ok;
}

AudioResult OpenAlAudio::get_sound_defaults(SoundHandle sound, SoundDefaults& defaults)
{
    SoundSlot* slot = find_sound(sound);
    if (!slot)
        return AudioResult::invalid_handle;
    adopt_opened(*slot);
    if (slot->state != OpenState::ready)
        return AudioResult::not_ready;
    defaults = slot->defaults;
    return AudioResult::ok;
}

AudioResult OpenAlAudio::set_sound_defaults(SoundHandle sound, const SoundDefaults& defaults)
{
    SoundSlot* slot = find_sound(sound);
    if (!slot)
        return AudioResult::invalid_handle;
    adopt_opened(*slot);
    if (slot->state != OpenState::ready)
        return AudioResult::not_ready;
    if (defaults.priority < 0 || defaults.priority > 256 || !(defaults.frequency >= 0.0f) ||
        !(defaults.volume >= 0.0f && defaults.volume <= 1.0f) || !(defaults.pan >= -1.0f && defaults.pan <= 1.0f))
        return AudioResult::invalid_param;
    slot->defaults = defaults;
    return AudioResult::ok;
}

AudioResult OpenAlAudio::set_sound_default_priority(SoundHandle sound, int32_t priority)
{
    SoundSlot* slot = find_sound(sound);
    if (!slot)
        return AudioResult::invalid_handle;
    if (priority < 0 || priority > 256)
        return AudioResult::invalid_param;
    slot->defaults.priority = priority;
    return AudioResult::ok;
}

AudioResult OpenAlAudio::get_sound_length(SoundHandle sound, uint32_t& length, TimeUnit unit)
{
    SoundSlot* slot = find_sound(sound);
    if (!slot)
        return AudioResult::invalid_handle;
    adopt_opened(*slot);
    if (slot->state != OpenState::ready)
        return AudioResult::not_ready;
    length = unit == TimeUnit::pcm ? slot->length_pcm
                                   : static_cast<uint32_t>(static_cast<uint64_t>(slot->length_pcm) * 1000u /
                                                           std::max<uint32_t>(slot->sample_rate, 1));
    return AudioResult::ok;
}

}  // namespace platform
