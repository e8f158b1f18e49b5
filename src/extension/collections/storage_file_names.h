#pragma once
// File-name operands of the array and dictionary operations: plain names of
// files in the module's storage folder, without their extension. A name is
// first checked as a string operand; its expanded text is then cleaned by
// check_file_path, which refuses < > : " / \ | ? * and names of dots and
// blanks only, so no operation reaches outside the storage folder. The path
// is built only after every check of the operation has passed.

#include <cstdint>

#include "core/text/engine_string.h"

namespace zyn::script {
struct OperationCall;
}

namespace zyn::extension {

// The cleaned name of file-name operand i; false after the check reported.
[[nodiscard]] bool check_file_name_operand(const script::OperationCall& call, int32_t operand,
                                           core::EngineString& name);
// The storage path of the cleaned name formatted with a pattern such as "%s.ini".
[[nodiscard]] core::EngineString storage_file_path(const core::EngineString& name, const char* pattern);
// Deletes the file; a missing file is not an error.
void delete_storage_file(const core::EngineString& path);

}  // namespace zyn::extension
