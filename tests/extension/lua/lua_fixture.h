#pragma once
// A module folder with Lua in a temporary home: the test writes main.lua and
// the module-system files, then starts the state as module loading does.
// Statements run through both executors with the Lua hooks installed.

#include <string>
#include <vector>

#include "extension/extension_fixture.h"

struct lua_State;

namespace zyn::extension {

class LuaTest : public ExtensionTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file below the module folder ("lua/main.lua", "variables.txt").
    void write_module_file(const std::string& relative_path, const std::string& text);
    // create_lua_state for the module folder.
    void start_lua();
    lua_State* state() const;

    // Runs a chunk; its error text, or empty when it ran.
    std::string run_lua(const std::string& code);
    // Runs "return <expression>" and gives each result through tostring.
    std::vector<std::string> eval(const std::string& expression);

    std::string m_module_folder;  // ends in '/'
};

}  // namespace zyn::extension
