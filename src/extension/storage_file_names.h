#pragma once
// File-name operands of the array and dictionary operations: plain names of
// files in the module's storage folder, without their extension. A name is
// first checked as a string operand; its expanded text is then cleaned by
// check_file_path, which refuses < > : " / \ | ? * and names of dots and
// blanks only, so no operation reaches outside the storage folder. The path
// is built only after every check of the operation has passed.

#include <cstdint>

#include "core/engine_string.h"

struct OperationCall;

// The cleaned name of file-name operand i; false after the check reported.
[[nodiscard]] bool check_file_name_operand(const OperationCall& call, int32_t operand, EngineString& name);
// The storage path of the cleaned name formatted with a pattern such as "%s.ini".
[[nodiscard]] EngineString storage_file_path(const EngineString& name, const char* pattern);
// Deletes the file; a missing file is not an error.
void delete_storage_file(const EngineString& path);
