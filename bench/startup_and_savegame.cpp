// Start-up to the main menu and a savegame's save and load, in the program
// started as the battle runner starts it (zyn2's own start-up on the
// headless device and the silent mixer, on a copy of the game folder).
// Once the start-up has reached the main menu, each measurement repeats
// its part of the program:
// - the start-up: the whole module load (the engine's Data files, the
//   module's data files and the campaign's) and the main menu window built
//   again, as the loading window and the window stack do it; its anchor is
//   one plain fread of every file that load reads (those its log says it
//   read);
// - the save: `Game::save` of the Sample's new game into a slot; its anchor
//   writes the same savegame's bytes with one fwrite;
// - the load: `Game::load_savegame` of that file; its anchor reads the same
//   bytes with one fread.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "battle_program.h"
#include "campaign/game.h"
#include "core/log/log.h"
#include "core/log/log_seams.h"
#include "core/seam.h"
#include "core/text/engine_string.h"
#include "core/user/user_files.h"
#include "game_folder_copy.h"
#include "logged_reads.h"
#include "ui/window_stack/window_stack.h"
#include "windows/loading/module_data_loading.h"
#include "windows/start/main_menu_window.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kStartupBenchSaveSlot = 8;

// False when the window stack has no main menu to build.
bool load_module_and_build_main_menu()
{
    zyn::windows::module_data_loading().load_engine_data();
    zyn::windows::module_data_loading().load_module_data();
    zyn::windows::module_data_loading().load_campaign_data();
    auto* menu = dynamic_cast<zyn::windows::MainMenuWindow*>(
        zyn::ui::window_stack().window(zyn::ui::WindowId::main_menu));
    if (!menu)
        return false;
    menu->close();
    menu->create();
    return menu->root != nullptr;
}

// Every file the start-up read, found under the module's folder or the game folder.
struct StartupFiles {
    std::vector<std::string> paths;
    int64_t bytes = 0;
};

StartupFiles g_startup_files;
std::string g_savegame_path;
zyn::campaign::Game* g_game = nullptr;
std::chrono::steady_clock::time_point g_program_start;

void learn_startup_files()
{
    // The program's own listener (the Lua layer's) hears the log again afterwards.
    zyn::core::LogEventFunction& program_listener = zyn::core::log_event_seam().get();
    zyn::core::set_log_event_hook(&zyn::bench::note_logged_read);
    load_module_and_build_main_menu();
    zyn::core::set_log_event_hook(&program_listener);
    const char* home = std::getenv("ZYN2_HOME");
    const fs::path game_folder = home ? fs::path(home) : fs::current_path();
    // The module's path is the engine's, relative to the game folder and with backslashes.
    std::string module_path = g_game ? g_game->module_path.c_str() : "";
    std::replace(module_path.begin(), module_path.end(), '\\', '/');
    const fs::path module_folder = game_folder / module_path;
    for (const std::string& name : zyn::bench::logged_reads()) {
        for (const fs::path& folder : {module_folder, game_folder}) {
            std::error_code missing;
            const auto size = fs::file_size(folder / name, missing);
            if (missing)
                continue;
            g_startup_files.paths.push_back((folder / name).string());
            g_startup_files.bytes += static_cast<int64_t>(size);
            break;
        }
    }
}

std::string read_bytes(const std::string& path)
{
    std::string bytes;
    FILE* handle = std::fopen(path.c_str(), "rb");
    if (!handle)
        return bytes;
    std::fseek(handle, 0, SEEK_END);
    bytes.resize(static_cast<size_t>(std::max(0L, std::ftell(handle))));
    std::fseek(handle, 0, SEEK_SET);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), handle));
    std::fclose(handle);
    return bytes;
}

void BM_StartupToTheMainMenu(benchmark::State& state)
{
    for (auto _ : state) {
        if (!load_module_and_build_main_menu()) {
            state.SkipWithError("the main menu was not built");
            return;
        }
    }
    state.counters["files"] = static_cast<double>(g_startup_files.paths.size());
    state.SetBytesProcessed(state.iterations() * g_startup_files.bytes);
}
BENCHMARK(BM_StartupToTheMainMenu)->Unit(benchmark::kMillisecond);

void BM_RawReadOfTheStartupFiles(benchmark::State& state)
{
    int64_t read = 0;
    for (auto _ : state) {
        for (const std::string& path : g_startup_files.paths)
            read += static_cast<int64_t>(read_bytes(path).size());
    }
    benchmark::DoNotOptimize(read);
    if (read != state.iterations() * g_startup_files.bytes)
        state.SkipWithError("a start-up file could not be read whole");
    state.SetBytesProcessed(state.iterations() * g_startup_files.bytes);
}
BENCHMARK(BM_RawReadOfTheStartupFiles)->Unit(benchmark::kMillisecond);

// The start-up's module load makes a fresh campaign: each save and load
// measurement starts from the Sample's new game in the campaign of now.
zyn::campaign::Game* sample_new_game()
{
    g_game = zyn::campaign::game();
    if (g_game)
        g_game->start_new_game(false);
    return g_game;
}

// Times `step` on the Sample's new game; the savegame's bytes are the bytes processed.
void time_savegame_step(benchmark::State& state, bool (*step)(zyn::campaign::Game&), const char* failure)
{
    if (!sample_new_game()) {
        state.SkipWithError("the module made no campaign");
        return;
    }
    for (auto _ : state) {
        if (!step(*g_game)) {
            state.SkipWithError(failure);
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(g_savegame_path)));
}

void BM_SaveTheCampaign(benchmark::State& state)
{
    time_savegame_step(
        state, [](zyn::campaign::Game& game) { return game.save(kStartupBenchSaveSlot); },
        "the campaign was not saved");
}
BENCHMARK(BM_SaveTheCampaign)->Unit(benchmark::kMicrosecond);

void BM_RawWriteOfTheSavegame(benchmark::State& state)
{
    const std::string bytes = read_bytes(g_savegame_path);
    const std::string copy = g_savegame_path + ".raw";
    for (auto _ : state) {
        FILE* handle = std::fopen(copy.c_str(), "wb");
        if (!handle || std::fwrite(bytes.data(), 1, bytes.size(), handle) != bytes.size()) {
            if (handle)
                std::fclose(handle);
            state.SkipWithError("the savegame's bytes could not be written");
            return;
        }
        std::fclose(handle);
    }
    std::remove(copy.c_str());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_RawWriteOfTheSavegame)->Unit(benchmark::kMicrosecond);

void BM_LoadTheSavegame(benchmark::State& state)
{
    time_savegame_step(
        state,
        [](zyn::campaign::Game& game) { return game.load_savegame(zyn::core::EngineString(g_savegame_path.c_str())); },
        "the savegame was not loaded");
}
BENCHMARK(BM_LoadTheSavegame)->Unit(benchmark::kMicrosecond);

void BM_RawReadOfTheSavegame(benchmark::State& state)
{
    int64_t read = 0;
    for (auto _ : state)
        read += static_cast<int64_t>(read_bytes(g_savegame_path).size());
    benchmark::DoNotOptimize(read);
    state.SetBytesProcessed(read);
}
BENCHMARK(BM_RawReadOfTheSavegame)->Unit(benchmark::kMicrosecond);

// Notes how long the program's whole start-up took (once, up to the loaded
// module), starts the Sample's new game, saves it once (the file the raw
// anchors use) and learns the start-up's files, then runs the benchmarks.
bool run_benchmarks_in_the_program()
{
    const double startup_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_program_start).count();
    g_game = zyn::campaign::game();
    if (!g_game) {
        std::fprintf(stderr, "zyn_bench_startup_and_savegame: the module made no campaign\n");
        return false;
    }
    g_game->start_new_game(false);
    if (!g_game->save(kStartupBenchSaveSlot)) {
        std::fprintf(stderr, "zyn_bench_startup_and_savegame: the new game could not be saved\n");
        return false;
    }
    g_savegame_path = zyn::core::get_savegame_path(kStartupBenchSaveSlot).c_str();
    std::replace(g_savegame_path.begin(), g_savegame_path.end(), '\\', '/');
    learn_startup_files();
    std::fprintf(stderr, "the program's start-up until the module was loaded (once): %.1f ms\n", startup_ms);
    std::fprintf(stderr, "start-up: %zu files, %lld bytes; savegame: %s, %lld bytes\n", g_startup_files.paths.size(),
                 static_cast<long long>(g_startup_files.bytes), g_savegame_path.c_str(),
                 static_cast<long long>(fs::file_size(g_savegame_path)));
    benchmark::RunSpecifiedBenchmarks();
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const zyn::bench::GameFolderCopy game;
    if (!game.ready()) {
        std::fprintf(stderr, "zyn_bench_startup_and_savegame: the game folder could not be copied\n");
        return 1;
    }
    g_program_start = std::chrono::steady_clock::now();
    const int code = zyn::tools::run_battle_program("Sample", run_benchmarks_in_the_program, "headless",
                                                    "zyn_bench_startup_and_savegame");
    benchmark::Shutdown();
    return code;
}
