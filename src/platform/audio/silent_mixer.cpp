/*
 * Stands in for an audio device without making a sound: it answers set-up queries from its options
 * and moves channels on by the clock. The set-up calls, init included, are logged as text in
 * m_start_calls before they are judged, so refused ones appear as well. After a successful init,
 * create_sound adds sounds from what the file reader reports, and each update() advances the
 * channels and then counts down pending opens. m_positions runs parallel to m_channels and
 * m_openings to m_sounds, so their indexes must stay in step.
 */
#include "platform/audio/silent_mixer.h"

#include <cmath>
#include <utility>

#include "platform/audio/sound_file_info.h"
#include "platform/clock/clock.h"
#include "platform/fs/file_system.h"

namespace zyn::platform {

namespace {

// Builds one log entry, the call's name followed by its numbers: "set_buffer_size", 1024 and 4
// give "set_buffer_size 1024 4". The wide parameter keeps unsigned flags with the top bit set from
// printing as negative.
std::string call_text(const char* name, long long a) { return std::string(name) + " " + std::to_string(a); }

std::string call_text(const char* name, long long a, long long b)
{
    return call_text(name, a) + " " + std::to_string(b);
}

}  // namespace

SilentMixer::SilentMixer(SilentMixerOptions options) : m_options(std::move(options))
{
    // With the default in place, init and update can call the clock unchecked. A clock passed in
    // must count nanoseconds, as update divides by 1e9.
    if (!m_options.clock)
        m_options.clock = [] { return performance_counter(); };
}

SilentMixer::~SilentMixer() = default;

AudioResult SilentMixer::get_version(uint32_t& version)
{
    version = m_options.version;
    return AudioResult::ok;
}

AudioResult SilentMixer::set_hardware_channels(int32_t count)
{
    // The count goes into the log and nowhere else; the answer depends just on whether init has
    // succeeded.
    m_start_calls.push_back(call_text("set_hardware_channels", count));
    return m_initialized ? AudioResult::already_initialized : AudioResult::ok;
}

AudioResult SilentMixer::set_software_channels(int32_t count)
{
    m_start_calls.push_back(call_text("set_software_channels", count));
    return m_initialized ? AudioResult::already_initialized : AudioResult::ok;
}

AudioResult SilentMixer::get_driver_count(int32_t& count)
{
    count = m_options.driver_count;
    return AudioResult::ok;
}

AudioResult SilentMixer::get_driver_caps(int32_t driver, uint32_t& caps, SpeakerMode& speaker_mode)
{
    // Valid drivers run from 0 to driver_count - 1 and all share the same answers. On a bad index
    // the outputs are left as they were.
    if (driver < 0 || driver >= m_options.driver_count)
        return AudioResult::invalid_param;
    caps = m_options.driver_caps;
    speaker_mode = m_options.driver_speaker_mode;
    return AudioResult::ok;
}

AudioResult SilentMixer::get_driver_name(int32_t driver, std::string& name)
{
    if (driver < 0 || driver >= m_options.driver_count)
        return AudioResult::invalid_param;
    name = m_options.driver_name;
    return AudioResult::ok;
}

AudioResult SilentMixer::set_speaker_mode(SpeakerMode mode)
{
    m_start_calls.push_back(call_text("set_speaker_mode", static_cast<int32_t>(mode)));
    if (m_initialized)
        return AudioResult::already_initialized;
    // Kept only when accepted, since init hands it to init_answer; a refused call leaves the
    // earlier mode in force.
    m_speaker_mode = mode;
    return AudioResult::ok;
}

AudioResult SilentMixer::set_buffer_size(uint32_t samples_per_buffer, int32_t buffer_count)
{
    m_start_calls.push_back(call_text("set_buffer_size", samples_per_buffer, buffer_count));
    return m_initialized ? AudioResult::already_initialized : AudioResult::ok;
}

AudioResult SilentMixer::set_software_format(int32_t sample_rate, SampleFormat format, int32_t output_channels,
                                             int32_t max_input_channels, Resampler resampler)
{
    // Logs five numbers in parameter order, the enums as their integer values.
    m_start_calls.push_back(call_text("set_software_format", sample_rate, static_cast<int32_t>(format)) + " " +
                            std::to_string(output_channels) + " " + std::to_string(max_input_channels) + " " +
                            std::to_string(static_cast<int32_t>(resampler)));
    return m_initialized ? AudioResult::already_initialized : AudioResult::ok;
}

AudioResult SilentMixer::set_output(int32_t output)
{
    m_start_calls.push_back(call_text("set_output", output));
    if (m_initialized)
        return AudioResult::already_initialized;
    // Like the speaker mode, kept for init_answer to judge.
    m_output = output;
    return AudioResult::ok;
}

AudioResult SilentMixer::init(int32_t max_channels, uint32_t flags)
{
    m_start_calls.push_back(call_text("init", max_channels, flags));
    // Checked before the channel count, so a second init reports already_initialized even with a
    // count of 0.
    if (m_initialized)
        return AudioResult::already_initialized;
    if (max_channels <= 0)
        return AudioResult::invalid_param;
    // Lets the options refuse a combination of output, channel count and speaker mode. A refusal
    // returns before any state changes, so the caller can choose other settings and call init
    // again.
    if (m_options.init_answer) {
        const AudioResult answer = m_options.init_answer(m_output, max_channels, m_speaker_mode);
        if (answer != AudioResult::ok)
            return answer;
    }
    m_initialized = true;
    m_init_flags = flags;
    start_channels(max_channels);
    // One position in frames for each channel, with fractions.
    m_positions.assign(static_cast<size_t>(max_channels), 0.0);
    // Starting point for the first update, which would otherwise count all the time on the clock
    // before init.
    m_last_update = m_options.clock();
    return AudioResult::ok;
}

AudioResult SilentMixer::set_3d_settings(float doppler_scale, float distance_factor, float rolloff_scale)
{
    // The three scales are only logged, with six decimals each, so 1 appears as 1.000000.
    m_start_calls.push_back("set_3d_settings " + std::to_string(doppler_scale) + " " + std::to_string(distance_factor) +
                            " " + std::to_string(rolloff_scale));
    return check_running();
}

AudioResult SilentMixer::update()
{
    if (const AudioResult running = check_running(); running != AudioResult::ok)
        return running;
    const int64_t now = m_options.clock();
    // A clock that went backwards counts as no time passed, and the next update measures from the
    // new, lower value.
    const int64_t elapsed = now > m_last_update ? now - m_last_update : 0;
    m_last_update = now;
    // Nanoseconds become seconds: 16000000 gives 0.016.
    advance(static_cast<double>(elapsed) / 1e9);
    finish_openings();
    return AudioResult::ok;
}

// Moves every unpaused channel on by the time passed at its own frequency; a
// channel that does not loop ends once it reaches its sound's length.
void SilentMixer::advance(double seconds)
{
    for (size_t i = 0; i < m_channels.size(); ++i) {
        const ChannelRecord& channel = m_channels[i];
        if (!channel.in_use || channel.paused)
            continue;
        const double length = m_sounds[channel.sound_index].length_pcm;
        double& position = m_positions[i];
        // The fraction is kept, so frequent short updates lose nothing: 0.016 seconds at 44100 Hz
        // adds 705.6 frames.
        position += seconds * static_cast<double>(channel.frequency);
        const bool loops = (channel.mode & (kModeLoopNormal | kModeLoopBidi)) != 0;
        if (loops) {
            // fmod with a length of 0 would yield NaN, hence the check. Several passes in one step
            // are handled too: position 2300 in a sound of 1000 frames becomes 300. Both loop
            // modes wrap the same way.
            if (length > 0.0)
                position = std::fmod(position, length);
        } else if (position >= length) {
            // A sound of length 0 gets here at the first update of its channel, even when no time
            // has passed.
            end_channel(static_cast<int32_t>(i), ChannelEndReason::played_out);
        }
    }
}

void SilentMixer::finish_openings()
{
    for (size_t i = 0; i < m_sounds.size(); ++i) {
        SoundRecord& sound = m_sounds[i];
        if (!sound.used || sound.state != OpenState::loading)
            continue;
        // Counts updates, not time: with a count of 3 the third update settles the state, which
        // becomes ready or error as create_sound decided.
        if (--m_openings[i].updates_until_open <= 0)
            sound.state = m_openings[i].state_when_open;
    }
}

AudioResult SilentMixer::create_sound(const std::string& path, uint32_t mode, SoundHandle& sound)
{
    // Cleared first, so each failure below leaves the caller with an empty handle.
    sound = SoundHandle{};
    if (const AudioResult running = check_running(); running != AudioResult::ok)
        return running;
    const SoundFileInfo info = read_sound_file_info(resolve_path(path), m_options.other_frequency,
                                                    m_options.other_length_pcm);
    const bool non_blocking = (mode & kModeNonBlocking) != 0;
    // A blocking open reports its failure at once; a non-blocking one through its open state.
    if (!non_blocking && info.status == SoundFileStatus::missing)
        return AudioResult::file_not_found;
    if (!non_blocking && info.status == SoundFileStatus::bad_format)
        return AudioResult::bad_format;

    SoundRecord record;
    record.path = path;
    record.mode = mode;
    record.defaults.frequency = info.frequency;
    record.sample_rate = static_cast<uint32_t>(info.frequency);
    record.length_pcm = info.length_pcm;
    Opening opening;
    // The outcome is known already and merely held back while a non-blocking open pretends to
    // load.
    opening.state_when_open = info.status == SoundFileStatus::ok ? OpenState::ready : OpenState::error;
    // With no updates to wait for, a non-blocking open settles at once, and may then carry the
    // error state straight away.
    if (non_blocking && m_options.stream_open_updates > 0) {
        record.state = OpenState::loading;
        opening.updates_until_open = m_options.stream_open_updates;
    } else {
        record.state = opening.state_when_open;
    }
    sound = add_sound(std::move(record));
    // The sound's slot is known only after add_sound, so the openings grow to match here. The
    // assignment then replaces whatever that slot held.
    m_openings.resize(m_sounds.size());
    m_openings[sound_index(sound)] = opening;
    return AudioResult::ok;
}

// Lists the paths as they were passed to create_sound, not resolved, in slot order; a sound
// created twice appears twice.
std::vector<std::string> SilentMixer::live_sound_paths() const
{
    std::vector<std::string> paths;
    for (const SoundRecord& sound : m_sounds) {
        if (sound.used)
            paths.push_back(sound.path);
    }
    return paths;
}

}  // namespace zyn::platform
