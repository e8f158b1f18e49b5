#pragma once
// The source tree, for tests that read the bundled game folder: ZYN2_SOURCE_DIR
// when set (CTest sets it), else the tree the tests were built from, so a
// test binary also runs on its own.

#include <string>

namespace zyn::test_support {

std::string source_dir();

}  // namespace zyn::test_support
