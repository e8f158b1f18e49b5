// The whole module load (the engine's Data files, the module's data files
// and the campaign's) of a large generated module: the Sample module's
// files, with 20 MB of scripts, 5,000 troops and 3,000 item kinds in place
// of its own. Beside it in the same run, the floor: one raw read of every
// file the load reads (those its log says it read, learnt from one load
// before the timing), split into tokens and the numbers converted by
// std::from_chars, the least any loader of this text can do.
//
// The module is generated into a temporary folder when the benchmark first
// runs and goes with it. Its module.ini is applied once before the timing,
// as the loading window applies it before these files: the resource files it
// names (the shared ones from the source tree's CommonRes) hold the meshes
// the skins and scene props are looked up in.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/files/current_module.h"
#include "core/files/module_data_files.h"
#include "core/log/log.h"
#include "core/text/engine_string.h"
#include "logged_reads.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/operand.h"
#include "script/interpreter/script.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"
#include "windows/loading/module_data_loading.h"
#include "windows/loading/module_ini.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kScriptBytes = 20 * 1024 * 1024;
constexpr int32_t kTroops = 5000;
constexpr int32_t kItemKinds = 3000;
constexpr int32_t kStatementsPerScript = 120;

std::string read_whole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The records of a module file after its header and count lines, split where
// a line begins with the record prefix ("trp_", "itm_").
std::vector<std::string> split_records(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> records;
    std::istringstream lines(text);
    std::string line;
    for (int header = 0; header < 2 && std::getline(lines, line); ++header) {
    }
    while (std::getline(lines, line)) {
        if (line.rfind(prefix, 0) == 0)
            records.emplace_back();
        if (!records.empty())
            records.back() += line + "\n";
    }
    return records;
}

// count copies of the Sample's records, cycling through them, each with an id of its own.
std::string replicate(const std::string& sample_text, const std::string& prefix, int32_t count)
{
    const std::vector<std::string> records = split_records(sample_text, prefix);
    std::istringstream header_lines(sample_text);
    std::string header;
    std::getline(header_lines, header);
    std::string out = header + "\n" + std::to_string(count) + "\n";
    for (int32_t i = 0; i < count && !records.empty(); ++i) {
        const std::string& record = records[static_cast<size_t>(i) % records.size()];
        out += prefix + "bench_" + std::to_string(i) + record.substr(record.find(' '));
    }
    return out;
}

// Scripts of plain statements: assignments, sums and comparisons over
// registers, locals and literals, as a compiled module's scripts look.
std::string generated_scripts()
{
    std::string out = "scriptsfile version 1\n";
    std::string body;
    int32_t scripts = 0;
    char line[128];
    const auto word = [](int32_t tag, int32_t index) {
        return static_cast<long long>(zyn::script::make_operand(tag, index));
    };
    while (static_cast<int64_t>(body.size()) < kScriptBytes) {
        body += scripts == 0 ? "game_start" : "bench_script_" + std::to_string(scripts);
        body += " -1\n" + std::to_string(kStatementsPerScript) + "\n";
        for (int32_t s = 0; s < kStatementsPerScript; ++s) {
            const long long local_word = word(zyn::script::kTagLocalVariable, s % 40);
            const long long register_word = word(zyn::script::kTagRegister, s % 60);
            switch (s % 3) {
            case 0:
                std::snprintf(line, sizeof line, "%u 2 %lld %d ", zyn::script::kOpAssign, local_word, s);
                break;
            case 1:
                std::snprintf(line, sizeof line, "%u 2 %lld %lld ", zyn::script::kOpAdd, register_word, local_word);
                break;
            default:
                std::snprintf(line, sizeof line, "%u 2 %lld %d ", zyn::script::kOpEqual, register_word, s);
                break;
            }
            body += line;
        }
        body += "\n";
        ++scripts;
    }
    return out + std::to_string(scripts) + "\n" + body;
}

class GeneratedModule {
public:
    GeneratedModule()
    {
        std::string folder = (fs::temp_directory_path() / "zyn2_bench_XXXXXX").string();
        if (!mkdtemp(folder.data()))
            return;
        m_root = folder;
        const fs::path sample = fs::path(ZYN_SOURCE_DIR) / "game" / "Modules" / "Sample";
        const fs::path module = m_root / "Bench";
        fs::copy(sample, module, fs::copy_options::recursive);
        std::ofstream(module / "scripts.txt", std::ios::binary) << generated_scripts();
        std::ofstream(module / "troops.txt", std::ios::binary)
            << replicate(read_whole(sample / "troops.txt"), "trp_", kTroops);
        std::ofstream(module / "item_kinds1.txt", std::ios::binary)
            << replicate(read_whole(sample / "item_kinds1.txt"), "itm_", kItemKinds);
        // Shared resource files are named relative to the working folder.
        std::error_code linked;
        fs::create_directory_symlink(fs::path(ZYN_SOURCE_DIR) / "game" / "CommonRes", m_root / "CommonRes", linked);
        if (linked)
            return;
        m_module_path = module.string() + "/";
    }
    ~GeneratedModule()
    {
        std::error_code ec;
        if (!m_root.empty())
            fs::remove_all(m_root, ec);
    }
    GeneratedModule(const GeneratedModule&) = delete;
    GeneratedModule& operator=(const GeneratedModule&) = delete;

    [[nodiscard]] bool ready() const { return !m_module_path.empty(); }
    [[nodiscard]] const fs::path& root() const { return m_root; }
    [[nodiscard]] const std::string& module_path() const { return m_module_path; }

private:
    fs::path m_root;
    std::string m_module_path;
};

const GeneratedModule& generated_module()
{
    static const GeneratedModule module;
    return module;
}

void load_whole_module()
{
    zyn::windows::module_data_loading().load_engine_data();
    zyn::windows::module_data_loading().load_module_data();
    zyn::windows::module_data_loading().load_campaign_data();
}

// What the floor reads: every file one load of the module read, with its bytes.
struct ReadFiles {
    std::vector<std::string> paths;
    int64_t bytes = 0;
};

// Selects the generated module; the first time, applies its module.ini from
// its root as the working folder (the game folder of a real load) and loads
// the module once to learn which files a load reads.
const ReadFiles& select_generated_module(const GeneratedModule& module)
{
    zyn::core::module_selection().module_path = zyn::core::EngineString(module.module_path().c_str());
    zyn::core::module_selection().current_module_name = "Bench";
    static const ReadFiles read = [&module] {
        const fs::path working = fs::current_path();
        fs::current_path(module.root());
        zyn::windows::ModuleIni module_ini;
        module_ini.read_module_ini();
        module_ini.process_module_ini_line(-1);
        fs::current_path(working);
        // A log of its own for this one load (the timed loads run without one).
        zyn::core::LogSettings& log = zyn::core::log_settings();
        log.log_path = zyn::core::EngineString((module.root() / "bench_log.txt").string().c_str());
        log.threaded = false;
        log.backup_on_exit = false;
        if (zyn::core::open_log()) {
            zyn::core::set_log_event_hook(&zyn::bench::note_logged_read);
            load_whole_module();
            zyn::core::set_log_event_hook(nullptr);
            zyn::core::close_log();
        }
        ReadFiles files;
        for (const std::string& name : zyn::bench::logged_reads()) {
            const fs::path path = fs::path(module.module_path()) / name;
            std::error_code missing;
            const auto size = fs::file_size(path, missing);
            if (missing)
                continue;
            files.paths.push_back(path.string());
            files.bytes += static_cast<int64_t>(size);
        }
        return files;
    }();
    return read;
}

void BM_WholeModuleLoad(benchmark::State& state)
{
    const GeneratedModule& module = generated_module();
    if (!module.ready()) {
        state.SkipWithError("cannot generate the module");
        return;
    }
    const ReadFiles& read = select_generated_module(module);
    for (auto _ : state)
        load_whole_module();
    if (zyn::script::troop_count() != kTroops || zyn::script::item_kind_count() != kItemKinds)
        state.SkipWithError("the generated module did not load whole");
    state.counters["scripts"] = static_cast<double>(zyn::script::script_count());
    state.counters["files"] = static_cast<double>(read.paths.size());
    state.SetBytesProcessed(state.iterations() * read.bytes);
}
BENCHMARK(BM_WholeModuleLoad)->Unit(benchmark::kMillisecond);

// The floor: each text file read whole with one fread, split on bytes below
// 33 (quotes honoured), and every token that starts like a number converted.
void BM_RawReadAndTokenise(benchmark::State& state)
{
    const GeneratedModule& module = generated_module();
    if (!module.ready()) {
        state.SkipWithError("cannot generate the module");
        return;
    }
    const ReadFiles& read = select_generated_module(module);
    int64_t checksum = 0;
    std::string text;
    for (auto _ : state) {
        for (const std::string& path : read.paths) {
            FILE* handle = std::fopen(path.c_str(), "rb");
            if (!handle)
                continue;
            std::fseek(handle, 0, SEEK_END);
            text.resize(static_cast<size_t>(std::ftell(handle)));
            std::fseek(handle, 0, SEEK_SET);
            text.resize(std::fread(text.data(), 1, text.size(), handle));
            std::fclose(handle);
            const char* p = text.data();
            const char* end = p + text.size();
            while (p < end) {
                while (p < end && static_cast<unsigned char>(*p) < 33)
                    ++p;
                const char* begin = p;
                if (p < end && *p == '"') {
                    while (++p < end && *p != '"') {
                    }
                    ++p;
                    checksum += p - begin;
                    continue;
                }
                while (p<end&& static_cast<unsigned char>(*p)> 32)
                    ++p;
                if (begin < p && (*begin == '-' || (*begin >= '0' && *begin <= '9'))) {
                    int64_t value = 0;
                    if (std::from_chars(begin, p, value).ptr != p) {
                        double real = 0;
                        std::from_chars(begin, p, real);
                        value = static_cast<int64_t>(real);
                    }
                    checksum += value;
                } else {
                    checksum += p - begin;
                }
            }
        }
    }
    benchmark::DoNotOptimize(checksum);
    state.counters["files"] = static_cast<double>(read.paths.size());
    state.SetBytesProcessed(state.iterations() * read.bytes);
}
BENCHMARK(BM_RawReadAndTokenise)->Unit(benchmark::kMillisecond);

}  // namespace
