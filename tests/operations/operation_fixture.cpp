/*
 * Prepares the script machine for tests that run single operations, and provides the helpers that
 * build and execute one statement. SetUp gives each test a log, reset registers, a fixed random
 * seed and the base executor; TearDown clears the program-wide pointers again, so that no test
 * sees another's. A campaign game or a listen server exists only if the test asks for one. Both
 * are removed in TearDown.
 */
#include "operations/operation_fixture.h"

#include <algorithm>
#include <memory>

#include "core/context/game_context.h"
#include "core/random/crt_random.h"
#include "mission/network/mission_network.h"
#include "network/join/join_messages.h"
#include "network/network_manager.h"
#include "network/program_network_game.h"
#include "operations/base_operation_executor.h"
#include "operations/extension_operations.h"
#include "operations/operation_hook.h"
#include "script/interpreter/script_errors.h"
#include "script/interpreter/script_host.h"
#include "script/interpreter/script_interpreter.h"

namespace zyn::test_support {

using namespace operations;

void OperationTest::SetUp()
{
    m_log.emplace(m_home.path());
    ASSERT_TRUE(core::open_log());
    config::settings::general.bLocalVariablesZeroInitialization = true;

    test_support::reset_script_machine();
    script::ScriptContext& c = script::script_context();
    std::fill(std::begin(c.position_registers), std::end(c.position_registers), core::kIdentityPosition);
    // A fixed seed gives each test the same sequence of random numbers on every run.
    core::crt_srand(1);
    script::set_operation_executor(&base_operation_executor());
    // Fails at once if a Game is still installed, so the cause is not mistaken for a fault in this
    // test.
    ASSERT_EQ(campaign::game(), nullptr) << "a test before this one left its Game";
}

void OperationTest::TearDown()
{
    // The threads stop before the mission network is taken away, so none of them is left running
    // against it.
    if (m_listen_server) {
        network::network_manager().stop_threads();
        mission::set_mission_network(nullptr);
        core::game_context().network_mode = core::NetworkMode::single_player;
    }
    script::set_operation_executor(nullptr);
    set_extension_operations(nullptr);
    set_operation_hook(nullptr);
    campaign::set_game(nullptr);
    m_log.reset();
}

void OperationTest::start_program_listen_server()
{
    config::settings::network.sServerAddress = "127.0.0.1";
    // Port 0 lets the system pick a free port, so runs do not compete for a fixed one.
    config::settings::network.iServerPort = 0;
    core::game_context().network_mode = core::NetworkMode::hosted_server;
    mission::set_mission_network(&network::program_mission_network());
    // Set before the server is started, so TearDown cleans up even when the assertion below fails.
    m_listen_server = true;
    network::JoinProfile host;
    host.name = "Host";
    ASSERT_TRUE(
        network::network_manager().start_server(core::NetworkMode::hosted_server, host, network::MissionDescription{}));
}

campaign::Game& OperationTest::install_game()
{
    // The campaign side owns the game; the reference is valid until TearDown or another install
    // replaces it.
    campaign::set_game(std::make_unique<campaign::Game>());
    return *campaign::game();
}

std::vector<uint32_t> OperationTest::screen_colors() const
{
    std::vector<uint32_t> colors;
    for (const test_support::ScreenMessage& message : screen_messages())
        colors.push_back(message.argb);
    return colors;
}

bool OperationTest::run(uint32_t word, std::initializer_list<int64_t> operands, bool bypass_hook)
{
    const script::Statement statement = test_support::make_statement(word, operands);
    return script::execute_operation(statement, m_locals, 0, bypass_hook);
}

// Puts register 0 in front of the operands as the destination. With initial 5 and operands {3},
// the operation gets register 0, holding 5, and then 3. If it writes nothing, the initial value
// comes back; its success result is ignored.
int64_t OperationTest::compute(uint32_t opcode, int64_t initial, std::initializer_list<int64_t> operands)
{
    script::script_context().registers[0] = initial;
    test_support::TestStatement source{opcode, {test_support::reg(0)}};
    source.operands.insert(source.operands.end(), operands.begin(), operands.end());
    static_cast<void>(script::execute_operation(test_support::to_statement(source), m_locals, 0, false));
    return script::script_context().registers[0];
}

}  // namespace zyn::test_support
