// The restart keeps the server password out of the new process's arguments,
// which every user of the machine can read, and the new process still joins
// with it; a password typed on the command line works as before.

#include "app/restart_password.h"

#include "app/command_line.h"
#include "core/context/game_context.h"
#include "network/join/server_join_request.h"
#include "platform/fs/file_system.h"
#include "platform/process/process.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace zyn::app {
namespace {

// A program that writes its arguments (one a line) and the handed-over
// password, or "unset", to files in the folder it is started in.
constexpr char kRecorderScript[] = "#!/bin/sh\n"
                                   "printf '%s\\n' \"$@\" > arguments.txt\n"
                                   "printf '%s' \"${ZYN2_RESTART_PASSWORD-unset}\" > password.txt\n";

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> read_lines(const std::string& path)
{
    std::vector<std::string> lines;
    std::istringstream in(read_file(path));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Removes the handed-over password from this process's environment when a
// test ends, whatever it left there.
class RestartPasswordTest : public ::testing::Test {
protected:
    void SetUp() override { unsetenv(kRestartPasswordVariable); }
    void TearDown() override { unsetenv(kRestartPasswordVariable); }

    // Starts the recorder the way the program restarts itself and waits for it.
    bool run_recorder(CommandLine& line, const zyn::network::ServerJoinRequest& join)
    {
        const std::string recorder = m_home.write_file("restart.sh", kRecorderScript);
        if (chmod(recorder.c_str(), 0755) != 0 || !platform::set_working_folder(m_home.path()))
            return false;
        const auto context = std::make_unique<core::GameContext>();
        context->requested_module_name = "Sample";
        const platform::ProcessId process = launch_restart(recorder, line, *context, join);
        return process != 0 && platform::wait_process(process, 0);
    }
    std::string recorded(const char* name) const { return read_file(m_home.path() + "/" + name); }

    test_support::TempHome m_home;
};

TEST_F(RestartPasswordTest, TheRestartedProgramJoinsWithThePasswordThatIsNotInItsArguments)
{
    const char* const passwords[] = {"my secret", "-x --config-path /tmp/evil.ini", "a=b c", ""};
    const char* const started_with[] = {"--module Sample", "--password old --module Sample",
                                        "--password=old --module Sample"};
    for (const char* start : started_with) {
        for (const char* password : passwords) {
            SCOPED_TRACE(std::string(start) + " / [" + password + "]");
            CommandLine line;
            line.parse(core::EngineString(start));
            zyn::network::ServerJoinRequest join;
            join.server_password = password;
            join.server_address = "127.0.0.1:7240";
            ASSERT_TRUE(run_recorder(line, join));

            const std::vector<std::string> arguments = read_lines(m_home.path() + "/arguments.txt");
            ASSERT_FALSE(arguments.empty());
            for (const std::string& argument : arguments) {
                EXPECT_EQ(argument.find("--password"), std::string::npos) << argument;
                EXPECT_EQ(argument.find("old"), std::string::npos) << argument;
                if (*password != '\0') {
                    EXPECT_EQ(argument.find(password), std::string::npos) << argument;
                }
            }

            // The new process starts with what it was handed and reads it.
            ASSERT_EQ(recorded("password.txt"), password);
            ASSERT_EQ(setenv(kRestartPasswordVariable, recorded("password.txt").c_str(), 1), 0);
            CommandLine restarted;
            restarted.parse_words(arguments);
            EXPECT_STREQ(take_start_password(restarted).c_str(), password);
            EXPECT_EQ(std::getenv(kRestartPasswordVariable), nullptr) << "read once, then gone";
            EXPECT_STREQ(restarted.get_switch("--address", core::EngineString()).c_str(), "127.0.0.1:7240");
            EXPECT_STREQ(restarted.get_switch("--module", core::EngineString()).c_str(), "Sample");
        }
    }
}

TEST_F(RestartPasswordTest, APasswordTypedOnTheCommandLineIsThePasswordToJoinWith)
{
    struct Case {
        const char* command_line;
        const char* password;
    };
    const Case cases[] = {
        {"--module Sample --password my secret --address 127.0.0.1", "my secret"},
        {"--password=swordfish --module Sample", "swordfish"},
        {"--module Sample", ""},
    };
    for (const Case& c : cases) {
        CommandLine line;
        line.parse(core::EngineString(c.command_line));
        EXPECT_STREQ(take_start_password(line).c_str(), c.password) << c.command_line;
    }
}

// A password handed over by a restart is what the player chose last: it
// counts over the first command line's, and no later child of the program
// sees it.
TEST_F(RestartPasswordTest, AHandedOverPasswordWinsAndIsNotHandedOnToTheNextChild)
{
    ASSERT_EQ(setenv(kRestartPasswordVariable, "handed over", 1), 0);
    CommandLine line;
    line.parse(core::EngineString("--password typed --module Sample"));
    EXPECT_STREQ(take_start_password(line).c_str(), "handed over");
    EXPECT_STREQ(take_start_password(line).c_str(), "typed") << "taken once";

    const std::string recorder = m_home.write_file("child.sh", kRecorderScript);
    ASSERT_EQ(chmod(recorder.c_str(), 0755), 0);
    ASSERT_TRUE(platform::set_working_folder(m_home.path()));
    const platform::ProcessId child = platform::launch_process(recorder, {});
    ASSERT_NE(child, 0);
    ASSERT_TRUE(platform::wait_process(child, 0));
    EXPECT_EQ(recorded("password.txt"), "unset");
}

}  // namespace
}  // namespace zyn::app
