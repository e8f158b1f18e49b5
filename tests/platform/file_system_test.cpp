/*
 * Checks a file layer that accepts paths with backslashes and the wrong case on a file system that
 * tells cases apart. Each fixture test starts with a fresh temporary tree and mostly reaches it
 * through misspelled paths, while the expected values use the real names. Path resolution is
 * tested first, then the operations built on paths: wildcards, reading, writing, listing, making
 * folders, renaming and copying. Some tests change the working folder, which the whole process
 * shares.
 */
#include "platform/fs/file_system.h"

#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A small module tree whose names differ in case from the way module data
// spells them.
class FileSystemTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The contents matter too: later tests expect a size of 1 for Module.ini and 3 for
        // Font.DDS. The bracket and the leading dot in the last two names are there for the
        // wildcard test.
        home.write_file("Modules/Native/Module.ini", "x");
        home.write_file("Modules/Native/SceneObj/scn_a.sco", "sco");
        home.write_file("Data/Textures/Font.DDS", "dds");
        home.write_file("Data/a[1].txt", "bracket");
        home.write_file("Data/.hidden", "dot");
    }

    // Joins by plain concatenation, so backslashes, doubled separators and wrong case reach the
    // function under test as written.
    std::string full(const std::string& relative) const { return home.path() + "/" + relative; }

    TempHome home;
};

TEST_F(FileSystemTest, ResolvesBackslashesAndCaseInAbsoluteAndRelativePaths)
{
    struct Case {
        const char* input;
        const char* expected;  // relative to the root
    };
    // Doubled separators shrink to one and a trailing one is kept, while "." and ".." stay in the
    // result instead of being folded away.
    const Case cases[] = {
        {"Modules/Native/Module.ini", "Modules/Native/Module.ini"},
        {"Modules\\Native\\Module.ini", "Modules/Native/Module.ini"},
        {"modules\\native\\module.ini", "Modules/Native/Module.ini"},
        {"MODULES/NATIVE/sceneobj/SCN_A.SCO", "Modules/Native/SceneObj/scn_a.sco"},
        {"data\\textures\\font.dds", "Data/Textures/Font.DDS"},
        {"data\\textures\\", "Data/Textures/"},
        {"data//textures/./FONT.dds", "Data/Textures/./Font.DDS"},
        {"data/textures/../TEXTURES/font.dds", "Data/Textures/../Textures/Font.DDS"},
        // From the first component without a match on, the rest stays as written.
        {"modules\\native\\SceneObj\\New.sco", "Modules/Native/SceneObj/New.sco"},
        {"modules\\Missing\\module.ini", "Modules/Missing/module.ini"},
        {"nothing\\here", "nothing/here"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::resolve_path(full(c.input)), full(c.expected)) << "absolute " << c.input;
    }
    // The same table again with relative paths. They are looked up in the working folder, and the
    // result must stay relative.
    ASSERT_TRUE(platform::set_working_folder(home.path()));
    for (const Case& c : cases) {
        EXPECT_EQ(platform::resolve_path(c.input), c.expected) << "relative " << c.input;
    }
}

TEST_F(FileSystemTest, PrefersTheFirstNameInByteOrderAmongCaseTwins)
{
    // Neither name equals the requested Readme.txt, so the order decides: 'R' is 0x52 and 'r' is
    // 0x72, which puts README.txt first.
    home.write_file("Twins/readme.TXT", "upper");
    home.write_file("Twins/README.txt", "lower");
    EXPECT_EQ(platform::resolve_path(full("twins/Readme.txt")), full("Twins/README.txt"));
}

TEST_F(FileSystemTest, PathExistsMatchesWildcardsInTheLastComponent)
{
    struct Case {
        const char* pattern;
        bool expected;
    };
    const Case cases[] = {
        {"modules\\native\\module.ini", true},
        {"modules\\native\\*.ini", true},
        {"Modules/Native/*.txt", false},
        {"data\\textures\\font.???", true},
        {"data\\textures\\font.??", false},
        {"data\\textures\\f?nt.dds", true},
        {"data\\textures\\*", true},
        {"data\\A[1]*", true},  // '[' is an ordinary character
        {"data\\a[0-9]*", false},
        {"data\\*hidden", true},
        {"data\\missing\\*", false},
        {"modules\\native\\scene*", true},  // folders count too
        {"nothing", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::path_exists(full(c.pattern)), c.expected) << c.pattern;
    }
    ASSERT_TRUE(platform::set_working_folder(home.path()));
    EXPECT_TRUE(platform::path_exists("DATA\\*.txt"));
    EXPECT_TRUE(platform::path_exists("*"));
}

TEST_F(FileSystemTest, FileAndFolderTestsResolveTheirPaths)
{
    EXPECT_TRUE(platform::file_exists(full("data\\textures\\font.dds")));
    EXPECT_FALSE(platform::file_exists(full("data\\textures")));
    EXPECT_TRUE(platform::folder_exists(full("data\\textures")));
    EXPECT_FALSE(platform::folder_exists(full("data\\textures\\font.dds")));
    // The three bytes of "dds" written by the fixture. A folder has no size here and gives
    // nullopt.
    EXPECT_EQ(platform::file_size(full("DATA/TEXTURES/FONT.DDS")), std::optional<uint64_t>(3));
    EXPECT_EQ(platform::file_size(full("data/textures")), std::nullopt);
    EXPECT_FALSE(platform::file_exists(""));
}

TEST_F(FileSystemTest, WriteFileReplacesWholeFilesAndLeavesNoTemporaryBehind)
{
    const std::string path = full("Data/notes.txt");
    ASSERT_TRUE(platform::write_file(path, "first version, long"));
    // Written through another spelling, which must replace notes.txt and not create a second file
    // beside it. The explicit length of 9 keeps the zero byte and what follows it.
    ASSERT_TRUE(platform::write_file(full("data\\NOTES.TXT"), std::string("two\0bytes", 9)));
    EXPECT_EQ(platform::read_file(path), std::string("two\0bytes", 9));

    std::vector<std::string> names;
    for (const platform::FolderEntry& entry : platform::list_folder(full("Data")))
        names.push_back(entry.name);
    // The complete listing would show a leftover temporary file or a case twin. The order is by
    // byte: '.' comes before capitals, and capitals before small letters.
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "Textures", "a[1].txt", "notes.txt"}));

    // Writing does not create missing parent folders.
    EXPECT_FALSE(platform::write_file(full("NoSuchFolder/x.txt"), "x"));
    EXPECT_EQ(platform::read_file(full("NoSuchFolder/x.txt")), std::nullopt);
}

TEST_F(FileSystemTest, WriteFileKeepsThePermissionsOfTheReplacedFile)
{
    const std::string path = full("Data/private.txt");
    ASSERT_TRUE(platform::write_file(path, "secret"));
    // Owner-only access. If the write replaces the file with a newly created one, that file would
    // get default permissions unless the old mode is carried over.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(platform::write_file(path, "new secret"));
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits, which st_mode holds next to the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(FileSystemTest, ListFolderSortsAndDescribesEntries)
{
    const std::vector<platform::FolderEntry> entries = platform::list_folder(full("modules\\native"));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "Module.ini");
    EXPECT_FALSE(entries[0].is_folder);
    EXPECT_EQ(entries[0].size, 1u);
    EXPECT_GT(entries[0].modified_time, 0);
    EXPECT_EQ(entries[1].name, "SceneObj");
    EXPECT_TRUE(entries[1].is_folder);
    // A folder that does not exist gives an empty list, so the result alone does not tell it from
    // an empty folder.
    EXPECT_TRUE(platform::list_folder(full("missing")).empty());
}

TEST_F(FileSystemTest, MakeFoldersReusesFoldersThatDifferOnlyInCase)
{
    // The first two components exist as Data and Textures and must be reused; only New and Deep
    // are created, spelled as given.
    ASSERT_TRUE(platform::make_folders(full("data\\textures\\New\\Deep")));
    EXPECT_TRUE(platform::folder_exists(full("Data/Textures/New/Deep")));
    const std::vector<platform::FolderEntry> textures = platform::list_folder(full("Data/Textures"));
    ASSERT_EQ(textures.size(), 2u);  // no lower-case twin was made anywhere on the way
    EXPECT_EQ(textures[0].name, "Font.DDS");
    EXPECT_EQ(textures[1].name, "New");
    EXPECT_EQ(platform::list_folder(home.path()).size(), 2u);  // Data and Modules
    // Folders that already exist count as success, but a file in the middle of the path cannot be
    // passed through.
    EXPECT_TRUE(platform::make_folders(full("Data/Textures/New/Deep")));
    EXPECT_FALSE(platform::make_folders(full("Data/Textures/Font.DDS/sub")));
}

TEST_F(FileSystemTest, RenameAndCopyReplaceTheTarget)
{
    ASSERT_TRUE(platform::write_file(full("Data/from.txt"), "from"));
    ASSERT_TRUE(platform::write_file(full("Data/to.txt"), "old target"));
    ASSERT_TRUE(platform::copy_file(full("data\\FROM.txt"), full("data\\TO.txt")));
    EXPECT_EQ(platform::read_file(full("Data/to.txt")), "from");
    EXPECT_EQ(platform::read_file(full("Data/from.txt")), "from");

    // The copy above already left "from" in the target. Writing the old text again makes sure that
    // the check after the rename sees the work of the rename.
    ASSERT_TRUE(platform::write_file(full("Data/to.txt"), "old target"));
    ASSERT_TRUE(platform::rename_file(full("data\\from.txt"), full("data\\to.txt")));
    EXPECT_EQ(platform::read_file(full("Data/to.txt")), "from");
    EXPECT_FALSE(platform::file_exists(full("Data/from.txt")));

    EXPECT_FALSE(platform::copy_file(full("Data/missing.txt"), full("Data/copy.txt")));
    // A failed copy must not leave an empty target behind.
    EXPECT_FALSE(platform::file_exists(full("Data/copy.txt")));
    EXPECT_FALSE(platform::copy_file(full("Data/Textures"), full("Data/copy.txt")));

    EXPECT_TRUE(platform::remove_file(full("data\\to.txt")));
    // The file is gone after the first call, and removing a missing file reports false.
    EXPECT_FALSE(platform::remove_file(full("data\\to.txt")));
}

TEST_F(FileSystemTest, WorkingFolderFollowsResolvedPaths)
{
    ASSERT_TRUE(platform::set_working_folder(full("modules\\NATIVE")));
    // The folder is reported under its real spelling, not the one it was set with.
    EXPECT_EQ(platform::get_working_folder(), full("Modules/Native"));
    EXPECT_FALSE(platform::set_working_folder(full("missing")));
    // A failed change leaves the previous working folder in force.
    EXPECT_EQ(platform::get_working_folder(), full("Modules/Native"));
}

TEST(JoinPath, JoinsWithExactlyOneSeparator)
{
    struct Case {
        const char* folder;
        const char* name;
        const char* expected;
    };
    // A separator on either side is not doubled, and an empty part adds none: joining "" and "b"
    // must not turn a relative name into the absolute "/b".
    const Case cases[] = {
        {"a", "b", "a/b"},
        {"a/", "b", "a/b"},
        {"a", "/b", "a/b"},
        {"/", "b", "/b"},
        {"", "b", "b"},
        {"a", "", "a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::join_path(c.folder, c.name), c.expected) << c.folder << " + " << c.name;
    }
}

}  // namespace
