// The module text reader's inner loop: read_token over a whole file held in
// one string, with to_int / to_float on the numeric fields, beside a
// std::string_view + std::from_chars reader of the same rules over the same
// text. Lines look like a module record:
//   itm_sword_17 12 0.500000 -3 "a b" 1024

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/text/engine_string.h"

namespace {

// Both benchmarks walk one text, built on first use, until the read position reaches its end. A
// counter that wraps after six tokens tells which field is at hand: field 2 goes through the float
// conversion, fields 1, 3 and 5 through the integer one, and the name and quoted text add their
// lengths. The sums give each result a use.
constexpr int kFieldsPerLine = 6;  // name, int, float, int, quoted text, int

const std::string& module_text()
{
    static const std::string text = [] {
        std::string out;
        uint32_t state = 12345;
        const auto next = [&state] {
            // The unsigned state wraps modulo 2^32 and the fixed seed repeats the sequence. The
            // shift drops the low bits, which cycle fastest in such a generator.
            state = state * 1664525u + 1013904223u;
            return state >> 8;
        };
        char line[160];
        while (out.size() < 8u * 1024 * 1024) {
            const uint32_t id = next() % 5000;
            // The longest line, with id 4999, -100 and 65535, is 50 characters, so it fits the
            // buffer and n is the length written.
            const int n = std::snprintf(line, sizeof line, "itm_sword_%u %u %f %d \"a b %u\" %u\n", id, next() % 100,
                                        static_cast<double>(next() % 100000) / 1000.0,
                                        static_cast<int>(next() % 200) - 100, id, next() % 65536);
            out.append(line, static_cast<size_t>(n));
        }
        return out;
    }();
    return text;
}

void BM_EngineStringTokens(benchmark::State& state)
{
    zyn::core::EngineString text;
    text.assign_standard_string(module_text());
    for (auto _ : state) {
        // The string keeps its read position between iterations; without the rewind the second
        // would start at the end and read nothing.
        text.set_read_pos(0);
        // 64 bits are needed: some 170,000 lines whose last fields average near 32,768 add up to
        // over 5 billion.
        int64_t int_sum = 0;
        double float_sum = 0.0;
        int64_t tokens = 0;
        for (int field = 0;; field = field + 1 == kFieldsPerLine ? 0 : field + 1) {
            if (text.get_read_pos() >= text.get_length())
                break;
            const zyn::core::EngineString token = text.read_token();
            ++tokens;
            if (field == 2)
                float_sum += token.to_float();
            else if (field == 1 || field == 3 || field == 5)
                int_sum += token.to_int();
            else
                int_sum += token.get_length();
        }
        benchmark::DoNotOptimize(int_sum);
        benchmark::DoNotOptimize(float_sum);
        state.counters["tokens"] = static_cast<double>(tokens);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.get_length());
}

// The same token rule on a view: white space is every byte below 33, a
// quoted token runs to the next quote or the end.
std::string_view next_token(std::string_view text, size_t& pos)
{
    const size_t length = text.size();
    // The cast keeps bytes from 128 up from turning negative where char is signed, which would
    // make them white space.
    while (pos < length && static_cast<unsigned char>(text[pos]) < 33)
        ++pos;
    if (pos >= length)
        return {};
    if (text[pos] == '"') {
        const size_t start = pos + 1;
        const size_t quote = text.find('"', start);
        const size_t end = quote == std::string_view::npos ? length : quote;
        // Steps past the closing quote, which is not part of the token. With no closing quote pos
        // becomes length + 1, which the caller's >= test still takes as the end.
        pos = end + 1;
        return text.substr(start, end - start);
    }
    const size_t start = pos;
    while (pos < length && static_cast<unsigned char>(text[pos]) >= 33)
        ++pos;
    return text.substr(start, pos - start);
}

void BM_StringViewFromCharsTokens(benchmark::State& state)
{
    const std::string_view text = module_text();
    for (auto _ : state) {
        size_t pos = 0;
        int64_t int_sum = 0;
        double float_sum = 0.0;
        int64_t tokens = 0;
        for (int field = 0;; field = field + 1 == kFieldsPerLine ? 0 : field + 1) {
            if (pos >= text.size())
                break;
            // After the last number pos still stands on the final newline, so one more call
            // returns an empty token: it falls on field 0, adding 0 to the sum and 1 to the count.
            const std::string_view token = next_token(text, pos);
            ++tokens;
            if (field == 2) {
                float value = 0.0f;
                std::from_chars(token.data(), token.data() + token.size(), value);
                float_sum += value;
            } else if (field == 1 || field == 3 || field == 5) {
                int32_t value = 0;
                std::from_chars(token.data(), token.data() + token.size(), value);
                int_sum += value;
            } else {
                int_sum += static_cast<int64_t>(token.size());
            }
        }
        benchmark::DoNotOptimize(int_sum);
        benchmark::DoNotOptimize(float_sum);
        state.counters["tokens"] = static_cast<double>(tokens);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

}  // namespace

BENCHMARK(BM_EngineStringTokens)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringViewFromCharsTokens)->Unit(benchmark::kMillisecond);
