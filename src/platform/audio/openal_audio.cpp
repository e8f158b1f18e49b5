// The OpenAL backend: start-up, outputs, update, the listener and sounds.

#include "platform/audio/openal_audio.h"

#include <algorithm>
#include <utility>

#include "platform/audio/openal_slots.h"
#include "platform/clock/clock.h"
#include "platform/fs/file_system.h"

namespace zyn::platform {

namespace {

constexpr int32_t kMinSampleRate = 8000;    // Hz
constexpr int32_t kMaxSampleRate = 192000;  // Hz
constexpr int32_t kNoSoundSampleRate = 48000;
// Also keeps the product of nanoseconds and sample rate small: at 192000 Hz it is 1.92e14, far
// inside 64 bits.
constexpr int64_t kMaxMixPerUpdateNs = 1000000000;  // the no-sound output mixes at most 1 s per update

bool loops(uint32_t mode) { return (mode & (kModeLoopNormal | kModeLoopBidi)) != 0; }

}  // namespace

// init and update call the clock without testing it, so an empty one is replaced here. update
// treats its values as nanoseconds.
OpenAlAudio::OpenAlAudio(OpenAlOptions options) : m_options(std::move(options))
{
    if (!m_options.clock)
        m_options.clock = [] { return performance_counter(); };
}

// Closes first if the caller did not; a destructor cannot report the result, so it is dropped. The
// release then also covers a device that was opened but never initialized. Running it a second
// time does no harm, as it finds empty lists and null pointers.
OpenAlAudio::~OpenAlAudio()
{
    if (m_initialized && !m_closed)
        (void)close();
    release_everything();
}

// Opens the device before building the object, so null tells the caller that there is none. The
// open output is kept, and init takes it over when the output is still auto-detect.
std::unique_ptr<OpenAlAudio> OpenAlAudio::open_default_device(OpenAlOptions options)
{
    std::unique_ptr<OpenAlOutput> output = OpenAlOutput::open_device("");
    if (!output)
        return nullptr;
    auto audio = std::make_unique<OpenAlAudio>(std::move(options));
    audio->m_output = std::move(output);
    return audio;
}

std::string OpenAlAudio::describe() const { return "OpenAL Soft " + openal_soft_version(); }

AudioResult OpenAlAudio::get_version(uint32_t& version)
{
    version = kAudioLayerVersion;
    return AudioResult::ok;
}

// The count is ignored; the answer depends only on whether the call came before init.
// set_software_channels, set_speaker_mode and set_buffer_size work the same way.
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
    // The devices are listed anew on each call, so an index is tied to the list of that moment.
    if (driver < 0 || static_cast<size_t>(driver) >= list_openal_devices().size())
        return AudioResult::invalid_param;
    caps = 0;
    speaker_mode = SpeakerMode::stereo;
    return AudioResult::ok;
}

AudioResult OpenAlAudio::get_driver_name(int32_t driver, std::string& name)
{
    // One copy of the list serves both the range check and the access, so a device that disappears
    // in between cannot put the index out of range.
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
    // 0 means no preference and is let through; it reaches the output's start as 0, and the
    // no-sound output replaces it with its own rate. Otherwise 8000 is accepted and 7999 is not.
    if (sample_rate != 0 && (sample_rate < kMinSampleRate || sample_rate > kMaxSampleRate))
        return AudioResult::invalid_param;
    m_sample_rate = sample_rate;
    return AudioResult::ok;
}

AudioResult OpenAlAudio::set_output(int32_t output)
{
    if (m_initialized)
        return AudioResult::already_initialized;
    // Stored before it is checked, so an output refused here is still the chosen one and makes
    // init fail instead of falling back to the earlier choice.
    m_output_kind = output;
    if (output == kOutputAutoDetect || output == kOutputNoSound || output == kOutputLegacyDevice)
        return AudioResult::ok;
    const int32_t device = output - kFirstDeviceOutput;
    // The range is tested before the cast, since a negative device would turn into a huge size_t.
    // kFirstDeviceOutput + 2 means list index 2 and needs at least three devices.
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
    // Lets go of the earlier device before another is opened, for instance when the default device
    // was opened beforehand but the no-sound output was chosen.
    m_output.reset();
    if (m_output_kind == kOutputNoSound) {
        m_output = OpenAlOutput::open_loopback(m_sample_rate > 0 ? m_sample_rate : kNoSoundSampleRate);
    } else if (m_output_kind == kOutputAutoDetect || m_output_kind == kOutputLegacyDevice) {
        m_output = OpenAlOutput::open_device("");
    } else if (m_output_kind >= kFirstDeviceOutput && m_output_kind <= kLastDeviceOutput) {
        const std::vector<std::string> devices = list_openal_devices();
        const size_t device = static_cast<size_t>(m_output_kind - kFirstDeviceOutput);
        // The list may have become shorter since set_output; then m_output stays null and the
        // result is output_failed.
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
    // Sources and filters can be made only once the output is started. On failure the output is
    // dropped, so another init opens it afresh.
    if (!m_output->start(m_sample_rate, max_channels)) {
        m_output.reset();
        return AudioResult::output_failed;
    }
    // One source per channel, as many as the device grants.
    m_voices.clear();
    m_voices.reserve(static_cast<size_t>(max_channels));
    // alGetError returns and clears the recorded error, so the call before alGenSources makes the
    // check after it speak for this source alone. The first failure ends the loop with the voices
    // gathered so far: if 64 were asked for and the 33rd fails, 32 remain.
    for (int32_t i = 0; i < max_channels; ++i) {
        (void)alGetError();
        Voice voice;
        alGenSources(1, &voice.source);
        if (alGetError() != AL_NO_ERROR)
            break;
        if (m_output->has_efx()) {
            alGenFilters(1, &voice.filter);
            alFilteri(voice.filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
        }
        m_voices.push_back(voice);
    }
    if (m_voices.empty()) {
        m_output.reset();
        return AudioResult::output_failed;
    }
    // Given the number of voices obtained and not max_channels, so a channel index never lacks a
    // source.
    start_channels(static_cast<int32_t>(m_voices.size()));
    m_init_flags = flags;
    m_initialized = true;
    m_feeder = std::make_unique<StreamFeeder>(m_options.decoding_thread);
    // Starts the clock here, so the first update does not count the time before init as time to
    // mix.
    m_last_update = m_options.clock();
    m_unrendered_ns = 0;
    apply_listener();
    return AudioResult::ok;
}

AudioResult OpenAlAudio::set_3d_settings(float doppler_scale, float distance_factor, float rolloff_scale)
{
    if (const AudioResult running = check_running(); running != AudioResult::ok)
        return running;
    // Written as negated comparisons so that NaN is refused too, since it fails every comparison.
    if (!(doppler_scale >= 0.0f) || !(distance_factor > 0.0f) || !(rolloff_scale >= 0.0f))
        return AudioResult::invalid_param;
    // The distance factor is units per metre: sound covers that many more units a second.
    constexpr float kSpeedOfSound = 343.3f;  // metres per second
    alDopplerFactor(doppler_scale);
    // A distance factor of 3.28, for units of feet, gives about 1126 units per second.
    alSpeedOfSound(kSpeedOfSound * distance_factor);
    m_rolloff_scale = rolloff_scale;
    // Doppler factor and speed of sound belong to the context and take effect at once, but in
    // OpenAL the rolloff factor belongs to each source, so channels already playing are gone
    // through again.
    for (size_t i = 0; i < m_channels.size(); ++i) {
        if (m_channels[i].in_use)
            apply_spatial_mode(static_cast<int32_t>(i));
    }
    return AudioResult::ok;
}

void OpenAlAudio::shut_down() { release_everything(); }

// The decoding thread goes first (it fills buffers), then the sounds' buffers,
// the sources and filters, and last the context they live in.
void OpenAlAudio::release_everything()
{
    if (m_feeder)
        m_feeder->stop();
    for (SoundData& data : m_sound_data) {
        if (data.buffer)
            alDeleteBuffers(1, &data.buffer);
        data.stream.reset();
    }
    m_sound_data.clear();
    m_sounds.clear();
    for (Voice& voice : m_voices) {
        // OpenAL does not let the buffer of a playing source be changed, so the stop comes before
        // the detach.
        alSourceStop(voice.source);
        alSourcei(voice.source, AL_BUFFER, 0);
        alDeleteSources(1, &voice.source);
        // Filters were made only on devices with EFX, so a voice may have none.
        if (voice.filter)
            alDeleteFilters(1, &voice.filter);
    }
    m_voices.clear();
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
    // A clock that stands still or runs backwards counts as no time passed, never as a negative
    // amount to mix.
    const int64_t elapsed = now > m_last_update ? now - m_last_update : 0;
    m_last_update = now;
    // Without a decoding thread, streams are decoded here, ahead of the mixing, so that the mix
    // below can use the new data.
    if (!m_feeder->has_thread())
        m_feeder->serve();
    if (m_output->is_loopback()) {
        const int64_t rate = m_output->sample_rate();
        // Time that does not make a whole frame is carried over. At 48000 Hz, 10010000 ns hold 480
        // frames, which use up 10000000 ns, and 10000 ns wait for the next update. Without the
        // carry the sound would slowly fall behind the clock. Both divisions round down, so the
        // remainder cannot become negative.
        m_unrendered_ns = std::min(m_unrendered_ns + elapsed, kMaxMixPerUpdateNs);
        const int64_t frames = m_unrendered_ns * rate / 1000000000;
        m_output->render(frames);
        m_unrendered_ns -= frames * 1000000000 / rate;
    }
    for (size_t i = 0; i < m_sounds.size(); ++i) {
        if (m_sounds[i].used)
            refresh_sound(i);
    }
    // Comes after the mixing, so a sound that ended in the frames just rendered is noticed in this
    // same update.
    for (size_t i = 0; i < m_channels.size(); ++i) {
        if (m_channels[i].in_use && has_played_out(static_cast<int32_t>(i)))
            end_channel(static_cast<int32_t>(i), ChannelEndReason::played_out);
    }
    // A separate pass that tests in_use again, as the loop above may have ended channels.
    for (size_t i = 0; i < m_channels.size(); ++i) {
        if (m_channels[i].in_use) {
            update_occlusion(static_cast<int32_t>(i));
            apply_direct_path(static_cast<int32_t>(i));
        }
    }
    return AudioResult::ok;
}

void OpenAlAudio::listener_changed(int32_t listener)
{
    // An OpenAL context has a single listener, so only the first of ours is passed on.
    if (listener == 0)
        apply_listener();
}

AudioResult OpenAlAudio::create_sound(const std::string& path, uint32_t mode, SoundHandle& sound)
{
    sound = SoundHandle{};
    if (const AudioResult running = check_running(); running != AudioResult::ok)
        return running;
    // The resolved path is used just for opening; the record keeps the path as the caller wrote
    // it.
    const std::string resolved = resolve_path(path);
    const bool streamed = (mode & kModeStream) != 0;
    const bool non_blocking = (mode & kModeNonBlocking) != 0;
    SoundRecord record;
    record.path = path;
    record.mode = mode;
    SoundData data;
    data.is_stream = streamed;
    if (streamed || non_blocking) {
        // Opened by the decoding side: now on this thread when blocking, else
        // there, and the failure shows in the open state.
        data.stream = std::make_shared<AudioStream>(resolved, !streamed, loops(mode));
        record.state = OpenState::loading;
        // A blocking stream is opened on this thread, and a failure returns before add_sound, so
        // no sound is registered for it.
        if (!non_blocking) {
            if (const AudioResult opened = m_feeder->open_now(*data.stream); opened != AudioResult::ok)
                return opened;
        }
        // A stream goes to the feeder in either case, since it needs decoding while it plays; a
        // whole sample goes there only while it still has to be loaded.
        if (streamed || data.stream->state.load() == OpenState::loading)
            m_feeder->add(data.stream);
    } else {
        SoundDecoder decoder;
        if (const AudioResult opened = decoder.open(resolved); opened != AudioResult::ok)
            return opened;
        const ALenum format = openal_format(decoder.channels());
        std::vector<int16_t> samples;
        if (!format || !decoder.read_all(samples))
            return AudioResult::bad_format;
        record.sample_rate = decoder.sample_rate();
        // Length in frames, not single values: 88200 stereo samples make 44100. The division comes
        // after the format check has refused channel counts without an OpenAL format.
        record.length_pcm = static_cast<uint32_t>(samples.size() / static_cast<size_t>(decoder.channels()));
        record.defaults.frequency = static_cast<float>(record.sample_rate);
        data.file_channels = decoder.channels();
        alGenBuffers(1, &data.buffer);
        // OpenAL copies the samples, so the vector may go away when this block ends.
        alBufferData(data.buffer, format, samples.data(), static_cast<ALsizei>(samples.size() * sizeof(int16_t)),
                     static_cast<ALsizei>(record.sample_rate));
    }
    sound = add_sound(std::move(record));
    const size_t index = sound_index(sound);
    // m_sound_data runs parallel to m_sounds under the same index, so it has to grow before the
    // entry is stored.
    m_sound_data.resize(m_sounds.size());
    m_sound_data[index] = std::move(data);
    // A stream opened by blocking is finished already, so its rate and length are taken on now and
    // not at the next update. Sounds decoded above are not in the loading state and return at
    // once.
    refresh_sound(index);
    return AudioResult::ok;
}

// A non-blocking sound whose opening finished takes on what was read.
void OpenAlAudio::refresh_sound(size_t index)
{
    SoundRecord& sound = m_sounds[index];
    SoundData& data = m_sound_data[index];
    if (sound.state != OpenState::loading || !data.stream)
        return;
    AudioStream& stream = *data.stream;
    // Read once, so the tests below judge the same value even if the decoding thread changes it
    // meanwhile. The stream's other fields are read only after the state has left loading.
    const OpenState state = stream.state.load();
    if (state == OpenState::loading)
        return;
    // A failure is taken over as well, which is how the caller of a non-blocking open learns of
    // it; rate and length then stay as they were.
    sound.state = state;
    if (state != OpenState::ready)
        return;
    sound.sample_rate = stream.sample_rate;
    sound.length_pcm = stream.length_pcm;
    sound.defaults.frequency = static_cast<float>(stream.sample_rate);
    data.file_channels = stream.channels;
    if (stream.whole_sample) {
        // Moves the buffer's ownership: the stream is left with 0, so the sound alone holds the
        // name and sound_releasing deletes it.
        data.buffer = std::exchange(stream.sample_buffer, 0);
        data.stream.reset();
    }
}

void OpenAlAudio::sound_releasing(size_t index)
{
    // The stream leaves the feeder before its data is dropped, so no more decoding is done for a
    // released sound. The entry is emptied and not erased, which would shift the indexes of the
    // sounds after it.
    SoundData& data = m_sound_data[index];
    if (data.stream)
        m_feeder->remove(data.stream.get());
    if (data.buffer)
        alDeleteBuffers(1, &data.buffer);
    data = SoundData{};
}

}  // namespace zyn::platform
