// The profiler's cost per statement block: one enter and one leave event,
// while profiling into a file and while switched off. Beside them, the
// anchor: the same two events written the plainest way into a file of the
// same layout (the name's id from a hash map, its definition the first
// time, the kind bits, the id and the counter deltas as base-15 varints,
// packed least significant bit first into 32-bit words and written to the
// file 64 KiB at a time), reading the same performance counter.
#include "core/log/profiler.h"
#include "core/text/engine_string.h"
#include "platform/clock/clock.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Profiles into a temporary working folder that is removed afterwards.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zyn2_bench_XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
        m_saved = std::filesystem::current_path();
        if (!m_path.empty())
            std::filesystem::current_path(m_path);
    }
    ~ScratchFolder()
    {
        std::error_code error;
        std::filesystem::current_path(m_saved, error);
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, error);
    }

private:
    std::string m_path;
    std::filesystem::path m_saved;
};

void BM_BlockEnterAndLeave(benchmark::State& state)
{
    ScratchFolder folder;
    std::vector<zyn::core::EngineString> names;
    for (int64_t i = 0; i < state.range(0); ++i)
        names.push_back(zyn::core::EngineString::format("script_block_%d", int(i)));
    zyn::core::set_profile_flush_interval(60);
    zyn::core::start_profiling("Bench");
    size_t next = 0;
    for (auto _ : state) {
        zyn::core::profile_block_enter(names[next]);
        zyn::core::profile_block_leave(false);
        next = next + 1 == names.size() ? 0 : next + 1;
    }
    zyn::core::stop_profiling();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BlockEnterAndLeave)->Arg(1)->Arg(64);

// The anchor's writer: bits into words, words into a buffer, the buffer into the file.
class PlainEventWriter {
public:
    explicit PlainEventWriter(const char* path) : m_file(std::fopen(path, "wb")) { m_bytes.reserve(kBufferBytes); }
    ~PlainEventWriter()
    {
        flush();
        if (m_file)
            std::fclose(m_file);
    }
    PlainEventWriter(const PlainEventWriter&) = delete;
    PlainEventWriter& operator=(const PlainEventWriter&) = delete;

    void bits(uint32_t value, int count)
    {
        m_word |= static_cast<uint64_t>(value & ((1ull << count) - 1)) << m_used;
        m_used += count;
        if (m_used >= 32) {
            const auto word = static_cast<uint32_t>(m_word);
            const char bytes[4] = {static_cast<char>(word), static_cast<char>(word >> 8), static_cast<char>(word >> 16),
                                   static_cast<char>(word >> 24)};
            m_bytes.append(bytes, 4);
            if (m_bytes.size() >= kBufferBytes)
                flush();
            m_word >>= 32;
            m_used -= 32;
        }
    }
    void varint(uint64_t value)
    {
        for (; value != 0; value /= 15)
            bits(static_cast<uint32_t>(value % 15), 4);
        bits(15, 4);
    }
    void time(int64_t now)
    {
        const bool smaller = now < m_previous;
        bits(smaller ? 1 : 0, 1);
        varint(smaller ? static_cast<uint64_t>(m_previous - now) : static_cast<uint64_t>(now - m_previous));
        m_previous = now;
    }

private:
    static constexpr size_t kBufferBytes = 64 * 1024;
    void flush()
    {
        if (m_file && !m_bytes.empty())
            (void)std::fwrite(m_bytes.data(), 1, m_bytes.size(), m_file);
        m_bytes.clear();
    }
    FILE* m_file;
    std::string m_bytes;
    uint64_t m_word = 0;
    int m_used = 0;
    int64_t m_previous = 0;
};

void BM_AnchorPlainEventWriting(benchmark::State& state)
{
    ScratchFolder folder;
    std::vector<std::string> names;
    for (int64_t i = 0; i < state.range(0); ++i)
        names.push_back("script_block_" + std::to_string(i));
    std::unordered_map<std::string, uint32_t> ids;
    PlainEventWriter writer("plain.zynprfb");
    size_t next = 0;
    for (auto _ : state) {
        const std::string& name = names[next];
        auto found = ids.find(name);
        if (found == ids.end()) {
            writer.bits(3, 2);  // a name definition: its length in 12 bits, then its bytes
            writer.bits(static_cast<uint32_t>(name.size()), 12);
            for (const char byte : name)
                writer.bits(static_cast<unsigned char>(byte), 8);
            found = ids.emplace(name, static_cast<uint32_t>(ids.size())).first;
        }
        writer.bits(2, 2);  // entered: 0 then 1, least significant first
        writer.varint(found->second);
        writer.time(zyn::platform::performance_counter());
        writer.bits(0, 2);  // left
        writer.time(zyn::platform::performance_counter());
        next = next + 1 == names.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AnchorPlainEventWriting)->Arg(1)->Arg(64);

void BM_BlockEnterAndLeaveWhileOff(benchmark::State& state)
{
    const zyn::core::EngineString name("script_block");
    for (auto _ : state) {
        zyn::core::profile_block_enter(name);
        zyn::core::profile_block_leave(false);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BlockEnterAndLeaveWhileOff);

}  // namespace
