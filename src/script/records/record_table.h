#pragma once
// Reading a table of module records: a count, then that many records. The
// records are appended as they are read, never pre-sized from the file's
// count beyond a small reserve, so a corrupt count ends in the reader's
// end-of-file error rather than a huge allocation. The table is replaced
// only once every record is read.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/files/text_file_reader.h"

namespace zyn::script {

constexpr int32_t kRecordReserveLimit = 4096;

// read_one(record, index) fills one default-constructed record.
template <typename Record, typename ReadOne>
void read_record_table(core::TextFileReader& reader, std::vector<Record>& table, ReadOne&& read_one)
{
    int32_t count = 0;
    reader.read_int(count);
    std::vector<Record> records;
    records.reserve(static_cast<size_t>(std::clamp(count, 0, kRecordReserveLimit)));
    for (int32_t i = 0; i < count; ++i)
        read_one(records.emplace_back(), i);
    table = std::move(records);
}

}  // namespace zyn::script
