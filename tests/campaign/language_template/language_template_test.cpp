// The language template of a small module, golden in both modes: the
// translations the language has, the custom names kept, "{***}" after what
// it lacks, no line for a text marked "{!}", each key written once (a
// quest whose id is a troop's gives no quest line), and neither the
// player's troop and party nor a party made from a template; a second run
// writes the same files.

#include "campaign/language_template/language_template.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "campaign/factions/faction.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/quests/quest.h"
#include "config/campaign_settings.h"
#include "core/files/text_file_reader.h"
#include "core/text/language_table.h"
#include "script/loading/module_strings.h"
#include "script/record_fixture.h"
#include "script/records/troop.h"
#include "support/file_text.h"
#include "support/settings_guard.h"

namespace zyn::campaign {

namespace {

// Builds a small module in SetUp and compares the files that write_language_template makes from it
// with their expected text. The troops, module strings and language table are shared state, while
// factions, quests, parties and info pages live in the Game installed for the test. Each test
// picks a mode, writes into m_folder and reads the files back. The records are chosen so that each
// rule for keeping, skipping or marking a text shows up in some line of the output.
class LanguageTemplateTest : public script::RecordTest {
protected:
    void SetUp() override
    {
        RecordTest::SetUp();
        std::string records;
        const struct {
            const char* id;
            const char* name;
            const char* plural;
        } troops[] = {{"trp_player", "Player", "Players"},
                      {"trp_archer", "Archer", "Archers"},
                      {"trp_knight", "Knight", "Knights"},
                      {"trp_secret", "{!}Secret", "{!}Secrets"}};
        // Joins the records into one text for the loader; the 4 passed below has to match the
        // number of rows in the table.
        for (const auto& troop : troops) {
            script::TroopText text;
            text.id = troop.id;
            text.name = troop.name;
            text.plural = troop.plural;
            records += text.text();
        }
        load_troops(records, 4);
        // Has to come after loading, which fills in the troop's name. Troop 2 is the knight, whom
        // the language calls "Ritter", so the two modes give different names for him.
        script::get_troop(2).set_name(core::EngineString("Sir Hugo"));  // a custom name

        // The gaps matter: there is no plural for the knight, no name for the town and none for
        // fac_lost. The str_ab_text line is a decoy, because module strings are looked up by their
        // plain id and str_ab stays untranslated.
        m_home.write_file("languages/en/module.csv", "trp_archer|Bogenschuetze\n"
                                                     "trp_archer_pl|Bogenschuetzen\n"
                                                     "trp_knight|Ritter\n"
                                                     "fac_free|Die Freien\n"
                                                     "str_ab_text|ignored\n"
                                                     "ip_roads_text|Die Strassen\n");
        core::language_table().set_language_code(core::EngineString("en"));
        core::language_table().load_language_files(core::EngineString((m_home.path() + "/").c_str()));

        core::TextFileReader strings;
        // The 5 counts the entries. Two of them start with "{!}", one of these with nothing after
        // it, and the last repeats str_hello, where the first text wins.
        open_text(strings, "5\nstr_hello Hello_there\nstr_hidden {!}Not_for_you\nstr_bare {!}\nstr_ab ab\n"
                           "str_hello Twice\n");
        script::read_module_strings(strings);

        // The factions, quests, pages and parties below are stored in this Game, so it has to be
        // in place before they are added.
        set_game(std::make_unique<Game>());
        Game& game = *campaign::game();
        game.player_troop = 0;
        for (const auto& [id, name] :
             {std::pair{"fac_free", "Free"}, std::pair{"fac_wild", "{!}Wild"}, std::pair{"fac_lost", "Lost"}}) {
            // The reference is good only until the next emplace_back, which may move the list, so
            // each record is filled within its own turn.
            Faction& faction = game.factions.emplace_back();
            faction.string_id = id;
            faction.name = name;
        }
        // Marks fac_lost as renamed. With no translation for it either, this is what keeps "{***}"
        // away from its line in the marking mode.
        game.factions[2].custom_name = 1;
        // The second quest borrows the archer's id. Its name line is dropped because the troops
        // have already written that key, but trp_archer_text is a new key and is still written.
        for (const auto& [id, name] : {std::pair{"qst_ride", "Ride"}, std::pair{"trp_archer", "Clash"}}) {
            Quest& quest = game.quests.emplace_back();
            quest.string_id = id;
            quest.name = name;
            quest.text = quest.display_text = core::EngineString(name).concat_cstr(" far");
        }
        InfoPage& page = game.info_pages.emplace_back();
        page.id = "ip_roads";
        page.name = "Roads";
        page.text = "The roads.";
        // Only the town should reach the file: the first is the main party, and the raiders have a
        // party template other than 0.
        const struct {
            const char* id;
            const char* name;
            int32_t party_template;
        } parties[] = {{"p_main_party", "You", 0}, {"p_town", "Town", 0}, {"p_raiders", "Raiders", 2}};
        for (const auto& record : parties) {
            const int32_t id = game.parties.create_party();
            Party& party = *game.get_party(id);
            party.string_id = record.id;
            party.name = record.name;
            party.party_template = record.party_template;
        }
        // Relies on the first party created above having got id 0.
        game.main_party = 0;
        // The folder is only named here, not created, so the writer has to make it.
        m_folder = m_home.path() + "/new_language";
    }
    void TearDown() override
    {
        // Reading a list of zero entries empties the shared module strings, so the next test does
        // not inherit them.
        core::TextFileReader none;
        open_text(none, "0\n");
        script::read_module_strings(none);
        set_game(nullptr);
        RecordTest::TearDown();
    }
    std::string file(const char* name) const { return test_support::read_file_text(m_folder + "/" + name); }
    bool exists(const char* name) const { return std::filesystem::exists(m_folder + "/" + name); }

    std::string m_folder;
    test_support::SettingsGuard<config::settings::CampaignSettings> m_campaign{config::settings::campaign};
};

TEST_F(LanguageTemplateTest, ThePlainModeWritesTheTextsAsTheGameShowsThem)
{
    EXPECT_TRUE(write_language_template(kLanguageTemplatePlain, m_folder));
    // In this mode the custom name "Sir Hugo" wins over the translation "Ritter", and the
    // untranslated plural is written without a mark. The player and the "{!}" troop have no lines.
    EXPECT_EQ(file("troops.csv"), "trp_archer|Bogenschuetze\n"
                                  "trp_archer_pl|Bogenschuetzen\n"
                                  "trp_knight|Sir Hugo\n"
                                  "trp_knight_pl|Knights\n");
    EXPECT_EQ(file("factions.csv"), "fac_free|Die Freien\nfac_lost|Lost\n");
    EXPECT_EQ(file("parties.csv"), "p_town|Town\n");
    EXPECT_EQ(file("game_strings.csv"), "str_hello|Hello there\nstr_ab|ab\n");
    EXPECT_EQ(file("quests.csv"), "qst_ride|Ride\nqst_ride_text|Ride far\ntrp_archer_text|Clash far\n");
    EXPECT_EQ(file("info_pages.csv"), "ip_roads|Roads\nip_roads_text|Die Strassen\n");
    EXPECT_TRUE(exists("item_modifiers.csv"));
    EXPECT_TRUE(exists("skills.csv"));
    EXPECT_FALSE(exists("item_kinds.csv")) << "a kind without records gives no file";
    EXPECT_FALSE(exists("dialogs.csv"));
}

TEST_F(LanguageTemplateTest, TheMarkingModeKeepsTranslationsAndMarksWhatTheLanguageLacks)
{
    write_language_template(kLanguageTemplateMarking, m_folder);
    // Here the translation wins over the custom name, so the knight is "Ritter" again, and his
    // plural is marked because the language lacks it.
    EXPECT_EQ(file("troops.csv"), "trp_archer|Bogenschuetze\n"
                                  "trp_archer_pl|Bogenschuetzen\n"
                                  "trp_knight|Ritter\n"
                                  "trp_knight_pl|Knights{***}\n");
    EXPECT_EQ(file("factions.csv"), "fac_free|Die Freien\nfac_lost|Lost\n");
    EXPECT_EQ(file("parties.csv"), "p_town|Town{***}\n");
    EXPECT_EQ(file("game_strings.csv"), "str_hello|Hello there{***}\nstr_ab|ab{***}\n");
    EXPECT_EQ(file("quests.csv"), "qst_ride|Ride{***}\nqst_ride_text|Ride far{***}\ntrp_archer_text|Clash far{***}\n");
    EXPECT_EQ(file("info_pages.csv"), "ip_roads|Roads{***}\nip_roads_text|Die Strassen\n");
    const std::string skills = file("skills.csv");
    // The skills do not come from SetUp, so the test only looks for at least one marked line
    // instead of comparing the whole text.
    EXPECT_NE(skills.find("{***}\n"), std::string::npos);

    // The written keys are forgotten at the end: a second run writes the same.
    const std::string troops = file("troops.csv");
    // Keys still remembered from the first run would count as already written, and their lines
    // would be missing from these files.
    write_language_template(kLanguageTemplateMarking, m_folder);
    EXPECT_EQ(file("troops.csv"), troops);
    EXPECT_EQ(file("skills.csv"), skills);
    EXPECT_EQ(file("game_strings.csv"), "str_hello|Hello there{***}\nstr_ab|ab{***}\n");
}

TEST_F(LanguageTemplateTest, AFileThatCannotBeMadeIsToldAsNotWritten)
{
    // A folder where one of the files should be: that file cannot be
    // created, so the run is not reported as written, and the others are.
    std::filesystem::create_directories(m_folder + "/troops.csv");
    EXPECT_FALSE(write_language_template(kLanguageTemplatePlain, m_folder));
    // The factions come after the failed file's records in SetUp and are still written in full, so
    // one failure changes the result but does not stop the run.
    EXPECT_EQ(file("factions.csv"), "fac_free|Die Freien\nfac_lost|Lost\n");

    set_game(nullptr);
    EXPECT_FALSE(write_language_template(kLanguageTemplatePlain, m_folder)) << "no campaign, nothing written";
}

}  // namespace

}  // namespace zyn::campaign
