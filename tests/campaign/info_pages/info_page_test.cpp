// The module's info pages: id, name and text as tokens, blanks for '_' in
// the name and the text but never in the id, and the language's name and
// text ("<id>_text") shown in their place when it has them.

#include "campaign/info_pages/info_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/text_file_reader.h"
#include "core/text/language_table.h"
#include "script/script_fixture.h"

namespace zyn::campaign {

namespace {

class InfoPageTest : public script::ScriptTest {};

TEST_F(InfoPageTest, APageReadsItsIdNameAndTextAndShowsTheLanguagesOnes)
{
    m_home.write_file("languages/en/pages.csv", "ip_old_roads|Alte Strassen\nip_rivers_text|Fluesse fliessen.\n");
    core::language_table().set_language_code(core::EngineString("en"));
    core::language_table().load_language_files(core::EngineString((m_home.path() + "/").c_str()));
    core::TextFileReader reader;
    open_text(reader, "2\nip_old_roads Old_Roads The_roads_are_old.\nip_rivers Rivers Rivers_run.\n");
    std::vector<InfoPage> pages;
    ASSERT_EQ(read_info_pages(reader, pages), 2);
    ASSERT_EQ(pages.size(), 2u);
    const struct {
        const char* id;
        const char* name;
        const char* text;
        const char* shown_name;
        const char* shown_text;
    } cases[] = {
        {"ip_old_roads", "Old Roads", "The roads are old.", "Alte Strassen", "The roads are old."},
        {"ip_rivers", "Rivers", "Rivers run.", "Rivers", "Fluesse fliessen."},
    };
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(std::string(pages[i].id.c_str()), cases[i].id);
        EXPECT_EQ(std::string(pages[i].name.c_str()), cases[i].name);
        EXPECT_EQ(std::string(pages[i].text.c_str()), cases[i].text);
        EXPECT_EQ(std::string(pages[i].get_name().c_str()), cases[i].shown_name);
        EXPECT_EQ(std::string(pages[i].get_text().c_str()), cases[i].shown_text);
    }
    core::TextFileReader negative;
    open_text(negative, "-3\n");
    EXPECT_EQ(read_info_pages(negative, pages), 0);
    EXPECT_TRUE(pages.empty());
}

}  // namespace

}  // namespace zyn::campaign
