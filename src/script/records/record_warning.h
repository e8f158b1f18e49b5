#pragma once
// One warning about one record of a module file, named the way every record
// reader names where a problem is:
//   WARNING: troops.txt, troop 3 'trp_archer': level 70 is above ...
// The file is the reader's file name without its folder.

#include <cstdint>

#include "core/log/log.h"

namespace zyn::core {
class EngineString;
class FileStreamBase;
}  // namespace zyn::core

namespace zyn::script {

void warn_about_record(const core::FileStreamBase& reader, const char* record_kind, int32_t index,
                       const core::EngineString& id, const char* fmt, ...) ZYN_PRINTF(5, 6);
// The same for the file as a whole: "WARNING: skills.txt: <message>".
void warn_about_file(const core::FileStreamBase& reader, const char* fmt, ...) ZYN_PRINTF(2, 3);

}  // namespace zyn::script
