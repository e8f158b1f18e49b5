// The game variables as the UI and the engine read them: a game_variables.txt
// read into the one dictionary, looked up by exact key, each value read as
// text, integer, float or hexadecimal, and 0 (or empty) for a missing key.

#include "config/game_variables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "config_fixture.h"
#include "core/files/key_value_text.h"
#include "core/text/engine_string.h"

namespace zyn::config {

namespace {

// The dictionary is one shared object, so each test works on a replaced copy of its contents and
// the former contents return afterwards.
class GameVariablesTest : public ConfigFixture {
protected:
    void SetUp() override
    {
        ConfigFixture::SetUp();
        m_saved = game_variables();
        game_variables().clear();
        // The byte order mark sits directly before the first key. Finding table_sort_color by its
        // exact name later shows that the mark did not become part of it.
        const std::string path = write_home_file("game_variables.txt", "\xEF\xBB\xBF"
                                                                       "table_sort_color = FF3366AA\n"
                                                                       "combobox_button_size_x = 0.75\n"
                                                                       "tab_panel_count = 12\n"
                                                                       "negative_count = -7\n"
                                                                       "huge_count = 99999999999\n"
                                                                       "Title = Kings and Dukes\n"
                                                                       "no equals sign here\n");
        // A fatal failure in SetUp skips the test body, but GoogleTest still runs TearDown, so the
        // saved dictionary is put back even then.
        ASSERT_TRUE(core::load_key_value_text(core::EngineString(path.c_str()), game_variables()));
    }
    void TearDown() override
    {
        // Restored before the base fixture is torn down, in the reverse order of SetUp.
        game_variables() = m_saved;
        ConfigFixture::TearDown();
    }

    core::KeyValueMap m_saved;
};

TEST_F(GameVariablesTest, EachAccessorReadsTheValueOfTheExactKey)
{
    struct Case {
        const char* key;
        bool present;
        int32_t integer;
        const char* text;
    };
    // A present key whose text is no number also reads as 0, as Title does, so the integer alone
    // cannot tell it from a missing key; the present column can.
    const Case cases[] = {
        {"tab_panel_count", true, 12, "12"},
        {"negative_count", true, -7, "-7"},
        {"huge_count", true, INT32_MAX, "99999999999"},  // held to the int32 range
        {"Title", true, 0, "Kings and Dukes"},
        {"title", false, 0, ""},  // keys compare byte by byte
        {"no equals sign here", false, 0, ""},
        {"missing_key", false, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(has_game_variable(c.key), c.present) << c.key;
        EXPECT_EQ(find_game_variable(c.key) != nullptr, c.present) << c.key;
        EXPECT_EQ(get_game_variable_int(c.key), c.integer) << c.key;
        EXPECT_STREQ(get_game_variable_string(c.key).c_str(), c.text) << c.key;
    }
    // All eight digits are kept, including the top bit, which a signed 32-bit reading could not
    // hold as a positive number.
    EXPECT_EQ(get_game_variable_hex("table_sort_color"), 0xFF3366AAu);
    EXPECT_EQ(get_game_variable_hex("missing_key"), 0u);
    EXPECT_FLOAT_EQ(get_game_variable_float("combobox_button_size_x", 0.0f), 0.75f);
    EXPECT_FLOAT_EQ(get_game_variable_float("missing_key", 0.0f), 0.0f);
}

TEST_F(GameVariablesTest, AnUnreadableFileLeavesTheDictionaryAsItWas)
{
    EXPECT_FALSE(core::load_key_value_text(core::EngineString(home_path("absent.txt").c_str()), game_variables()));
    EXPECT_EQ(get_game_variable_int("tab_panel_count"), 12);
    // Seven lines were written, but the one without an equals sign made no entry. The failed load
    // neither cleared nor added anything.
    EXPECT_EQ(game_variables().size(), 6u);
}

}  // namespace

}  // namespace zyn::config
