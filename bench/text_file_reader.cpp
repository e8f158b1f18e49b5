// The module text reader on a large generated module-style file, beside a
// floor in the same run: one raw read of the file and std::from_chars over
// the same tokens, the least any reader of this text can do.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/files/text_file_reader.h"
#include "generated_file.h"

namespace {

constexpr int32_t kRecords = 60000;  // about 6 MB of text

// One record, the shape of a line of a module's item or troop file: an id, a
// quoted name, flags, ints, floats and a long unsigned word.
void append_record(std::string& out, int32_t i)
{
    char line[160];
    std::snprintf(line, sizeof line, "itm_record_%d \"Record %d\" %d %d %d %f %f %u\n  %d %d %d %d %f\r\n", i, i, i % 7,
                  i * 13, -i, i * 0.25, -1.0 / (i + 1), 4000000000u - static_cast<uint32_t>(i), i % 3, i % 100, i, 7,
                  i * 1.5);
    out += line;
}

std::string generated_text()
{
    std::string text;
    for (int32_t i = 0; i < kRecords; ++i)
        append_record(text, i);
    return text;
}

const GeneratedFile& generated_file()
{
    static const GeneratedFile file("items.txt", generated_text());
    return file;
}

void BM_TextFileReader(benchmark::State& state)
{
    const GeneratedFile& file = generated_file();
    int64_t checksum = 0;
    for (auto _ : state) {
        zyn::core::TextFileReader reader;
        if (!reader.open(file.path().c_str())) {
            state.SkipWithError("cannot open the generated file");
            return;
        }
        zyn::core::EngineString id;
        zyn::core::EngineString name;
        int32_t ints[8];
        float floats[3];
        uint32_t word = 0;
        for (int32_t i = 0; i < kRecords; ++i) {
            reader.read_string(id);
            reader.read_string(name);
            reader.read_int(ints[0]);
            reader.read_int(ints[1]);
            reader.read_int(ints[2]);
            reader.read_float(floats[0]);
            reader.read_float(floats[1]);
            reader.read_uint(word);
            reader.read_int(ints[3]);
            reader.read_int(ints[4]);
            reader.read_int(ints[5]);
            reader.read_int(ints[6]);
            reader.read_float(floats[2]);
            checksum += ints[1] + ints[6] + word + id.get_length() + name.get_length() +
                        static_cast<int64_t>(floats[2]);
        }
    }
    benchmark::DoNotOptimize(checksum);
    state.SetBytesProcessed(state.iterations() * file.size());
}
BENCHMARK(BM_TextFileReader)->Unit(benchmark::kMillisecond);

// The floor: one fread, then the same tokens split on bytes below 33 (quotes
// honoured) and numbers converted by std::from_chars.
void BM_RawReadAndFromChars(benchmark::State& state)
{
    const GeneratedFile& file = generated_file();
    int64_t checksum = 0;
    for (auto _ : state) {
        std::string text(static_cast<size_t>(file.size()), '\0');
        FILE* handle = std::fopen(file.path().c_str(), "rb");
        if (!handle) {
            state.SkipWithError("cannot open the generated file");
            return;
        }
        text.resize(std::fread(text.data(), 1, text.size(), handle));
        std::fclose(handle);

        const char* p = text.data();
        const char* end = p + text.size();
        auto next = [&](const char*& begin) -> const char* {
            while (p < end && static_cast<unsigned char>(*p) < 33)
                ++p;
            if (p < end && *p == '"') {
                begin = ++p;
                while (p < end && *p != '"')
                    ++p;
                return p++;
            }
            begin = p;
            while (p<end&& static_cast<unsigned char>(*p)> 32)
                ++p;
            return p;
        };
        const char* begin = nullptr;
        for (int32_t i = 0; i < kRecords; ++i) {
            const char* id_end = next(begin);
            checksum += id_end - begin;
            const char* name_end = next(begin);
            checksum += name_end - begin;
            for (int32_t field = 0; field < 11; ++field) {
                const char* token_end = next(begin);
                if (field == 3 || field == 4 || field == 10) {
                    double value = 0;
                    std::from_chars(begin, token_end, value);
                    checksum += static_cast<int64_t>(value);
                } else {
                    int64_t value = 0;
                    std::from_chars(begin, token_end, value);
                    checksum += value;
                }
            }
        }
    }
    benchmark::DoNotOptimize(checksum);
    state.SetBytesProcessed(state.iterations() * file.size());
}
BENCHMARK(BM_RawReadAndFromChars)->Unit(benchmark::kMillisecond);

}  // namespace
