// The strength text of a party's tooltip and what a tracker of each skill
// level reads from a track: its age and its size, exactly or as a range.

#include "windows/map/map_tooltip_texts.h"

#include <gtest/gtest.h>

namespace zyn::windows {

namespace {

// Checks the pure functions behind the map's tooltips, with no window or campaign. The strength
// text takes the wounded from the members and leaves out each part that is zero; the track
// functions turn a value and a skill into a low and high bound, or decide whether the makers show.
TEST(MapTooltipTextsTest, TheStrengthTextShowsFitMembersAndPrisonersWhereThereAreAny)
{
    struct Case {
        int32_t members, wounded, prisoners;
        bool name_only;
        const char* expected;
    };
    const Case cases[] = {
        {10, 2, 3, false, "Raiders (8/10 + 3)"},
        {10, 2, 0, false, "Raiders (8/10)"},
        {10, 0, 3, false, "Raiders (10 + 3)"},
        {10, 0, 0, false, "Raiders (10)"},
        {10, 2, 3, true, "Raiders"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(
            party_strength_text(core::EngineString("Raiders"), c.members, c.wounded, c.prisoners, c.name_only).c_str(),
            c.expected);
}

TEST(MapTooltipTextsTest, APoorTrackerReadsAgeAndSizeAsARange)
{
    struct Case {
        const char* what;
        float age;
        int32_t size;
        int32_t skill;
        MapTrackRange age_range, size_range;
    };
    // Ages stop at 32, so 40 hours reads 32 to 32 and 30 hours reads 30 to 32. Sizes span at most
    // ten values here, as 100 to 109, and a size of 0 or an age of 0.4 reads as 1.
    const Case cases[] = {
        {"a fresh track read well", 5.0f, 12, 2, {5, 5}, {12, 15}},
        {"the same read by an expert", 5.0f, 12, 5, {5, 5}, {12, 12}},
        {"an old one", 40.0f, 1, 2, {32, 32}, {1, 1}},
        {"under an hour", 0.4f, 0, 2, {1, 1}, {1, 1}},
        {"a large party read by a novice", 9.0f, 255, 2, {9, 11}, {255, 264}},
        {"doubt never passes ten", 30.0f, 100, 2, {30, 32}, {100, 109}},
    };
    for (const Case& c : cases) {
        const MapTrackRange age = map_track_age_range(c.age, c.skill);
        const MapTrackRange men = map_track_size_range(c.size, c.skill);
        EXPECT_EQ(age.low, c.age_range.low) << c.what;
        EXPECT_EQ(age.high, c.age_range.high) << c.what;
        EXPECT_EQ(men.low, c.size_range.low) << c.what;
        EXPECT_EQ(men.high, c.size_range.high) << c.what;
    }
}

TEST(MapTooltipTextsTest, OnlyAGoodTrackerReadsWhoLeftATrackAndNeverOnABattleground)
{
    // The template modulo 7 must be below the skill less 3: for template 8 the remainder is 1, and
    // skill 3 gives a limit of 0.
    EXPECT_FALSE(map_track_shows_template(8, 3, false));  // 8 mod 7 = 1, not below 0
    EXPECT_TRUE(map_track_shows_template(8, 5, false));   // 1 < 2
    EXPECT_FALSE(map_track_shows_template(8, 5, true));
    // Templates 0 and 255 stay hidden even at skill 10, although 0 mod 7 = 0 and 255 mod 7 = 3 are
    // both below 7.
    EXPECT_FALSE(map_track_shows_template(0, 10, false));
    EXPECT_FALSE(map_track_shows_template(255, 10, false));
    EXPECT_FALSE(map_track_shows_template(13, 4, false));  // 13 mod 7 = 6, not below 1
}

}  // namespace

}  // namespace zyn::windows
