#pragma once
// Writes resource files: the container of resources/files/resource_file.cpp
// around records written by the engine's own record layouts
// (ResourceFileWriter), so that what the engine reads and what this writes
// cannot drift apart.

#include <string>

#include "brf_description.h"

// The file's bytes: the header when the document has a version, one section
// per run of records of one kind, and "end".
std::string write_brf(const BrfDocument& document);
