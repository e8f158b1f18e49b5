#pragma once
// parties.txt: the module's parties of a new campaign. A header of two
// words and a version number, then the party table's stored form in text
// tokens (party_table.h) with each party's text record (party_record.cpp).

#include "core/text/engine_string.h"

namespace zyn::campaign {

class PartyTable;

// Reads the file into the table, which it resets first. A missing file
// ends the program with "Unable to open file <path>", a short one with the
// text reader's end-of-file error; false, with one log line naming the
// file and the party, for a record the table refuses.
[[nodiscard]] bool load_parties(const core::EngineString& path, PartyTable& parties);

}  // namespace zyn::campaign
