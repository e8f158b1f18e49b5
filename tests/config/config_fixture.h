#pragma once
// A fresh configuration for one test: an empty config_store, every setting
// at its built-in default, and a temporary home that is also the working
// folder (where the user file's template is looked up).

#include <gtest/gtest.h>

#include <string>

#include "support/temp_home.h"

namespace zyn::config {

// Puts every setting and derived setting back to its built-in default.
void restore_default_settings();

class ConfigFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Full path of a file below the temporary home.
    [[nodiscard]] std::string home_path(const std::string& relative) const;
    // Writes a file below the temporary home and returns its full path.
    std::string write_home_file(const std::string& relative, const std::string& bytes) const;
    // The whole file, or "<missing>" when it cannot be read.
    [[nodiscard]] static std::string read_whole_file(const std::string& path);

    test_support::TempHome m_home;
};

}  // namespace zyn::config
