// What the save and load window reads of a save slot: the header of the
// slot's file alone, the reasons a file cannot be loaded with the text its
// panel shows, and the campaign date of the header's hours.

#include "windows/saves/save_slot_info.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_home.h"
#include "windows/saves/savegame_header_fixture.h"

namespace zyn::windows {

namespace {

// One row gives a header, how much of it reaches the file and what must be read back. A null
// error_text also means that can_load() must be true.
struct SlotCase {
    const char* what;
    SavegameHeaderFixture header;
    size_t keep_bytes;  // 0: the whole file
    bool wrong_type;
    bool wrong_version;
    bool old_module;
    const char* error_text;  // null: the file can be loaded
};

}  // namespace

TEST(SaveSlotInfoTest, AHeaderGivesTheSlotsNameDateAndWhyItCannotBeLoaded)
{
    constexpr int32_t kCompatibleModuleVersion = 2;
    // The version rows stand on both sides of the accepted range, 802 to 1174. When type and
    // version are both wrong, both flags are set but the type's text is shown. Fourteen bytes hold
    // the three leading numbers and half of the name's length; four hold the magic alone. Both
    // count as a wrong type although their magic is right.
    const SlotCase cases[] = {
        {"a good savegame", {}, 0, false, false, false, nullptr},
        {"the oldest version", {.version = 802}, 0, false, false, false, nullptr},
        {"another kind of file", {.magic = 0x52565352u}, 0, true, false, false, "Incrct. File Type!"},
        {"a version too old", {.version = 801}, 0, false, true, false, "Incomp. File Ver.!"},
        {"a version too new", {.version = 1175}, 0, false, true, false, "Incomp. File Ver.!"},
        {"an older module", {.module_version = 1}, 0, false, false, true, "Incomp. Mod. Ver.!"},
        {"the module's oldest", {.module_version = 2}, 0, false, false, false, nullptr},
        {"wrong kind and version", {.magic = 0, .version = 5}, 0, true, true, false, "Incrct. File Type!"},
        {"a header cut in its name", {}, 14, true, false, false, "Incrct. File Type!"},
        {"four bytes of file", {}, 4, true, false, false, "Incrct. File Type!"},
    };
    for (const SlotCase& c : cases) {
        // A new home for each row, so no file is left over from the row before.
        test_support::TempHome home;
        std::string bytes = savegame_header_bytes(c.header);
        if (c.keep_bytes > 0)
            bytes.resize(c.keep_bytes);
        const std::string path = home.write_file("sg00.sav", bytes);
        const SaveSlotInfo info = read_save_slot_file(core::EngineString(path.c_str()), kCompatibleModuleVersion);
        EXPECT_EQ(info.exists, 1) << c.what;
        EXPECT_EQ(info.wrong_type, c.wrong_type) << c.what;
        EXPECT_EQ(info.wrong_version, c.wrong_version) << c.what;
        EXPECT_EQ(info.old_module, c.old_module) << c.what;
        EXPECT_EQ(info.can_load(), c.error_text == nullptr) << c.what;
        if (c.error_text)
            EXPECT_STREQ(info.error_text(), c.error_text) << c.what;
        else
            EXPECT_EQ(info.error_text(), nullptr) << c.what;
        if (c.keep_bytes == 0) {
            // A refused file that is whole still gives its name, versions and date.
            EXPECT_EQ(info.save_name, c.header.save_name.c_str()) << c.what;
            EXPECT_EQ(info.version, c.header.version) << c.what;
            EXPECT_EQ(info.module_version, c.header.module_version) << c.what;
            // 49.5 hours are two full days and 1.5 hours; days count from one, which gives day 3
            // at 1:30.
            EXPECT_EQ(info.date_text, "Day 3, 1:30") << c.what;
        } else {
            EXPECT_EQ(info.save_name.get_length(), 0) << c.what << ": nothing of a cut header is shown";
        }
    }
}

TEST(SaveSlotInfoTest, ASlotWithoutAFileIsEmptyAndCannotBeLoaded)
{
    test_support::TempHome home;
    // The path lies in the test's home but nothing is written there. A null error text alone
    // therefore does not mean that a slot can be loaded; exists counts too.
    const SaveSlotInfo info = read_save_slot_file(core::EngineString((home.path() + "/sg05.sav").c_str()), 0);
    EXPECT_EQ(info.exists, 0);
    EXPECT_FALSE(info.can_load());
    EXPECT_FALSE(info.wrong_type);
    EXPECT_EQ(info.error_text(), nullptr);
}

TEST(SaveSlotInfoTest, TheDateCountsDaysFromOneWithTheMinuteInTwoDigits)
{
    struct Case {
        float hours;
        const char* text;
    };
    // 1000.1 hours are 41 full days (984 hours) and 16.1 hours, so day 42 at 16:06. The float lies
    // slightly below 1000.1, so cutting its leftover fraction to whole minutes would give 5. 23.99
    // hours leave 59.4 minutes, which must stay 59 and not roll into the next day.
    const Case cases[] = {
        {0.0f, "Day 1, 0:00"},  {49.5f, "Day 3, 1:30"}, {23.99f, "Day 1, 23:59"},
        {24.0f, "Day 2, 0:00"}, {6.25f, "Day 1, 6:15"}, {1000.1f, "Day 42, 16:06"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format_campaign_date(c.hours), c.text) << c.hours;
}

}  // namespace zyn::windows
