#pragma once
// The campaign's module records in one test: the script fixture (log,
// language table and settings put back), a language of the test's own, and
// savegame bytes written in memory and read back from a file. The global
// party templates are left empty.

#include <cstdint>
#include <string>
#include <vector>

#include "core/files/binary_file_reader.h"
#include "core/files/binary_file_writer.h"
#include "core/files/text_file_reader.h"
#include "script/script_fixture.h"

namespace zyn::campaign {

class CampaignRecordTest : public script::ScriptTest {
protected:
    void TearDown() override;  // the module's party templates emptied

    [[nodiscard]] bool logged(const std::string& line) const;
    // Opens a module file of this text and reads its header (two words and a version).
    void open_record_file(core::TextFileReader& reader, const std::string& text);
    // Reads the records of a module file of this text with `read` (after
    // the header) into `records`; the count it answered.
    template <class Record>
    int32_t read_record_text(const std::string& text, std::vector<Record>& records,
                             int32_t (*read)(core::TextFileReader&, std::vector<Record>&))
    {
        core::TextFileReader reader;
        open_record_file(reader, text);
        return read(reader, records);
    }
    // Makes "key|text" lines the language's texts (English).
    void use_language(const std::string& lines);
    // The bytes a writer collected.
    static std::string bytes_of(const core::BinaryFileWriter& writer);
    // The savegame bytes of a record's string slots with one entry set:
    // 16 times (text, value, tail, flag), the others empty with value 0.
    static void write_string_slots(core::BinaryFileWriter& writer, int32_t entry, const char* text, int32_t value,
                                   int32_t tail, bool flag);
    // Opens a reader over these savegame bytes.
    void open_bytes(core::BinaryFileReader& reader, const std::string& bytes);

private:
    int m_save_counter = 0;
};

}  // namespace zyn::campaign
