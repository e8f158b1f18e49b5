// profiles.dat: the version-10 bytes, older versions' defaults, the clamp of
// the selected profile and the refusal of a damaged file.

#include "network/profiles/profiles_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/profiles/player_profile.h"
#include "core/log/log.h"
#include "platform/fs/file_system.h"
#include "support/log_capture.h"
#include "support/temp_home.h"

namespace zyn::network {

namespace {

// Little-endian bytes written field by field, independently of the writer.
class ProfileFixtureBytes {
public:
    // A negative value goes out in two's complement, so -1 becomes the four bytes ff ff ff ff.
    ProfileFixtureBytes& i32(int32_t value) { return put(static_cast<uint32_t>(value), 4); }
    ProfileFixtureBytes& u64(uint64_t value) { return put(value, 8); }
    // A text is its byte count as an i32 and then the bytes, with no terminator: "bc" gives 02 00
    // 00 00 62 63, and an empty text only the four zero bytes.
    ProfileFixtureBytes& text(const std::string& value)
    {
        i32(static_cast<int32_t>(value.size()));
        bytes.append(value);
        return *this;
    }
    std::string bytes;

private:
    ProfileFixtureBytes& put(uint64_t value, int32_t width)
    {
        // Shifting takes the lowest byte first whatever the byte order of the host, so i32(10)
        // becomes 0a 00 00 00.
        for (int32_t i = 0; i < width; ++i)
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
        return *this;
    }
};

// The numbers all differ, so two fields swapped by the writer or the reader show up as a mismatch.
// The empty third text covers a zero length in the middle of the entry.
ProfileServerEntry fixture_server()
{
    ProfileServerEntry entry;
    entry.name = "Eastford keep";
    entry.value_a = 7;
    entry.value_b = 8;
    entry.value_c = 9;
    entry.value_d = 10;
    entry.texts = {core::EngineString("a"), core::EngineString("bc"), core::EngineString(), core::EngineString("d")};
    entry.values_e = {1, 2, 3, 4, 5, 6};
    entry.values_f = {11, 12};
    entry.id_list = {21, -22};
    return entry;
}

// The first profile fills its fields with values of its own, while the second sets only a name and
// a gender and so pins down how defaults are written. Index 1 is the last valid selection for two
// profiles.
ProfileSet fixture_set()
{
    ProfileSet set;
    set.selected_profile = 1;
    PlayerProfile first("Aldric", 0);
    first.banner = 3;
    first.face_key = resources::FaceKey({0x1111222233334444ull, 0x5ull, 0x6ull, 0x7ffffull});
    first.servers.push_back(fixture_server());
    first.client_setting_0 = 13;
    first.client_settings = {31, 32, 33, 34, 35, 36};
    PlayerProfile second("[Mira]", 1);
    set.profiles = {first, second};
    return set;
}

// The version-10 server entry of fixture_server, by the table of fields.
void append_v10_server(ProfileFixtureBytes& out)
{
    // The u64(0) between value_c and value_d is a reserved word with no member in
    // ProfileServerEntry, so fixture_server has nothing to match it.
    out.text("Eastford keep").i32(7).i32(8).i32(9).u64(0).i32(10);
    out.text("a").text("bc").text("").text("d");
    // values_e and values_f have fixed sizes and follow each other without a count. Only the id
    // list after them starts with one.
    out.i32(1).i32(2).i32(3).i32(4).i32(5).i32(6).i32(11).i32(12);
    out.i32(2).i32(21).i32(-22);
}

std::string golden_v10_bytes()
{
    ProfileFixtureBytes out;
    // The header is the version, the selected profile and the number of profiles.
    out.i32(10).i32(1).i32(2);
    out.text("Aldric").i32(0).i32(3).u64(0x1111222233334444ull).u64(5).u64(6).u64(0x7ffffull);
    out.i32(1);
    append_v10_server(out);
    out.i32(13).i32(0);                                                 // client setting 0, empty old list
    out.i32(31).i32(32).i32(0).i32(33).i32(0).i32(34).i32(35).i32(36);  // reserved fields 0
    // The -1 is the banner of a profile that was given none. The three zeros after the face key
    // are its server count, its client setting 0 and the count of its old list.
    out.text("[Mira]").i32(1).i32(-1).u64(0).u64(0).u64(0).u64(0);
    out.i32(0).i32(0).i32(0);
    out.i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0);
    return out.bytes;
}

// A set that a refused file must leave exactly as it was.
ProfileSet kept_set()
{
    ProfileSet set;
    set.selected_profile = 0;
    // Both the single profile and the selection 0 differ from the golden bytes, which hold two
    // profiles with 1 selected, so a partial overwrite would be seen.
    set.profiles.emplace_back("Kept", 1);
    return set;
}

}  // namespace

TEST(ProfilesFileTest, AVersionTenSetIsWrittenAsTheTableOfFields)
{
    EXPECT_EQ(encode_profiles(fixture_set()), golden_v10_bytes());
}

TEST(ProfilesFileTest, AVersionTenFileReadsBackEveryField)
{
    ProfileSet read;
    ASSERT_EQ(decode_profiles(golden_v10_bytes(), read), ProfilesReadResult::loaded);
    EXPECT_EQ(read.selected_profile, 1);
    ASSERT_EQ(read.profile_count(), 2);
    EXPECT_EQ(read.profiles[0], fixture_set().profiles[0]);
    EXPECT_EQ(read.profiles[1], fixture_set().profiles[1]);
}

TEST(ProfilesFileTest, AVersionFiveFileKeepsTheDefaultsOfTheFieldsItLacks)
{
    ProfileFixtureBytes out;
    // Version 5 has neither gender nor banner between the name and the face key, so the reader
    // must branch on the version before it reads the first profile's key.
    out.i32(5).i32(0).i32(1);
    out.text("Old").u64(0xabcull).u64(1).u64(2).u64(3);
    out.i32(1);  // one server, version 5: no reserved word, six values_e, no values_f, ids
    out.text("srv").i32(1).i32(2).i32(3).i32(4).text("t0").text("t1").text("t2").text("t3");
    out.i32(5).i32(6).i32(7).i32(8).i32(9).i32(10).i32(1).i32(42);
    out.i32(77);  // client setting 0
    out.i32(1);   // an old list of one entry, read and dropped
    // An entry of the old list is shorter than a server entry: a name, four numbers and four
    // texts. The reader has to step over exactly these bytes or the fields behind them shift.
    out.text("gone").i32(0).i32(0).i32(0).i32(0).text("").text("").text("").text("");
    // Seven words close a version-5 profile where version 10 has eight.
    out.i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0);

    ProfileSet read;
    ASSERT_EQ(decode_profiles(out.bytes, read), ProfilesReadResult::loaded);
    ASSERT_EQ(read.profile_count(), 1);
    const PlayerProfile& profile = read.profiles[0];
    EXPECT_EQ(profile.name, "Old");
    EXPECT_EQ(profile.gender, 0);
    EXPECT_EQ(profile.banner, kProfileNoBanner);
    EXPECT_EQ(profile.face_key, resources::FaceKey({0xabcull, 1, 2, 3}));
    EXPECT_EQ(profile.client_setting_0, 77);
    EXPECT_EQ(profile.client_settings, (std::array<int32_t, 6>{}));
    ASSERT_EQ(profile.servers.size(), 1u);
    const ProfileServerEntry& server = profile.servers[0];
    EXPECT_EQ(server.name, "srv");
    EXPECT_EQ(server.value_d, 4);
    EXPECT_EQ(server.texts[3], "t3");
    EXPECT_EQ(server.values_e, (std::array<int32_t, 6>{5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(server.values_f, (std::array<int32_t, 2>{}));
    EXPECT_EQ(server.id_list, std::vector<int32_t>{42});
}

TEST(ProfilesFileTest, ASelectedProfileOutsideTheListIsClamped)
{
    struct Case {
        int32_t selected;
        int32_t count;
        int32_t expected;
    };
    // Valid selections run from 0 to count - 1. With three profiles 2 is kept, while 3, one past
    // the end, falls back to 0 like 7 does. With no profiles there is nothing to select and the
    // result is -1, even for 0.
    const Case cases[] = {{7, 3, 0}, {3, 3, 0}, {-4, 2, 0}, {2, 3, 2}, {0, 0, -1}, {5, 0, -1}};
    for (const Case& c : cases) {
        ProfileSet written;
        for (int32_t i = 0; i < c.count; ++i)
            written.profiles.emplace_back("P", 0);
        written.selected_profile = c.selected;
        ProfileSet read;
        ASSERT_EQ(decode_profiles(encode_profiles(written), read), ProfilesReadResult::loaded);
        EXPECT_EQ(read.selected_profile, c.expected) << c.selected << " of " << c.count;
    }
}

TEST(ProfilesFileTest, AFileCutAnywhereIsRefusedAndTheProfilesStay)
{
    const std::string whole = golden_v10_bytes();
    // The golden file has 305 bytes, so this tries every cut from 0 to 304. Some cuts fall inside
    // a number or a text and others exactly between two fields, where only the counts read earlier
    // reveal that data is absent.
    for (size_t length = 0; length < whole.size(); ++length) {
        // A fresh set for each cut keeps a change made by one length from carrying over to the
        // next.
        ProfileSet set = kept_set();
        EXPECT_EQ(decode_profiles(whole.substr(0, length), set), ProfilesReadResult::damaged) << length;
        EXPECT_EQ(set.profiles, kept_set().profiles) << length;
        EXPECT_EQ(set.selected_profile, 0) << length;
    }
}

TEST(ProfilesFileTest, CountsAndLengthsTheFileCannotHoldAreRefused)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The header promises one profile, and 64 bytes follow the name length. Read as unsigned, -1
    // would be 0xffffffff, so both lengths under test lie far beyond those bytes.
    const auto with_name_length = [](int32_t length) {
        ProfileFixtureBytes out;
        out.i32(10).i32(0).i32(1).i32(length).bytes.append(64, 'x');
        return out.bytes;
    };
    // The profile is valid up to its server count, so the count alone causes the refusal.
    // 0x40000000 times four bytes wraps to 0 in 32 bits, which means a size check in that width
    // would not notice it.
    const auto with_server_count = [](int32_t count) {
        ProfileFixtureBytes out;
        out.i32(10).i32(0).i32(1).text("P").i32(0).i32(-1).u64(0).u64(0).u64(0).u64(0).i32(count);
        out.bytes.append(200, '\0');
        return out.bytes;
    };
    const Case cases[] = {
        {"a negative name length", with_name_length(-1)},
        {"a name longer than the file", with_name_length(0x7fffffff)},
        {"a huge server count", with_server_count(0x40000000)},
        {"a negative server count", with_server_count(-1)},
        {"a profile count beyond the file", ProfileFixtureBytes().i32(10).i32(0).i32(1000).bytes},
        {"a negative profile count", ProfileFixtureBytes().i32(10).i32(0).i32(-2).bytes},
    };
    for (const Case& c : cases) {
        ProfileSet set = kept_set();
        EXPECT_EQ(decode_profiles(c.bytes, set), ProfilesReadResult::damaged) << c.what;
        EXPECT_EQ(set.profiles, kept_set().profiles) << c.what;
    }
}

TEST(ProfilesFileTest, AFileOfALaterVersionIsIgnored)
{
    std::string bytes = golden_v10_bytes();
    // The version is little-endian, so its lowest byte is the first of the file. The rest stays a
    // valid version-10 file, and the version alone must decide the result.
    bytes[0] = 11;
    ProfileSet set = kept_set();
    EXPECT_EQ(decode_profiles(bytes, set), ProfilesReadResult::too_new);
    EXPECT_EQ(set.profiles, kept_set().profiles);
}

TEST(ProfilesFileTest, TheFileIsWrittenWholeAndADamagedOneIsNamedInTheLog)
{
    test_support::TempHome home;
    // The capture works inside the temporary home, so it is declared after it and destroyed before
    // it.
    test_support::LogCapture log{home.path()};
    ASSERT_TRUE(core::open_log());
    const core::EngineString path((home.path() + "/profiles.dat").c_str());
    ASSERT_TRUE(write_profiles_file(fixture_set(), path));
    // A file that cannot be read becomes an empty string here and fails the comparison instead of
    // throwing.
    EXPECT_EQ(platform::read_file(path.c_str()).value_or(""), golden_v10_bytes());

    ProfileSet read;
    EXPECT_EQ(read_profiles_file(read, path), ProfilesReadResult::loaded);
    EXPECT_EQ(read.profiles, fixture_set().profiles);

    // The first profile's face key starts at byte 30, after 12 bytes of header, 10 of name and 8
    // of gender and banner. Byte 50 therefore falls in the middle of the key's third word.
    const std::string cut = golden_v10_bytes().substr(0, 50);
    ASSERT_TRUE(platform::write_file(path.c_str(), cut));
    ProfileSet kept = kept_set();
    EXPECT_EQ(read_profiles_file(kept, path), ProfilesReadResult::damaged);
    EXPECT_EQ(kept.profiles, kept_set().profiles);
    EXPECT_TRUE(log.logged(std::string(path.c_str()) +
                           " is truncated or corrupt; it was not read and the profiles were kept as they were"));

    // An absent file has a result of its own, apart from a damaged one, and it too leaves the
    // caller's set alone.
    ProfileSet missing = kept_set();
    EXPECT_EQ(read_profiles_file(missing, core::EngineString((home.path() + "/none.dat").c_str())),
              ProfilesReadResult::missing);
    EXPECT_EQ(missing.profiles, kept_set().profiles);
}

}  // namespace zyn::network
