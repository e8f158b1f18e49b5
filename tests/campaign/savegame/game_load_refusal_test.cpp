// A savegame is a file players share: one cut short at any point or with a
// count changed is refused with "cannot load" and the file named, without
// a crash or an allocation the file cannot account for, and the Game keeps
// the state it had before the load began.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "campaign/savegame/sample_savegame_fixture.h"

namespace zyn::campaign {
namespace {

constexpr int32_t kGoodSlot = 7;
constexpr int32_t kDamagedSlot = 8;
constexpr size_t kTruncationStride = 16;  // bytes between two cuts
constexpr size_t kFlipStride = 8;         // bytes between two changed words

class GameLoadRefusalTest : public SampleSavegameTest {
protected:
    void SetUp() override
    {
        SampleSavegameTest::SetUp();
        advance_hours(6);
        game()->log_text = core::EngineString("A caravan met bandits");
        ASSERT_TRUE(game()->save(kGoodSlot));
        m_good = file_bytes(core::get_savegame_path(kGoodSlot));
        ASSERT_GT(m_good.size(), 1000u);
        // The game as the good file gives it: the save let its removed
        // parties go, which the file keeps waiting in their slots.
        ASSERT_TRUE(game()->load_savegame(core::get_savegame_path(kGoodSlot)));
        m_state = state_bytes();
    }

    // Loads the damaged bytes; refusing them must leave the Game as it was
    // and name the file.
    void expect_refused_or_whole(const std::string& damaged, bool must_refuse, const std::string& what)
    {
        const core::EngineString path = core::get_savegame_path(kDamagedSlot);
        ASSERT_TRUE(platform::write_file(path.c_str(), damaged));
        clear_log();
        if (game()->load_savegame(path)) {
            EXPECT_FALSE(must_refuse) << what << " was loaded";
            ASSERT_TRUE(game()->load_savegame(core::get_savegame_path(kGoodSlot))) << what;
        } else {
            const std::string message = std::string("cannot load ") + path.c_str();
            EXPECT_TRUE(std::any_of(log_lines().begin(), log_lines().end(), [&](const std::string& line) {
                return line.ends_with(message);
            })) << what;
        }
        const std::string state = state_bytes();
        const auto [mismatch, unused] = std::mismatch(state.begin(), state.end(), m_state.begin(), m_state.end());
        EXPECT_TRUE(state == m_state) << what << " left the Game changed from byte " << (mismatch - state.begin())
                                      << " of " << m_state.size();
    }

    std::string m_good;
    std::string m_state;
};

TEST_F(GameLoadRefusalTest, ASavegameCutShortAnywhereIsRefusedAndTheGameStaysAsItWas)
{
    std::vector<size_t> lengths = {0, 1, 3, 4, 8, 12, 20, m_good.size() - 1};
    for (size_t length = kTruncationStride; length < m_good.size(); length += kTruncationStride)
        lengths.push_back(length);
    for (const size_t length : lengths)
        expect_refused_or_whole(m_good.substr(0, length), true, "a file cut at " + std::to_string(length));
}

TEST_F(GameLoadRefusalTest, ACountOrIdChangedAnywhereIsRefusedOrReadWithoutHarm)
{
    const int32_t hostile_values[] = {0x7FFFFFFF, -1, 0x00FFFFFF, 10008};
    for (size_t offset = 0; offset + 4 <= m_good.size(); offset += kFlipStride) {
        for (const int32_t value : hostile_values) {
            std::string damaged = m_good;
            std::memcpy(damaged.data() + offset, &value, sizeof(value));
            expect_refused_or_whole(damaged, false,
                                    "the word at " + std::to_string(offset) + " set to " + std::to_string(value));
        }
    }
}

TEST_F(GameLoadRefusalTest, AFileThatIsNoSavegameIsRefused)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string wrong_magic = m_good;
    wrong_magic[0] = 'X';
    std::string future = m_good;
    const int32_t version = 1175;
    std::memcpy(future.data() + 4, &version, sizeof(version));
    const Case cases[] = {{"another magic", wrong_magic}, {"a later version", future}, {"a text", "hello"}};
    for (const Case& c : cases)
        expect_refused_or_whole(c.bytes, true, c.what);
}

}  // namespace
}  // namespace zyn::campaign
