#pragma once
// Array, dictionary and string operations run through both executors, with
// an empty handle pool, the Sample module as the current module (its
// storage folder lies in the test's home) and, when a test loads them,
// module scripts that are unloaded again afterwards.

#include <string>
#include <vector>

#include "extension/extension_fixture.h"

namespace zyn::extension {

class StorageTest : public ExtensionTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The full path of a file in the module's storage folder.
    std::string storage_path(const std::string& file_name) const;
    // The whole file, or "(missing)".
    static std::string read_bytes(const std::string& path);
    static void write_bytes(const std::string& path, const std::string& bytes);

    // Runs one statement whose operands are given as a list.
    bool run_list(uint32_t word, const std::vector<int64_t>& operands);
    // "SCRIPT ERROR: " and the text, as the log has it.
    static std::string script_error(const std::string& text) { return "SCRIPT ERROR: " + text; }

    // Loads scripts.txt made of the given blocks (each "<count>\n<statements>"), in order.
    void load_scripts(std::initializer_list<std::string> blocks);

    core::EngineString& s(int32_t index) { return context().string_registers[index]; }
    int64_t& r(int32_t index) { return context().registers[index]; }

private:
    core::EngineString m_saved_module_name;
    bool m_loaded_scripts = false;
};

}  // namespace zyn::extension
