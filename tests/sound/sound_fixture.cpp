/*
 * Builds a sound system over a silent mixer for a test and restores the globals the test disturbs.
 * SetUp stores the clocks, random state and module path in members before it overwrites them, and
 * TearDown writes them back once the sound system is gone. In between, start_sounds or make_sounds
 * must run before load_sounds_text or sound_id, since both of these dereference the sound system.
 * Time moves only when a test calls advance_seconds, which drives the clock that the mixer reads.
 */
#include "sound/sound_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/files/current_module.h"
#include "core/random/crt_random.h"
#include "sound/music_requests.h"
#include "support/source_dir.h"

namespace zyn::sound {

namespace fs = std::filesystem;

void SoundFixture::SetUp()
{
    core::LogFixture::SetUp();
    config::settings::sound = config::settings::SoundSettings();
    config::settings::battle = config::settings::BattleSettings();
    std::copy(std::begin(core::clock_ticks), std::end(core::clock_ticks), m_saved_ticks);
    std::copy(std::begin(core::clock_delta), std::end(core::clock_delta), m_saved_delta);
    std::fill(std::begin(core::clock_ticks), std::end(core::clock_ticks), 0);
    m_saved_random = core::crt_rand_state();
    // Seeded after the old state is saved, so random choices repeat from run to run and TearDown
    // can still restore the caller's sequence.
    core::crt_srand(1);
    m_saved_module_path = core::module_selection().module_path;
    core::module_selection().module_path = "Modules\\Sample\\";
    reset_music_requests();

    game_folder = m_home.path() + "/game";
    fs::create_directories(game_folder + "/Modules/Sample");
    fs::current_path(game_folder);
    ASSERT_TRUE(core::open_log());

    // The mixer runs on the application clock, so one clock drives both.
    m_mixer_options.clock = [] { return static_cast<int64_t>(core::clock_ticks[core::kApplicationClock]) * 10000; };
}

void SoundFixture::TearDown()
{
    // The sound system owns the mixer, so the raw pointer would dangle after this reset and is
    // cleared next.
    sounds.reset();
    mixer = nullptr;
    reset_music_requests();
    core::module_selection().module_path = m_saved_module_path;
    core::crt_set_rand_state(m_saved_random);
    std::copy(std::begin(m_saved_ticks), std::end(m_saved_ticks), core::clock_ticks);
    std::copy(std::begin(m_saved_delta), std::end(m_saved_delta), core::clock_delta);
    core::LogFixture::TearDown();
}

void SoundFixture::start_sounds()
{
    make_sounds();
    sounds->start();
}

void SoundFixture::make_sounds()
{
    SoundSystemHooks hooks;
    // Read through the fixture when called, so a test can switch sound off after the system was
    // built.
    hooks.sound_enabled = [this] { return sound_on; };
    hooks.create_audio = [this]() -> std::unique_ptr<platform::AudioSystem> {
        auto created = std::make_unique<platform::SilentMixer>(m_mixer_options);
        // The raw pointer is taken before ownership passes to the caller with the return.
        mixer = created.get();
        ++mixers_created;
        return created;
    };
    hooks.language_code = [this] { return core::EngineString(language.c_str()); };
    sounds = std::make_unique<SoundSystem>(hooks);
}

void SoundFixture::copy_sample_module()
{
    // SetUp has already created the destination folder, so this copy merges into it and replaces
    // files of the same name.
    fs::copy(fs::path(test_support::source_dir()) / "game/Modules/Sample", game_folder + "/Modules/Sample",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

std::string SoundFixture::write_game_file(const std::string& relative_path, const std::string& bytes) const
{
    return m_home.write_file("game/" + relative_path, bytes);
}

std::string SoundFixture::wave_bytes(uint32_t frames, uint32_t rate)
{
    auto u32 = [](uint32_t v) {
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
    };
    auto u16 = [](uint32_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; };
    // RIFF chunks are padded to even length, and the pad byte counts here but not in the data
    // size: 1 frame gives 38 here, 1 in the data chunk and 46 bytes in total.
    std::string bytes = "RIFF" + u32(36 + frames + (frames & 1)) + "WAVE";
    bytes += "fmt " + u32(16) + u16(1) + u16(1) + u32(rate) + u32(rate) + u16(1) + u16(8);
    bytes += "data" + u32(frames) + std::string(frames, static_cast<char>(128));
    if (frames & 1)
        bytes += '\0';
    return bytes;
}

void SoundFixture::load_sounds_text(const std::string& text)
{
    write_game_file("Modules/Sample/sounds.txt", text);
    load_sounds_file(*sounds);
}

void SoundFixture::advance_seconds(float seconds)
{
    // Repeated float subtraction can leave a tiny remainder, which the tolerance ignores. 0.25 s
    // runs as 0.1, 0.1 and 0.05.
    while (seconds > 1e-6f) {
        const float step = std::min(seconds, 0.1f);
        core::advance_clock(core::kApplicationClock, step);
        if (mixer)
            (void)mixer->update();
        seconds -= step;
    }
}

std::vector<std::string> SoundFixture::log_lines() { return m_log->file_lines(); }

bool SoundFixture::log_has(const std::string& line)
{
    const std::vector<std::string> lines = log_lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

int32_t SoundFixture::sound_id(const char* name) const
{
    // The first match wins if a name occurs twice.
    for (int32_t id = 0; id < sounds->sound_count(); ++id) {
        if (sounds->sounds[id].name.equals_cstr(name))
            return id;
    }
    return -1;
}

}  // namespace zyn::sound
