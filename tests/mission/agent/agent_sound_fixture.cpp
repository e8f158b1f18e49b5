/*
 * Builds a small module of silent samples in a temporary folder and runs the program's sound
 * system on it. The constructor saves the shared state first, then writes the files, enters the
 * game folder and selects the module; starting the system and reading its sounds come last, as
 * they depend on all of that. Tests then look up channels by sample file through the mixer. The
 * destructor releases the system and puts the saved values back.
 */
#include "mission/agent/agent_sound_fixture.h"

#include <algorithm>
#include <filesystem>

#include "core/files/current_module.h"

namespace zyn::mission {

namespace {

// A mono 8-bit WAVE file of `frames` frames at 8000 Hz.
std::string wave_bytes(uint32_t frames)
{
    // Numbers in a WAVE file are little-endian, so the low byte goes out first.
    auto u32 = [](std::string& out, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [](std::string& out, uint16_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>(v >> 8));
    };
    const uint32_t rate = 8000;
    std::string out = "RIFF";
    // The size of all that follows this field: 36 bytes of headers and one byte per frame, so 8036
    // for 8000 frames.
    u32(out, 36 + frames);
    out += "WAVEfmt ";
    u32(out, 16);
    u16(out, 1);
    u16(out, 1);
    u32(out, rate);
    // Bytes per second equal the rate, because a mono 8-bit frame is one byte.
    u32(out, rate);
    u16(out, 1);
    u16(out, 8);
    out += "data";
    u32(out, frames);
    // 8-bit samples are unsigned, so silence is the middle value 0x80, not 0.
    out.append(frames, static_cast<char>(0x80));
    return out;
}

}  // namespace

ProgramSilentSound::ProgramSilentSound(const std::vector<std::string>& sound_names)
    : m_saved_switches(sound::sound_switches()), m_saved_module_path(core::module_selection().module_path)
{
    // Copied at once, since setenv below may invalidate the pointer. An empty optional means the
    // variable was not set.
    if (const char* audio = std::getenv("ZYN2_AUDIO"))
        m_saved_audio = audio;
    std::copy(std::begin(sound::sound_system().engine_sound_relay_distances),
              std::end(sound::sound_system().engine_sound_relay_distances), m_saved_distances.begin());
    setenv("ZYN2_AUDIO", "silent", 1);
    sound::sound_switches() = {.sound = true, .music = false};
    config::settings::sound = config::settings::SoundSettings();
    std::string samples = std::to_string(sound_names.size()) + "\n";
    std::string sounds = std::to_string(sound_names.size()) + "\n";
    for (size_t i = 0; i < sound_names.size(); ++i) {
        m_home.write_file("game/Modules/Snd/Sounds/" + sound_names[i] + ".wav", wave_bytes(8000));
        samples += sound_names[i] + ".wav 0\n";
        // The index i ties a sound to its sample: the second name gets sample 1, the second line
        // of the samples list.
        sounds += sound_names[i] + " 0 1 " + std::to_string(i) + " 0\n";
    }
    m_home.write_file("game/Modules/Snd/sounds.txt", "soundsfile version 3\n" + samples + sounds);
    // The module path below is relative, so the current folder must be the game folder before
    // anything is loaded.
    std::filesystem::current_path(m_home.path() + "/game");
    core::module_selection().module_path = "Modules\\Snd\\";
    sound::sound_system().start();
    sound::load_sounds_file();
}

ProgramSilentSound::~ProgramSilentSound()
{
    std::copy(m_saved_distances.begin(), m_saved_distances.end(),
              std::begin(sound::sound_system().engine_sound_relay_distances));
    sound::sound_system().release();
    sound::sound_system().samples.clear();
    sound::sound_system().sounds.clear();
    core::module_selection().module_path = m_saved_module_path;
    sound::sound_switches() = m_saved_switches;
    if (m_saved_audio)
        setenv("ZYN2_AUDIO", m_saved_audio->c_str(), 1);
    else
        unsetenv("ZYN2_AUDIO");
}

platform::SilentMixer& ProgramSilentSound::mixer() const
{
    // Needs the sound system to be running on the silent mixer, which the constructor asked for
    // through ZYN2_AUDIO.
    return *dynamic_cast<platform::SilentMixer*>(sound::sound_system().audio());
}

std::vector<platform::MixerChannel> ProgramSilentSound::playing(const std::string& sound_name) const
{
    std::vector<platform::MixerChannel> found;
    const std::string file = sound_name + ".wav";
    for (const platform::MixerChannel& channel : mixer().playing_channels()) {
        const std::string& path = channel.path;
        // A path no longer than the file name is skipped, so there is a character before the name
        // to look at next.
        if (path.size() <= file.size() || path.compare(path.size() - file.size(), file.size(), file) != 0)
            continue;
        const char before = path[path.size() - file.size() - 1];
        // The name must follow a separator of either kind; otherwise "hit.wav" would also match
        // "blunt_hit.wav".
        if (before == '/' || before == '\\')
            found.push_back(channel);
    }
    return found;
}

void ProgramSilentSound::stop_all() const { sound::stop_all_sounds(true); }

}  // namespace zyn::mission
