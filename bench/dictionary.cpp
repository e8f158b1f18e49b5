// Lookups and inserts of the script dictionary (an ordered map of engine
// strings, as scripts and game variables use it) beside std::unordered_map
// of std::string with the same keys and values, in the same run. Keys look
// like module keys ("troop_strength_1234"); lookups come in a shuffled order
// and all hit. Sizes: a small dictionary and a large one.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "extension/collections/key_value_dictionary.h"

namespace {

// The three vectors run in parallel: text[i] and engine[i] spell the same key, so one index from
// lookup_order serves both containers and both are searched in the same sequence.
struct Keys {
    std::vector<std::string> text;
    std::vector<zyn::core::EngineString> engine;
    std::vector<size_t> lookup_order;
};

// Makes each key set on the first request for its count and hands out the stored one afterwards.
// References to unordered_map elements survive rehashing, so adding another size leaves earlier
// results valid.
const Keys& keys(size_t count)
{
    static std::unordered_map<size_t, Keys> made;
    Keys& keys = made[count];
    if (!keys.text.empty())
        return keys;
    // A fixed seed gives the same key numbers on every run.
    std::mt19937 random(7);
    const char* stems[] = {"troop_strength_", "faction_relation_", "quest_state_", "player_gold_"};
    for (size_t i = 0; i < count; ++i) {
        // The index at the end keeps keys distinct even when the random numbers repeat, so count
        // keys make count entries. For i = 5 the stem is 5 % 4 = 1, giving "faction_relation_", a
        // number, then "_5".
        std::string key = stems[i % 4] + std::to_string(random() % 1000000) + "_" + std::to_string(i);
        // Copied before the move below empties key.
        keys.engine.emplace_back(key.c_str());
        keys.text.push_back(std::move(key));
        keys.lookup_order.push_back(i);
    }
    std::shuffle(keys.lookup_order.begin(), keys.lookup_order.end(), random);
    return keys;
}

void set_rate(benchmark::State& state, size_t per_iteration, const char* name)
{
    // The total over all iterations, which kIsRate divides by the measured time: 1,000 iterations
    // of 100 keys in 0.01 s report 10,000,000 a second.
    state.counters[name] = benchmark::Counter(static_cast<double>(state.iterations() * per_iteration),
                                              benchmark::Counter::kIsRate);
}

void BM_DictionaryInsert(benchmark::State& state)
{
    const Keys& k = keys(static_cast<size_t>(state.range(0)));
    const zyn::core::EngineString value("12345");
    for (auto _ : state) {
        // A new dictionary each iteration, so the inserts never meet keys left by the last one.
        // Its construction and destruction are timed too.
        zyn::extension::KeyValueDictionary dictionary;
        for (const zyn::core::EngineString& key : k.engine)
            dictionary.set_string(key, value);
        benchmark::DoNotOptimize(dictionary.count());
    }
    set_rate(state, k.engine.size(), "inserts/s");
}

void BM_UnorderedMapInsert(benchmark::State& state)
{
    const Keys& k = keys(static_cast<size_t>(state.range(0)));
    const std::string value("12345");
    for (auto _ : state) {
        // Nothing is reserved, so rehashing during growth counts in the time.
        std::unordered_map<std::string, std::string> map;
        for (const std::string& key : k.text)
            map.insert_or_assign(key, value);
        benchmark::DoNotOptimize(map.size());
    }
    set_rate(state, k.text.size(), "inserts/s");
}

void BM_DictionaryLookup(benchmark::State& state)
{
    const Keys& k = keys(static_cast<size_t>(state.range(0)));
    zyn::extension::KeyValueDictionary dictionary;
    for (const zyn::core::EngineString& key : k.engine)
        dictionary.set_string(key, zyn::core::EngineString("12345"));
    // Made outside the loop to keep its construction untimed.
    const zyn::core::EngineString fallback;
    for (auto _ : state) {
        for (const size_t i : k.lookup_order)
            benchmark::DoNotOptimize(&dictionary.get_string(k.engine[i], fallback));
    }
    set_rate(state, k.lookup_order.size(), "lookups/s");
}

void BM_UnorderedMapLookup(benchmark::State& state)
{
    const Keys& k = keys(static_cast<size_t>(state.range(0)));
    std::unordered_map<std::string, std::string> map;
    for (const std::string& key : k.text)
        map.insert_or_assign(key, "12345");
    for (auto _ : state) {
        // Dereferencing without a check against end() relies on every key having been inserted
        // above.
        for (const size_t i : k.lookup_order)
            benchmark::DoNotOptimize(&map.find(k.text[i])->second);
    }
    set_rate(state, k.lookup_order.size(), "lookups/s");
}

BENCHMARK(BM_DictionaryInsert)->Arg(100)->Arg(10000);
BENCHMARK(BM_UnorderedMapInsert)->Arg(100)->Arg(10000);
BENCHMARK(BM_DictionaryLookup)->Arg(100)->Arg(10000);
BENCHMARK(BM_UnorderedMapLookup)->Arg(100)->Arg(10000);

}  // namespace
