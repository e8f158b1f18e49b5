/*
 * Prepares tests that store script data in files: a selected module whose storage folder can be
 * found, script objects cleared on both sides of each test, and helpers for raw bytes, statements
 * and script tables. SetUp saves the module name and TearDown restores it, since the selection is
 * shared by the program. load_scripts records that it replaced the script table, so TearDown
 * empties it only when needed.
 */
#include "extension/storage_fixture.h"

#include <fstream>
#include <sstream>

#include "core/context/game_context.h"
#include "core/files/current_module.h"
#include "core/files/text_file_reader.h"
#include "extension/collections/script_handles.h"
#include "script/interpreter/script.h"
#include "script/interpreter/script_interpreter.h"

namespace zyn::extension {

void StorageTest::SetUp()
{
    ExtensionTest::SetUp();
    destroy_script_objects();
    m_saved_module_name = core::module_selection().current_module_name;
    core::module_selection().current_module_name = "Sample";
}

void StorageTest::TearDown()
{
    destroy_script_objects();
    // Must come before the base TearDown, because load_scripts still writes its file through the
    // fixture.
    if (m_loaded_scripts)
        load_scripts({});
    core::module_selection().current_module_name = m_saved_module_name;
    ExtensionTest::TearDown();
}

std::string StorageTest::storage_path(const std::string& file_name) const
{
    return core::game_context().get_module_storage_path(core::EngineString(file_name.c_str())).c_str();
}

std::string StorageTest::read_bytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // A marker in place of an empty string, so a missing file can be told from an empty one.
    if (!file)
        return "(missing)";
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void StorageTest::write_bytes(const std::string& path, const std::string& bytes)
{
    // The temporary stream closes at the end of the statement, so the bytes can be read back
    // straight away.
    std::ofstream(path, std::ios::binary) << bytes;
}

bool StorageTest::run_list(uint32_t word, const std::vector<int64_t>& operands)
{
    script::Statement statement = test_support::make_statement(word, {});
    // The statement is made without operands, so both counts are set by hand to match the list
    // copied in below.
    statement.operand_count = static_cast<int32_t>(operands.size());
    statement.file_operand_count = statement.operand_count;
    std::copy(operands.begin(), operands.end(), statement.operands);
    return script::execute_operation(statement, m_locals, 0, false);
}

void StorageTest::load_scripts(std::initializer_list<std::string> blocks)
{
    std::string text = "scriptsfile version 1\n" + std::to_string(blocks.size()) + "\n";
    int32_t index = 0;
    // Scripts are named by position, script_0 first, so a block's place in the list is its index
    // in the table.
    for (const std::string& block : blocks)
        text += "script_" + std::to_string(index++) + " 0\n" + block + "\n";
    const std::string path = m_home.write_file("scripts_" + std::to_string(blocks.size()) + ".txt", text);
    core::TextFileReader reader;
    ASSERT_TRUE(reader.open(path.c_str()));
    script::read_scripts(reader);
    m_loaded_scripts = true;
    clear_log();  // the engine hook scripts the test module lacks
}

}  // namespace zyn::extension
