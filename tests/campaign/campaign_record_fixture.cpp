/*
 * Prepares the input that campaign record tests read: module text, a language file and savegame
 * bytes. Savegame data goes from a BinaryFileWriter through bytes_of to a string, which open_bytes
 * writes to a file in the test's home folder and opens for reading. Module text is opened with its
 * header already consumed, so record readers start at the first record.
 */
#include "campaign/campaign_record_fixture.h"

#include <algorithm>

#include "campaign/party_templates/party_template.h"
#include "core/text/language_table.h"
#include "script/loading/module_file_frame.h"

namespace zyn::campaign {

void CampaignRecordTest::TearDown()
{
    party_templates().clear();
    script::ScriptTest::TearDown();
}

bool CampaignRecordTest::logged(const std::string& line) const
{
    return std::find(log_lines().begin(), log_lines().end(), line) != log_lines().end();
}

void CampaignRecordTest::open_record_file(core::TextFileReader& reader, const std::string& text)
{
    open_text(reader, text);
    script::read_file_header(reader);
}

void CampaignRecordTest::use_language(const std::string& lines)
{
    // The file has to exist before the load, and its folder matches the language code set next.
    m_home.write_file("languages/en/campaign.csv", lines);
    core::language_table().set_language_code(core::EngineString("en"));
    core::language_table().load_language_files(core::EngineString((m_home.path() + "/").c_str()));
}

std::string CampaignRecordTest::bytes_of(const core::BinaryFileWriter& writer)
{
    const core::EngineString& bytes = writer.get_buffer();
    // The length is passed explicitly, so zero bytes inside the data do not end the string early.
    return std::string(bytes.c_str(), static_cast<size_t>(bytes.get_length()));
}

void CampaignRecordTest::write_string_slots(core::BinaryFileWriter& writer, int32_t entry, const char* text,
                                            int32_t value, int32_t tail, bool flag)
{
    // An entry outside 0 to 15 leaves all slots empty with value 0; tail and flag are the same in
    // every slot.
    constexpr int32_t kEntries = 16;
    for (int32_t i = 0; i < kEntries; ++i) {
        writer.write_token(core::EngineString(i == entry ? text : ""));
        writer.write_int(i == entry ? value : 0);
        writer.write_int(tail);
        writer.write_bool(flag);
    }
}

void CampaignRecordTest::open_bytes(core::BinaryFileReader& reader, const std::string& bytes)
{
    // The counter gives each call a new file, so a reader opened earlier keeps its own.
    const std::string path = m_home.write_file("state_" + std::to_string(++m_save_counter) + ".sav", bytes);
    ASSERT_TRUE(reader.open(path.c_str()));
}

}  // namespace zyn::campaign
