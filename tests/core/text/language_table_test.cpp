// The language table: file format, load order, lookups, the miss marker,
// the language choice and the format lookup.

#include "core/text/language_table.h"

#include "core/files/current_module.h"
#include "core/log_fixture.h"
#include "core/user/registry_store.h"
#include "platform/fs/file_system.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace zyn::core {

namespace {

// Runs each test with m_home as the working folder and a fixed module path, so that the relative
// paths given to write() are the ones the loader reads. The table member belongs to one test, but
// module_selection() is shared by the whole process and therefore has to be put back afterwards.
class LanguageTableTest : public LogFixture {
protected:
    void SetUp() override
    {
        LogFixture::SetUp();
        ASSERT_TRUE(open_log());
        // An empty path makes load_language_files read "languages/<code>/" relative to the working
        // folder, so this must point to where write() puts its files.
        ASSERT_TRUE(platform::set_working_folder(m_home.path()));
        // Has to be saved before the next line overwrites it, since TearDown copies it back.
        saved_module = module_selection();
        // Spelled with backslashes and a closing separator, while the tests write to
        // "Modules/Mod/"; loading has to reach the same folder from either spelling.
        module_selection().module_path = "Modules\\Mod\\";
        table.set_language_code(EngineString("en"));
    }
    void TearDown() override
    {
        module_selection() = saved_module;
        LogFixture::TearDown();
    }
    void write(const std::string& relative, const std::string& text) { m_home.write_file(relative, text); }
    // Turns the null pointer of a miss into a visible word, so a missing key fails a comparison
    // instead of crashing the test. It uses find_text, because localize would return its own
    // marker text.
    std::string text_of(const char* key) const
    {
        const EngineString* text = table.find_text(EngineString(key));
        return text ? text->c_str() : "<missing>";
    }
    std::string log_text() { return m_log->file_text(); }

    LanguageTable table;
    ModuleSelection saved_module;
};

TEST_F(LanguageTableTest, LineFormat)
{
    struct Case {
        const char* line;
        const char* key;
        const char* text;
    };
    // The first '|' splits the line, so later ones belong to the text. A backslash followed by 'n'
    // becomes a real line feed. An opening quote is dropped from the text even without a closing
    // one, unless it is the whole text.
    const Case cases[] = {
        {"ui_ok|OK\n", "ui_ok", "OK"},
        {"ui_ok|\"OK\"\n", "ui_ok", "OK"},
        {"ui_x|a\\nb\n", "ui_x", "a\nb"},
        {"a|b|c\n", "a", "b|c"},
        {"key|\n", "key", ""},
        {"\"ui_a\"|x\n", "\"ui_a", "x"},  // only the quote right before '|' goes
        {"q|\"\n", "q", "\""},            // a lone quote stays
        {"half|\"open\n", "half", "open"},
        {"\xEF\xBB\xBF"
         "bom|yes\n",
         "bom", "yes"},
        {"crlf|text\r\n", "crlf", "text"},
        {"last|no feed", "last", "no feed"},  // the last character is kept
    };
    for (const Case& c : cases) {
        // A new table for every case: one.csv is overwritten each time, and entries kept from
        // earlier cases would break the size check.
        LanguageTable fresh;
        // The code names the folder to read, so it must be set before loading.
        fresh.set_language_code(EngineString("en"));
        write("languages/en/one.csv", c.line);
        fresh.load_language_files(EngineString());
        const EngineString* text = fresh.find_text(EngineString(c.key));
        ASSERT_NE(text, nullptr) << c.line;
        EXPECT_STREQ(text->c_str(), c.text) << c.line;
        EXPECT_EQ(fresh.size(), 1) << c.line;
    }
}

TEST_F(LanguageTableTest, IgnoresLinesWithoutSeparatorAndSplitsLongLines)
{
    const std::string long_text(6000, 'x');
    // A byte order mark is removed only at the start of a file. In front of a later line it stays
    // part of the key, which is why the lookup below includes it.
    write("languages/en/a.csv", "no separator\nk|v\nlong|" + long_text + "\n\xEF\xBB\xBFsecond|kept mark\n");
    table.load_language_files(EngineString());
    EXPECT_EQ(text_of("k"), "v");
    // The first 4999 bytes are one line, the rest another one without '|'.
    EXPECT_EQ(text_of("long"), long_text.substr(0, 4999 - 5));
    EXPECT_EQ(text_of("\xEF\xBB\xBFsecond"), "kept mark");
    // The entries are k, long and the marked second. The long line has 6005 bytes, so 1006 are
    // left after the first 4999; without a '|' they add nothing.
    EXPECT_EQ(table.size(), 3);
}

TEST_F(LanguageTableTest, ModuleEntriesReplaceProgramEntriesAndDuplicatesAreLoggedOnce)
{
    // The key is defined three times for "en": once by the program and twice by the module. Files
    // load in call order and the last definition wins, so the module must be loaded second.
    // Subfolders and other languages are not read.
    write("languages/en/program.csv", "ui_dup_test_a|program\nui_only_program|p\n");
    write("languages/en/sub/ignored.csv", "ui_in_folder|never\n");
    write("Modules/Mod/languages/en/module.csv", "ui_dup_test_a|module\nui_dup_test_a|module again\n");
    write("languages/de/program.csv", "ui_dup_test_a|deutsch\n");
    table.load_language_files(EngineString());
    table.load_language_files(module_selection().module_path);
    EXPECT_EQ(text_of("ui_dup_test_a"), "module again");
    EXPECT_EQ(text_of("ui_only_program"), "p");
    EXPECT_EQ(text_of("ui_in_folder"), "<missing>");
    const std::string log = log_text();
    const char* const warning = "WARNING: Duplicate language string ui_dup_test_a";
    const size_t first = log.find(warning);
    ASSERT_NE(first, std::string::npos) << log;
    // Two replacements took place, yet a search past the first warning must find no second one.
    EXPECT_EQ(log.find(warning, first + 1), std::string::npos);
}

TEST_F(LanguageTableTest, MissMarkerIsOneSharedText)
{
    write("languages/en/a.csv", "ui_ok|OK\n");
    table.load_language_files(EngineString());
    EXPECT_STREQ(table.localize(EngineString("ui_ok")).c_str(), "OK");
    const EngineString& first = table.localize(EngineString("abc"));
    EXPECT_STREQ(first.c_str(), "STR NOT FOUND: abc");
    // This miss overwrites the text that first refers to. A caller that needs the marker beyond
    // the next miss has to copy it.
    const EngineString& second = table.localize(EngineString("xy"));
    EXPECT_EQ(&first, &second);
    EXPECT_STREQ(first.c_str(), "STR NOT FOUND: xy");
    // A miss adds no entry to the table, so find_text still reports null after localize produced
    // the marker.
    EXPECT_EQ(table.find_text(EngineString("abc")), nullptr);
}

TEST_F(LanguageTableTest, FormatLookupKeepsTheOriginalsArguments)
{
    write("languages/en/a.csv",
          "ui_fmt_same|Bild unter %s gespeichert\nui_fmt_other|%d Bilder\nui_fmt_flags|%-5d Punkte\n");
    table.load_language_files(EngineString());
    // A translation is used only if it takes the same arguments as the original, because the
    // caller passes arguments chosen for the original. With "%d Bilder" in place of "Saved to %s",
    // a pointer would be read as an integer, so the original comes back.
    EXPECT_STREQ(table.find_format(EngineString("ui_fmt_same"), "Saved to %s"), "Bild unter %s gespeichert");
    EXPECT_STREQ(table.find_format(EngineString("ui_fmt_other"), "Saved to %s"), "Saved to %s");
    // Repeated to give the mismatch a second chance to be logged; the check at the end expects a
    // single entry.
    EXPECT_STREQ(table.find_format(EngineString("ui_fmt_other"), "Saved to %s"), "Saved to %s");
    EXPECT_STREQ(table.find_format(EngineString("ui_fmt_flags"), "%d points"), "%-5d Punkte");
    EXPECT_STREQ(table.find_format(EngineString("ui_fmt_missing"), "%d points"), "%d points");
    const std::string log = log_text();
    const size_t first = log.find("ui_fmt_other");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("ui_fmt_other", first + 1), std::string::npos);  // logged once
}

TEST_F(LanguageTableTest, FontScaleAndTemplateLines)
{
    struct Case {
        const char* code;
        float scale;
    };
    for (const Case& c : {Case{"ja", 0.5f}, Case{"en", 1.0f}, Case{"cns", 0.65f}, Case{"cnt", 0.3f}}) {
        // The scale follows from the code alone; no language file is loaded here.
        table.set_language_code(EngineString(c.code));
        EXPECT_FLOAT_EQ(table.get_font_scale(), c.scale) << c.code;
    }
    const std::string path = m_home.path() + "/template.txt";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    table.write_template_line(file, EngineString("trp_a"), EngineString("Archer"));
    // The key was written by the line above, so this text is dropped. The next line is skipped for
    // its "{!}" prefix, and its key is not marked as written.
    table.write_template_line(file, EngineString("trp_a"), EngineString("Again"));
    table.write_template_line(file, EngineString("trp_b"), EngineString("{!}not for translation"));
    // Closing flushes the buffered output, which must happen before the file is read back.
    std::fclose(file);
    EXPECT_EQ(platform::read_file(path), "trp_a|Archer\n");
    // Returns whether the key was marked before the call: true for trp_a from the first template
    // line, false for trp_b.
    EXPECT_TRUE(table.mark_written(EngineString("trp_a")));
    EXPECT_FALSE(table.mark_written(EngineString("trp_b")));
}

TEST_F(LanguageTableTest, ListsLanguagesOfProgramThenModuleOnce)
{
    // The files are empty because only the folder names count. file.txt is no folder and is left
    // out, and "de" exists in both places but is listed once, at its program position.
    write("languages/en/a.csv", "");
    write("languages/de/a.csv", "");
    write("languages/file.txt", "");
    write("Modules/Mod/languages/de/a.csv", "");
    write("Modules/Mod/languages/ru/a.csv", "");
    std::vector<EngineString> codes;
    list_languages(codes);
    ASSERT_EQ(codes.size(), 3u);
    EXPECT_TRUE(codes[0] == "de");  // folder order within the program's folder
    EXPECT_TRUE(codes[1] == "en");
    EXPECT_TRUE(codes[2] == "ru");
}

// The global table: select_language and set_language remember the choice.
class LanguageChoiceTest : public LanguageTableTest {
protected:
    void SetUp() override
    {
        LanguageTableTest::SetUp();
        // language_table() outlives the test, unlike the fixture's own table, so it is emptied
        // before and after to keep entries from leaking between tests.
        language_table().clear();
    }
    void TearDown() override
    {
        language_table().clear();
        LanguageTableTest::TearDown();
    }
    std::string language_file() const { return m_home.path() + "/.config/Torvane Kaldrin ZYN2/language.txt"; }
};

TEST_F(LanguageChoiceTest, DefaultsToEnglishAndWritesTheFile)
{
    select_language();
    EXPECT_STREQ(language_table().language().c_str(), "en");
    EXPECT_EQ(platform::read_file(language_file()), "en");
}

TEST_F(LanguageChoiceTest, FileIsTrimmedAndNeverRewritten)
{
    // Only the first line counts, and the blanks around it are removed, so " de " selects "de".
    m_home.write_file(".config/Torvane Kaldrin ZYN2/language.txt", " de \nsecond line");
    select_language();
    EXPECT_STREQ(language_table().language().c_str(), "de");

    // The content "x" does not decide the language, so the registry value written next does. The
    // file exists, though, and is not replaced by the outcome.
    m_home.write_file(".config/Torvane Kaldrin ZYN2/language.txt", "x");
    write_registry_string("Language", EngineString("fr"));
    select_language();
    EXPECT_STREQ(language_table().language().c_str(), "fr");  // from the registry
    EXPECT_EQ(platform::read_file(language_file()), "x");     // left as it was
}

TEST_F(LanguageChoiceTest, SwitchingLanguageReloadsAndRemembers)
{
    write("languages/en/a.csv", "ui_ok|OK\n");
    write("languages/fr/a.csv", "ui_ok|D'accord\n");
    write("Modules/Mod/languages/fr/b.csv", "str_mod|module fr\n");
    // set_language_code only sets the code, so loading is a separate step. set_language further
    // down does both, for the program and the selected module, and also writes the language file.
    language_table().set_language_code(EngineString("en"));
    language_table().load_language_files(EngineString());
    language_table().set_language(EngineString("en"));  // the current code: nothing happens
    EXPECT_STREQ(localize(EngineString("ui_ok")).c_str(), "OK");

    language_table().set_language(EngineString("fr"));
    EXPECT_STREQ(localize(EngineString("ui_ok")).c_str(), "D'accord");
    EXPECT_STREQ(localize(EngineString("str_mod")).c_str(), "module fr");
    EXPECT_EQ(platform::read_file(language_file()), "fr");
    // No folder exists for this code. The choice is still remembered, and the old entries are gone
    // rather than kept as a fallback.
    language_table().set_language(EngineString("cns"));
    EXPECT_EQ(platform::read_file(language_file()), "cns");
    EXPECT_EQ(language_table().find_text(EngineString("ui_ok")), nullptr);
}

}  // namespace

}  // namespace zyn::core
