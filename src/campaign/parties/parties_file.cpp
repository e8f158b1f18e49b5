/*
 * Loads the module's parties: opens the file, steps over its header and hands the reader to the
 * party table, whose verdict is returned after the file is closed.
 */
#include "campaign/parties/parties_file.h"

#include "campaign/parties/party_table.h"
#include "core/files/text_file_reader.h"

namespace zyn::campaign {

namespace {

// The party record's version in a module text file.
constexpr int32_t kTextRecordVersion = 0;

}  // namespace

bool load_parties(const core::EngineString& path, PartyTable& parties)
{
    core::TextFileReader reader;
    reader.open_or_fail(path);
    core::EngineString word;
    reader.read_string(word);
    reader.read_string(word);
    int32_t version = 0;
    reader.read_int(version);
    // The header's version is not passed on.
    const bool read = parties.read(reader, kTextRecordVersion);
    reader.close();
    return read;
}

}  // namespace zyn::campaign
