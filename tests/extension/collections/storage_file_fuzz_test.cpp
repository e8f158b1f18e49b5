// Mutated array and dictionary files: every truncation and a few hundred
// seeded mutations of each fixture (bytes replaced, length and count words
// made huge, negative or zero) load cleanly: a truncated array or binary
// dictionary is refused whole, a refused dictionary load changes nothing,
// and whatever loads is a whole, consistent object.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "extension/collections/array_file.h"
#include "extension/collections/key_value_dictionary.h"
#include "extension/collections/multi_array.h"
#include "support/temp_home.h"

namespace zyn::extension {

namespace {

// Feeds damaged copies of saved arrays and dictionaries to their loaders and checks what comes
// back. A test saves a good fixture, reads its bytes and hands them to for_each_mutant, which
// calls the test's check with each proper prefix and then with 300 seeded mutations. The check
// normally writes the mutant through write() and loads that path, which stays usable only until
// the next write() deletes it. The generator lives in the fixture, so the order of the calls
// decides which mutants later fixtures get.
class StorageFileFuzzTest : public ::testing::Test {
protected:
    core::EngineString path(const std::string& name) const
    {
        return core::EngineString((m_home.path() + "/" + name).c_str());
    }
    static std::string read(const core::EngineString& file)
    {
        std::ifstream in(file.c_str(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // A new file each time: rewriting one file in place makes the file
    // system flush it on every truncation.
    core::EngineString write(const std::string& bytes)
    {
        const std::string name = "mutant_" + std::to_string(m_mutant++);
        // The counter has already moved on, so m_mutant - 2 is the file before this one: while
        // mutant_5 is being made, m_mutant is 6 and mutant_4 is deleted. On the first call the
        // name does not exist and the failed remove is ignored.
        std::remove((m_home.path() + "/mutant_" + std::to_string(m_mutant - 2)).c_str());
        return core::EngineString(m_home.write_file(name, bytes).c_str());
    }

    // Every proper prefix, then seeded mutations.
    template <class Check>
    void for_each_mutant(const std::string& fixture, Check check)
    {
        // Starts with the empty file and stops one byte short of the fixture, so the flag true
        // always means that something is missing.
        for (size_t length = 0; length < fixture.size(); ++length)
            check(fixture.substr(0, length), true);
        // As signed 32-bit numbers these are the largest value, -1, the smallest value and 0, then
        // the file's own size and 65536, which is large but not absurd.
        const uint32_t words[] = {0x7FFFFFFFu, 0xFFFFFFFFu, 0x80000000u, 0u, static_cast<uint32_t>(fixture.size()),
                                  0x00010000u};
        for (int32_t round = 0; round < 300; ++round) {
            std::string mutant = fixture;
            if (round % 2 == 0 && mutant.size() >= 4) {
                // Offsets are multiples of 4 so that the word can land exactly on a length or
                // count. With 30 bytes, 30 / 4 = 7 slots give offsets 0 to 24, and the last one
                // ends at byte 27.
                const size_t at = (m_random() % (mutant.size() / 4)) * 4;
                const uint32_t word = words[m_random() % std::size(words)];
                // The low byte goes first, so 0x00010000 is stored as 00 00 01 00, in the
                // little-endian order of the binary files.
                for (int32_t i = 0; i < 4; ++i)
                    mutant[at + static_cast<size_t>(i)] = static_cast<char>(word >> (8 * i));
            } else {
                const int32_t flips = 1 + static_cast<int32_t>(m_random() % 4);
                for (int32_t i = 0; i < flips; ++i)
                    mutant[m_random() % mutant.size()] = static_cast<char>(m_random());
            }
            // A mutation may draw the bytes that were already there, so the mutant can equal the
            // fixture and a check must not demand refusal.
            check(mutant, false);
        }
    }

    test_support::TempHome m_home;
    int32_t m_mutant = 0;
    // The fixed seed gives the same mutants on every run, so a failure can be repeated.
    std::mt19937 m_random{20240601u};
};

std::vector<std::unique_ptr<MultiArray>> array_fixtures()
{
    std::vector<std::unique_ptr<MultiArray>> arrays;
    auto ints = std::make_unique<IntArray>(std::vector<int32_t>{3, 2});
    int32_t next = -2;
    ints->for_each_element([&](int32_t& v) { v = next++; });
    auto strings = std::make_unique<StringArray>(std::vector<int32_t>{4});
    // The lambda below indexes this table without a bound, so it needs at least as many texts as
    // the array has elements, now four.
    const char* texts[] = {"", "one", "two words", "\xC3\xA9t\xC3\xA9"};
    size_t at = 0;
    strings->for_each_element([&](core::EngineString& t) { t = texts[at++]; });
    auto positions = std::make_unique<PositionArray>(std::vector<int32_t>{2, 1});
    positions->for_each_element([](core::Position& p) { p.origin = {1.0f, 2.0f, 3.0f, 0.0f}; });
    arrays.push_back(std::move(ints));
    arrays.push_back(std::move(strings));
    arrays.push_back(std::move(positions));
    return arrays;
}

// Counts by visiting the elements, not by multiplying the dimensions, so the result can be held
// against the dimensions. Each kind needs its own cast because for_each_element is called on the
// typed array; a kind not listed counts as 0.
int64_t element_count(MultiArray& array)
{
    int64_t count = 0;
    auto counter = [&count](const auto&) { ++count; };
    switch (array.kind()) {
    case kIntElements:
        static_cast<IntArray&>(array).for_each_element(counter);
        break;
    case kStringElements:
        static_cast<StringArray&>(array).for_each_element(counter);
        break;
    case kPositionElements:
        static_cast<PositionArray&>(array).for_each_element(counter);
        break;
    }
    return count;
}

TEST_F(StorageFileFuzzTest, MutatedArrayFilesLoadWholeOrNotAtAll)
{
    for (const auto& fixture : array_fixtures()) {
        ASSERT_TRUE(fixture->save(path("fixture.zynarray")));
        const std::string bytes = read(path("fixture.zynarray"));
        int32_t loaded = 0;
        for_each_mutant(bytes, [&](const std::string& mutant, bool truncated) {
            // The header queries that follow are run on each mutant only to see that they return;
            // their answers are not checked.
            const core::EngineString file = write(mutant);
            (void)is_array_file(file);
            (void)array_file_version(file);
            (void)array_file_kind(file);
            // The loader returns an object even for a refused file, and refusal shows as
            // is_valid() being false. The ASSERT below leaves only this lambda, so the remaining
            // mutants are still tried.
            const std::unique_ptr<MultiArray> array = load_array_file(file, fixture->kind());
            ASSERT_NE(array, nullptr);
            if (truncated) {
                EXPECT_FALSE(array->is_valid()) << "a prefix of " << mutant.size() << " bytes";
                return;
            }
            if (!array->is_valid())
                return;
            ++loaded;
            EXPECT_TRUE(array_dimensions_are_valid(array->dimensions()));
            // For the 3 by 2 fixture the product is 6. A mutant that loads with other dimensions
            // must hold exactly as many elements as those dimensions say.
            int64_t product = 1;
            for (const int32_t size : array->dimensions())
                product *= size;
            EXPECT_EQ(element_count(*array), product) << "the tree is whole";
        });
        // Without this, a loader that refused every mutant would pass, since the checks on loaded
        // arrays would never run.
        EXPECT_GT(loaded, 0) << "some mutations only change element values";
    }
}

TEST_F(StorageFileFuzzTest, MutatedDictionaryFilesChangeNothingWhenRefused)
{
    KeyValueDictionary source;
    // Keys "key 0" to "key 4" and values with a tab inside are texts that all three file forms can
    // hold, so each save below can be required to succeed.
    for (int32_t i = 0; i < 5; ++i)
        source.set_string(core::EngineString::format("key %d", i), core::EngineString::format("value\t%d", i * 7));
    source.set_string(core::EngineString(""), core::EngineString("empty key"));

    struct Form {
        const char* name;
        bool (KeyValueDictionary::*save)(const core::EngineString&) const;
        bool (KeyValueDictionary::*load)(const core::EngineString&);
        // Only binary can promise this. A text file cut at a line end is simply a shorter file,
        // and a JSON file missing just its final line end is still a complete document.
        bool truncation_refused;
    };
    const Form forms[] = {
        {"binary", &KeyValueDictionary::save_binary, &KeyValueDictionary::load_binary, true},
        {"json", &KeyValueDictionary::save_json, &KeyValueDictionary::load_json, false},
        {"text", &KeyValueDictionary::save_text, &KeyValueDictionary::load_text, false},
    };
    for (const Form& form : forms) {
        ASSERT_TRUE((source.*form.save)(path("fixture"))) << form.name;
        const std::string bytes = read(path("fixture"));
        for_each_mutant(bytes, [&](const std::string& mutant, bool truncated) {
            // A new target for each mutant is needed because loads add up. The sentinel shows that
            // a refusal neither adds entries nor clears what was there.
            KeyValueDictionary target;
            target.set_string(core::EngineString("sentinel"), core::EngineString("kept"));
            const bool loaded = (target.*form.load)(write(mutant));
            if (!loaded) {
                EXPECT_EQ(target.count(), 1) << form.name;
                EXPECT_TRUE(target.contains(core::EngineString("sentinel"))) << form.name;
            }
            if (truncated && form.truncation_refused && mutant.size() < bytes.size()) {
                EXPECT_FALSE(loaded) << form.name << ", a prefix of " << mutant.size() << " bytes";
            }
        });
        // Mutants have their own file names, so the fixture on disk is still intact and must load.
        KeyValueDictionary whole;
        EXPECT_TRUE((whole.*form.load)(path("fixture"))) << form.name;
    }

    // The URL form takes any text without harm.
    core::EngineString exported;
    ASSERT_TRUE(source.export_url_json(exported));
    const std::string url = exported.c_str();
    for_each_mutant(url, [&](const std::string& mutant, bool) {
        KeyValueDictionary target;
        // The mutant passes through c_str(), so a zero byte put in by a mutation ends the text
        // there and the importer sees a shorter one. Either answer is accepted, but a refusal must
        // leave the new dictionary empty.
        if (!target.import_url_json(core::EngineString(mutant.c_str()))) {
            EXPECT_EQ(target.count(), 0);
        }
    });
}

}  // namespace

}  // namespace zyn::extension
