/*
 * Runs the platform's file functions against a real folder tree on disk, since case matching,
 * links and permissions show only there. The fixture builds a fresh tree for each test, and full()
 * puts the tree's root in front of a path without touching its spelling, so the function under
 * test receives the backslashes and the wrong case. A test then acts through one spelling and
 * checks the result through the exact one. Relative paths are used after set_working_folder has
 * succeeded, because they depend on it. Path joining needs no disk and is tested without the
 * fixture.
 */
#include "platform/fs/file_system.h"

#include "support/failing_writes.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <unistd.h>

namespace zyn::platform {

namespace {

// A small module tree whose names differ in case from the way module data
// spells them.
class FileSystemTest : public testing::Test {
protected:
    // Later tests rely on this exact content: the sizes 1 and 3 come from "x" and "dds", and the
    // folder listings name every entry. Adding a file to Data, Data/Textures or Modules/Native
    // means changing those expectations too.
    void SetUp() override
    {
        home.write_file("Modules/Native/Module.ini", "x");
        home.write_file("Modules/Native/SceneObj/scn_a.sco", "sco");
        home.write_file("Data/Textures/Font.DDS", "dds");
        // The brackets are part of the name. Were they read as a character class, the pattern
        // "A[1]*" would look for names starting with "a1" and miss this file.
        home.write_file("Data/a[1].txt", "bracket");
        home.write_file("Data/.hidden", "dot");
    }

    // Plain concatenation on purpose of the tests: join_path and resolve_path are themselves under
    // test, so expected paths do not go through them.
    std::string full(const std::string& relative) const { return home.path() + "/" + relative; }

    test_support::TempHome home;
};

// Every case runs twice, as an absolute path and then relative to the tree's root. The expected
// text is given below the root, so the absolute run also checks that the root's own spelling comes
// through unchanged.
TEST_F(FileSystemTest, ResolvesBackslashesAndCaseInAbsoluteAndRelativePaths)
{
    struct Case {
        const char* input;
        const char* expected;  // relative to the root
    };
    // Separators become single slashes, but a trailing one is kept. "." and ".." stay in the text
    // while the walk still follows them: in "data/textures/../TEXTURES/font.dds" the part after
    // ".." is matched in Data again and so gets the spelling Textures.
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
    // Stops the test on failure, as the relative cases would otherwise be looked up in some other
    // folder.
    ASSERT_TRUE(platform::set_working_folder(home.path()));
    for (const Case& c : cases) {
        EXPECT_EQ(platform::resolve_path(c.input), c.expected) << "relative " << c.input;
    }
}

// Needs a file system that tells case apart, or the second write would land in the first file. The
// asked-for spelling equals neither name, so the order decides: 'R' (0x52) comes before 'r'
// (0x72), which picks README.txt even though it was written second.
TEST_F(FileSystemTest, PrefersTheFirstNameInByteOrderAmongCaseTwins)
{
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
    // The match here is "a[1].txt", the one name in Data that ends in .txt.
    EXPECT_TRUE(platform::path_exists("DATA\\*.txt"));
    // A pattern with no folder in front of it is matched against the working folder.
    EXPECT_TRUE(platform::path_exists("*"));
}

// A file is not a folder and the reverse, even though path_exists accepts both.
TEST_F(FileSystemTest, FileAndFolderTestsResolveTheirPaths)
{
    EXPECT_TRUE(platform::file_exists(full("data\\textures\\font.dds")));
    EXPECT_FALSE(platform::file_exists(full("data\\textures")));
    EXPECT_TRUE(platform::folder_exists(full("data\\textures")));
    EXPECT_FALSE(platform::folder_exists(full("data\\textures\\font.dds")));
    // Three bytes, from the content "dds". A folder has no size and gives nullopt, which keeps it
    // apart from an empty file of size 0.
    EXPECT_EQ(platform::file_size(full("DATA/TEXTURES/FONT.DDS")), std::optional<uint64_t>(3));
    EXPECT_EQ(platform::file_size(full("data/textures")), std::nullopt);
    EXPECT_FALSE(platform::file_exists(""));
}

// Both writes must reach one file although the second spells it differently; a lower-case twin
// would show up in the listing below. The second text is shorter than the first, so bytes left
// over from the old file would be seen as well.
TEST_F(FileSystemTest, WriteFileReplacesWholeFilesAndLeavesNoTemporaryBehind)
{
    const std::string path = full("Data/notes.txt");
    ASSERT_TRUE(platform::write_file(path, "first version, long"));
    // The length is passed because the text holds a zero byte. Built from the bare literal, the
    // string would end after "two"; with 9 it has all nine bytes, and read_file must return them
    // too.
    ASSERT_TRUE(platform::write_file(full("data\\NOTES.TXT"), std::string("two\0bytes", 9)));
    EXPECT_EQ(platform::read_file(path), std::string("two\0bytes", 9));

    std::vector<std::string> names;
    for (const platform::FolderEntry& entry : platform::list_folder(full("Data")))
        names.push_back(entry.name);
    // Byte order puts '.' (0x2E) first, then capitals such as 'T' (0x54), then small letters.
    // Hidden files are listed, while "." and ".." are not.
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "Textures", "a[1].txt", "notes.txt"}));

    // write_file does not create missing folders; make_folders has to run first. Reading a missing
    // file gives nullopt, so it can be told from reading an empty one.
    EXPECT_FALSE(platform::write_file(full("NoSuchFolder/x.txt"), "x"));
    EXPECT_EQ(platform::read_file(full("NoSuchFolder/x.txt")), std::nullopt);
}

// Replacing a file by moving a new one over it would give it the new file's mode, so the old mode
// has to be carried across. Mode 0600 is narrower than what a new file usually gets, which makes a
// lost mode visible.
TEST_F(FileSystemTest, WriteFileKeepsThePermissionsOfTheReplacedFile)
{
    const std::string path = full("Data/private.txt");
    ASSERT_TRUE(platform::write_file(path, "secret"));
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(platform::write_file(path, "new secret"));
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also holds and leaves the permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A file written in pieces replaces the old one only when committed whole:
// abandoned, dropped or cut by a size limit, it leaves the old file and no
// temporary file.
TEST_F(FileSystemTest, AFileWrittenInPiecesIsPutInPlaceWholeOrNotAtAll)
{
    const std::string folder = full("Pieces");
    ASSERT_TRUE(platform::make_folders(folder));
    const std::string path = folder + "/profile.bin";
    ASSERT_TRUE(platform::write_file(path, "the old file"));
    // The size sets the amounts below: three pieces make 3000 bytes, and the ten attempts under
    // the size limit make at most 10000.
    const std::string piece(1000, 'x');
    // commit and abandon are never both set. With neither set, the object is simply destroyed
    // while still open.
    struct Case {
        const char* what;
        int pieces;
        bool commit;
        bool abandon;
    };
    const Case cases[] = {
        {"abandoned", 3, false, true},
        {"dropped without a commit", 3, false, false},
        {"committed empty", 0, true, false},
        {"committed", 3, true, false},
    };
    for (const Case& c : cases) {
        // Written anew for each case, since a committed case has replaced the content that the
        // next one compares with.
        ASSERT_TRUE(platform::write_file(path, "the old file"));
        {
            // Lives in its own block so that its destructor has run before the file and the folder
            // are checked. The dropped case depends on this: its cleanup happens there.
            platform::ReplacingFile file;
            ASSERT_TRUE(file.begin(full("pieces\\PROFILE.BIN"))) << c.what;  // resolved as any path
            for (int i = 0; i < c.pieces; ++i) {
                EXPECT_TRUE(file.write(piece.data(), piece.size())) << c.what;
            }
            // Readers must still see the old content after all pieces are written, as commit is
            // the step that puts the new file in place.
            EXPECT_EQ(platform::read_file(path), "the old file") << c.what << ": replaced before the commit";
            if (c.commit) {
                EXPECT_TRUE(file.commit()) << c.what;
            }
            if (c.abandon)
                file.abandon();
            // Both commit and abandon close the file, so it is still open here just in the dropped
            // case.
            EXPECT_EQ(file.is_open(), !c.commit && !c.abandon) << c.what;
        }
        // Committing with no pieces is valid and gives 0 * 1000 bytes, an empty file, rather than
        // keeping the old one.
        const std::string expected = c.commit ? std::string(c.pieces * piece.size(), 'x') : "the old file";
        EXPECT_EQ(platform::read_file(path), expected) << c.what;
        // The listing must hold this single name, which also shows that beginning with
        // "PROFILE.BIN" made no second file.
        EXPECT_EQ(test_support::folder_listing(folder), "profile.bin") << c.what << ": a temporary file stayed";
    }

    // Past a size limit: the write that meets it fails, so does every later
    // one and the commit, with the reason; the old file stays.
    ASSERT_TRUE(platform::write_file(path, "the old file"));
    // The lambda's result comes back as the child's exit code, so each number names the step that
    // went wrong: 1 for begin, 2 for the writes or the commit, 3 for the reported reason.
    const test_support::ChildResult child =
        test_support::run_where_writes_fail(test_support::WriteObstacle::size_limit, folder, [&] {
            platform::ReplacingFile file;
            if (!file.begin(path))
                return 1;
            // The loop ends at the first refused piece. If all ten are accepted, failed stays
            // false and the child returns 2, so a limit that was not met cannot pass as success.
            bool failed = false;
            for (int i = 0; i < 10 && !failed; ++i)
                failed = !file.write(piece.data(), piece.size());
            // A single byte might still fit below the limit, yet it must be refused, because the
            // piece before it is missing and the file would have a gap. The commit is tried after
            // that and must fail too.
            if (!failed || file.write("y", 1) || file.commit())
                return 2;
            // The first error has to survive the later write and commit, so the caller can still
            // ask for the reason at the end.
            return file.error() == EFBIG ? 0 : 3;
        });
    // The exit code means something only when the child ended by exiting, so this is checked
    // first.
    ASSERT_TRUE(child.exited) << child.error_output;
    EXPECT_EQ(child.exit_code, 0) << child.error_output;
    EXPECT_EQ(platform::read_file(path), "the old file");
    EXPECT_EQ(test_support::folder_listing(folder), "profile.bin");

    // begin fails at once when the folder is missing. Afterwards write and commit return false, so
    // a caller that checks just the commit still learns of the failure.
    platform::ReplacingFile nowhere;
    EXPECT_FALSE(nowhere.begin(full("NoSuchFolder/x.bin")));
    EXPECT_EQ(nowhere.error(), ENOENT);
    EXPECT_FALSE(nowhere.write("x", 1));
    EXPECT_FALSE(nowhere.commit());
}

// Entries come sorted by name, files and folders mixed, so Module.ini precedes SceneObj. A missing
// folder gives an empty list, the same answer as a folder with nothing in it; use folder_exists to
// tell them apart.
TEST_F(FileSystemTest, ListFolderSortsAndDescribesEntries)
{
    const std::vector<platform::FolderEntry> entries = platform::list_folder(full("modules\\native"));
    // Must stop the test on a mismatch, because the lines below index the entries.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "Module.ini");
    EXPECT_FALSE(entries[0].is_folder);
    EXPECT_EQ(entries[0].size, 1u);
    EXPECT_GT(entries[0].modified_time, 0);
    EXPECT_EQ(entries[1].name, "SceneObj");
    EXPECT_TRUE(entries[1].is_folder);
    EXPECT_TRUE(platform::list_folder(full("missing")).empty());
}

// Each existing part of the path is matched to its name on disk before anything is created, and
// just the missing rest, New and Deep, is made as written.
TEST_F(FileSystemTest, MakeFoldersReusesFoldersThatDifferOnlyInCase)
{
    ASSERT_TRUE(platform::make_folders(full("data\\textures\\New\\Deep")));
    EXPECT_TRUE(platform::folder_exists(full("Data/Textures/New/Deep")));
    const std::vector<platform::FolderEntry> textures = platform::list_folder(full("Data/Textures"));
    ASSERT_EQ(textures.size(), 2u);  // no lower-case twin was made anywhere on the way
    EXPECT_EQ(textures[0].name, "Font.DDS");
    EXPECT_EQ(textures[1].name, "New");
    EXPECT_EQ(platform::list_folder(home.path()).size(), 2u);  // Data and Modules
    // Folders that already exist count as success, so callers need not check first.
    EXPECT_TRUE(platform::make_folders(full("Data/Textures/New/Deep")));
    // A file in the middle of the path cannot become a folder, so the call fails.
    EXPECT_FALSE(platform::make_folders(full("Data/Textures/Font.DDS/sub")));
}

// Both calls resolve source and target and overwrite an existing target. They differ in the
// source, which a copy leaves and a rename takes away.
TEST_F(FileSystemTest, RenameAndCopyReplaceTheTarget)
{
    ASSERT_TRUE(platform::write_file(full("Data/from.txt"), "from"));
    ASSERT_TRUE(platform::write_file(full("Data/to.txt"), "old target"));
    ASSERT_TRUE(platform::copy_file(full("data\\FROM.txt"), full("data\\TO.txt")));
    EXPECT_EQ(platform::read_file(full("Data/to.txt")), "from");
    EXPECT_EQ(platform::read_file(full("Data/from.txt")), "from");

    // The copy has already put "from" into the target, so it is reset; otherwise the check after
    // the rename would hold even if nothing was moved.
    ASSERT_TRUE(platform::write_file(full("Data/to.txt"), "old target"));
    ASSERT_TRUE(platform::rename_file(full("data\\from.txt"), full("data\\to.txt")));
    EXPECT_EQ(platform::read_file(full("Data/to.txt")), "from");
    EXPECT_FALSE(platform::file_exists(full("Data/from.txt")));

    // A copy that cannot read its source must fail without leaving an empty target. A folder as
    // source is refused as well.
    EXPECT_FALSE(platform::copy_file(full("Data/missing.txt"), full("Data/copy.txt")));
    EXPECT_FALSE(platform::file_exists(full("Data/copy.txt")));
    EXPECT_FALSE(platform::copy_file(full("Data/Textures"), full("Data/copy.txt")));

    EXPECT_TRUE(platform::remove_file(full("data\\to.txt")));
    // The first call removed the file, and removing a missing file reports false.
    EXPECT_FALSE(platform::remove_file(full("data\\to.txt")));
}

// The working folder is reported with the spelling found on disk, not the one asked for. A failed
// change leaves the previous folder in force.
TEST_F(FileSystemTest, WorkingFolderFollowsResolvedPaths)
{
    ASSERT_TRUE(platform::set_working_folder(full("modules\\NATIVE")));
    EXPECT_EQ(platform::get_working_folder(), full("Modules/Native"));
    EXPECT_FALSE(platform::set_working_folder(full("missing")));
    EXPECT_EQ(platform::get_working_folder(), full("Modules/Native"));
}

// A root folder with links that stay inside it, links that lead out of it,
// and links that lead nowhere; paths are confined after every link is followed.
TEST_F(FileSystemTest, ConfinedPathsFollowLinksBeforeTheyAreChecked)
{
    home.write_file("Root/inside.txt", "in");
    home.write_file("Root/Sub/deep.txt", "deep");
    home.write_file("Outside/secret.txt", "secret");
    // Link targets are given in full where they lead out. The bare names further down, such as
    // "Sub", are looked up from the folder that holds the link.
    ASSERT_EQ(symlink(full("Outside").c_str(), full("Root/out").c_str()), 0);
    ASSERT_EQ(symlink(full("Outside/secret.txt").c_str(), full("Root/secret_link.txt").c_str()), 0);
    ASSERT_EQ(symlink("Sub", full("Root/sub_link").c_str()), 0);
    // The target's folder exists but the file does not, so opening this link for writing would
    // create made.txt outside the root.
    ASSERT_EQ(symlink(full("Outside/made.txt").c_str(), full("Root/dangling_out.txt").c_str()), 0);
    ASSERT_EQ(symlink("loop_b", full("Root/loop_a").c_str()), 0);
    ASSERT_EQ(symlink("loop_a", full("Root/loop_b").c_str()), 0);
    ASSERT_EQ(symlink("Root", full("root_link").c_str()), 0);
    // Confined paths come back with links followed, and the temporary folder may itself lie behind
    // a link, so expected values start from its real path. "(none)" makes a failed lookup show as
    // a mismatch.
    const std::string real_home = platform::real_path(home.path()).value_or("(none)");
    const std::string root = real_home + "/Root";

    struct Case {
        const char* path;      // below the home
        const char* expected;  // below the real home; null: refused
    };
    // Missing parts are allowed at the end, since a caller may be about to create them, but ".."
    // after a missing part is refused. Links that loop have no end to check and are refused too.
    // "Root/Sub/../inside.txt" shows that ".." is fine as long as the result stays inside.
    const Case cases[] = {
        {"Root/inside.txt", "Root/inside.txt"},
        {"root\\SUB\\deep.txt", "Root/Sub/deep.txt"},
        {"Root", "Root"},
        {"Root/Sub/../inside.txt", "Root/inside.txt"},
        {"Root/sub_link/deep.txt", "Root/Sub/deep.txt"},
        {"Root/new.txt", "Root/new.txt"},  // a file about to be written
        {"Root/NewFolder/new.txt", "Root/NewFolder/new.txt"},
        {"Root/out/secret.txt", nullptr},    // a folder link leading out
        {"Root/out/new.txt", nullptr},       // a write through it
        {"Root/secret_link.txt", nullptr},   // a file link leading out
        {"Root/dangling_out.txt", nullptr},  // a write would create the target outside
        {"Root/loop_a", nullptr},
        {"Root/loop_a/x.txt", nullptr},
        {"Root/Missing/../inside.txt", nullptr},  // ".." after a missing part
        {"Root/../Outside/secret.txt", nullptr},
        {"Outside/secret.txt", nullptr},
        {"root_link/inside.txt", "Root/inside.txt"},  // a link to the root itself leads inside
    };
    for (const Case& c : cases) {
        const std::optional<std::string> confined = platform::confined_path(full(c.path), full("Root"));
        // A null expectation means the path must be refused, and the message then shows what was
        // returned instead. In the other branch "(refused)" can equal no expected path, so a wrong
        // refusal fails the comparison.
        if (c.expected == nullptr)
            EXPECT_FALSE(confined.has_value()) << c.path << " -> " << confined.value_or("");
        else
            EXPECT_EQ(confined.value_or("(refused)"), real_home + "/" + c.expected) << c.path;
    }
    // The root may itself be reached through a link.
    EXPECT_EQ(platform::confined_path(full("Root/inside.txt"), full("root_link")).value_or("(refused)"),
              root + "/inside.txt");
    // A sibling whose name starts like the root is not within it.
    home.write_file("RootTwin/x.txt", "x");
    EXPECT_FALSE(platform::confined_path(full("RootTwin/x.txt"), full("Root")).has_value());
}

// The link "." makes Folder/self the same folder under a second path, which is how a walk through
// folders could go round forever. Comparing identities instead of paths reveals it.
TEST_F(FileSystemTest, FileIdentityIsTheSameThroughALink)
{
    home.write_file("Folder/a.txt", "a");
    ASSERT_EQ(symlink(".", full("Folder/self").c_str()), 0);
    const std::optional<platform::FileIdentity> folder = platform::file_identity(full("Folder"));
    const std::optional<platform::FileIdentity> self = platform::file_identity(full("folder/self"));
    const std::optional<platform::FileIdentity> file = platform::file_identity(full("Folder/a.txt"));
    ASSERT_TRUE(folder && self && file);
    // The test compares with < alone, so two identities are equal when neither is less than the
    // other, as in an ordered set.
    EXPECT_FALSE(*folder < *self || *self < *folder);
    EXPECT_TRUE(*folder < *file || *file < *folder);
    EXPECT_FALSE(platform::file_identity(full("Folder/missing")).has_value());
}

// A slash on either side is reused, not doubled, and a name with a leading slash is still placed
// below the folder. If one side is empty the other comes back alone: "" and "b" give "b", not
// "/b", which would point at the root.
TEST(JoinPath, JoinsWithExactlyOneSeparator)
{
    struct Case {
        const char* folder;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"a", "/b", "a/b"}, {"/", "b", "/b"}, {"", "b", "b"}, {"a", "", "a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::join_path(c.folder, c.name), c.expected) << c.folder << " + " << c.name;
    }
}

}  // namespace

}  // namespace zyn::platform
