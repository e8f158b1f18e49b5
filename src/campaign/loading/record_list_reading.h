#pragma once
// The body of a campaign module file after its header: a record count, then
// the records in index order, each read by the record's own reader. Records
// are taken one at a time, so a count the file cannot hold ends at the
// file's end (the text reader's fatal error) instead of in a reservation.

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "core/files/text_file_reader.h"
#include "script/records/record_warning.h"

namespace zyn::campaign {

// `read_record(reader, record, count, index)` reads one record of a file of
// `count` records. Replaces `records`; answers the count read. A negative
// count reads none, with one warning; a count above `max_count` refuses the
// file (one warning naming it, `records` left empty) and answers -1.
template <class Record, class ReadRecord>
int32_t read_record_list(core::TextFileReader& reader, std::vector<Record>& records, const char* kind,
                         ReadRecord read_record, int32_t max_count = std::numeric_limits<int32_t>::max())
{
    records.clear();
    int32_t count = 0;
    reader.read_int(count);
    if (count > max_count) {
        script::warn_about_file(reader, "%d %s, at most %d can be kept; the file is refused", count, kind, max_count);
        return -1;
    }
    if (count < 0) {
        script::warn_about_file(reader, "%s count %d is negative; read as none", kind, count);
        count = 0;
    }
    for (int32_t i = 0; i < count; ++i) {
        records.emplace_back();
        read_record(reader, records.back(), count, i);
    }
    return count;
}

// The same for records that keep their place while scripts run (they own
// statement blocks): `read_record(record, index)` fills one. A negative
// count refuses the file (one warning naming it, `records` left empty) and
// answers -1; otherwise `records` is replaced once every record is read.
template <class Record, class ReadRecord>
int32_t read_owned_records(core::TextFileReader& reader, std::vector<std::unique_ptr<Record>>& records,
                           const char* kind, ReadRecord read_record)
{
    records.clear();
    int32_t count = 0;
    reader.read_int(count);
    if (count < 0) {
        script::warn_about_file(reader, "%s count %d is negative; the file is refused", kind, count);
        return -1;
    }
    std::vector<std::unique_ptr<Record>> read;
    for (int32_t i = 0; i < count; ++i) {
        read.push_back(std::make_unique<Record>());
        read_record(*read.back(), i);
    }
    records = std::move(read);
    return count;
}

}  // namespace zyn::campaign
