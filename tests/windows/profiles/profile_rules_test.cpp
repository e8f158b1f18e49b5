// The profile window's rules: which names are taken, a new or edited
// profile, and the selected profile after a deletion.

#include "windows/profiles/profile_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "network/profiles/player_profile.h"

namespace zyn::windows {

TEST(ProfileRulesTest, NamesAreJudgedByLengthAndCharacters)
{
    struct Case {
        std::string name;
        ProfileNameCheck expected;
    };
    // The limit applies after trimming: the third name has 53 characters but 49 once its outer
    // spaces are gone, while 50 letters are refused. A space inside a name is refused, and a name
    // of spaces alone counts as blank, not refused.
    const Case cases[] = {
        {std::string(49, 'a'), ProfileNameCheck::accepted},
        {std::string(50, 'a'), ProfileNameCheck::refused},
        {"  " + std::string(49, 'b') + "  ", ProfileNameCheck::accepted},  // trimmed first
        {"   ", ProfileNameCheck::blank},
        {"", ProfileNameCheck::blank},
        {"Ser~[Roland]7", ProfileNameCheck::accepted},
        {"a*b-c_d", ProfileNameCheck::accepted},
        {"Roland!", ProfileNameCheck::refused},
        {"Two words", ProfileNameCheck::refused},
    };
    for (const Case& c : cases) {
        core::EngineString name(c.name.c_str());
        EXPECT_EQ(check_profile_name(name), c.expected) << '"' << c.name << '"';
    }
}

TEST(ProfileRulesTest, ANewProfileIsAppendedSelectedAndGivenTheTroopsFace)
{
    network::ProfileSet set;
    set.profiles.emplace_back("First", 0);
    set.selected_profile = 0;
    const resources::FaceKey face({1, 2, 3, 4});
    // The fourth argument tells a new profile from an edit. False appends an entry and selects it,
    // so the selection moves from 0 to 1.
    EXPECT_EQ(apply_profile_name(set, "Second", 1, false, face), ProfileFaceMode::new_profile);
    ASSERT_EQ(set.profile_count(), 2);
    EXPECT_EQ(set.selected_profile, 1);
    EXPECT_EQ(set.profiles[1].name, "Second");
    EXPECT_EQ(set.profiles[1].gender, 1);
    EXPECT_EQ(set.profiles[1].face_key, face);

    // Selecting the first profile again aims the edit at an entry other than the one just added.
    // The edit rewrites it in place, so the count stays 2.
    set.selected_profile = 0;
    EXPECT_EQ(apply_profile_name(set, "Renamed", 1, true, resources::FaceKey()), ProfileFaceMode::edit_profile);
    EXPECT_EQ(set.profile_count(), 2);
    EXPECT_EQ(set.profiles[0].name, "Renamed");
    EXPECT_EQ(set.profiles[0].gender, 1);
}

TEST(ProfileRulesTest, DeletingKeepsTheSelectedProfileInsideTheList)
{
    struct Case {
        int32_t count;
        int32_t selected;
        int32_t deleted;
        int32_t expected_selected;
        int32_t expected_count;
    };
    // Where a profile is removed, it is the selected one, and the new selection is the old index
    // held to the new last index: min(2, 1) = 1 in the first row and min(0, -1) = -1 in the
    // fourth. An index outside the list changes neither the selection nor the count.
    const Case cases[] = {
        {3, 2, 2, 1, 2},   // the last one: the one before it
        {3, 0, 0, 0, 2},   // the first: the new first
        {3, 1, 1, 1, 2},   // a middle one: the next takes its place
        {1, 0, 0, -1, 0},  // the only one: none
        {2, 1, 5, 1, 2},   // outside the list: nothing
        {2, 1, -1, 1, 2},
    };
    for (const Case& c : cases) {
        network::ProfileSet set;
        for (int32_t i = 0; i < c.count; ++i)
            set.profiles.emplace_back("P", 0);
        set.selected_profile = c.selected;
        delete_profile(set, c.deleted);
        EXPECT_EQ(set.selected_profile, c.expected_selected) << c.count << '/' << c.deleted;
        EXPECT_EQ(set.profile_count(), c.expected_count) << c.count << '/' << c.deleted;
    }
}

}  // namespace zyn::windows
