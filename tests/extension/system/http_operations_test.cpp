// Module scripts' web requests, URLs and videos through the extension set:
// a GET and a POST to a server of the test on 127.0.0.1 reach their success
// scripts with the reply at the next delivery; URLs open only with the four
// schemes, handed to the desktop's handler as one argument; a video is only
// a file inside the module's folder, and is skipped.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "core/files/current_module.h"
#include "core/files/text_file_reader.h"
#include "core/log/log.h"
#include "extension/extension_fixture.h"
#include "network/http/http_request_queue.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/script.h"
#include "script/script_fixture.h"
#include "support/local_http_server.h"
#include "support/scoped_env.h"
#include "support/settings_guard.h"
#include "support/test_statements.h"

namespace zyn::extension {

namespace {

using test_support::reg;

// Both numbers are positions in the scripts.txt that SetUp writes, where an unused script takes
// position 0. Reordering the blocks there means changing these too.
constexpr int64_t kReplyScript = 1;   // registers 100, 101 = its parameters, 102 += 1
constexpr int64_t kFailedScript = 2;  // register 110 += 1

// Waits at most 10 s for a condition, delivering the queue's results meanwhile.
template <class Condition>
bool deliver_until(Condition done)
{
    // The steady clock keeps the limit independent of changes to the system time.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        // Results reach the scripts only through a delivery, so a wait without this call would run
        // to its limit. Delivering before the check lets the condition see what has just arrived.
        network::http_request_queue().deliver_results();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// A file that cannot be opened gives an empty text, so a caller can poll for a file that does not
// exist yet.
std::string file_text(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test starts with the same three scripts loaded and reads from registers 100 to 102 and 110
// which of them ran and with what.
class HttpOperationsTest : public ExtensionTest {
protected:
    void SetUp() override
    {
        ExtensionTest::SetUp();
        const std::string none = script::block_text({});
        const std::string reply = script::block_text({{script::kOpStoreParameter, {reg(100), 1}},
                                                      {script::kOpStoreParameter, {reg(101), 2}},
                                                      {script::kOpAdd, {reg(102), 1}}});
        const std::string failed = script::block_text({{script::kOpAdd, {reg(110), 1}}});
        // The 3 in the header is the number of scripts that follow, each a name line and its
        // statement block, so it has to change together with the list.
        const std::string path = m_home.write_file("scripts.txt", "scriptsfile version 1\n3\nunused 0\n" + none +
                                                                      "reply 0\n" + reply + "failed 0\n" + failed);
        core::TextFileReader reader;
        ASSERT_TRUE(reader.open(path.c_str()));
        script::read_scripts(reader);
    }
    void TearDown() override
    {
        // Loaded scripts outlive the fixture, so they are dropped here before the base class
        // cleans up.
        script::clear_scripts();
        ExtensionTest::TearDown();
    }
    // Success and failure runs are added up, so a request that fails ends the wait at once instead
    // of using up the 10 seconds. The caller then checks which script ran.
    bool scripts_ran(int64_t count)
    {
        return deliver_until([&] { return context().registers[102] + context().registers[110] >= count; });
    }
};

TEST_F(HttpOperationsTest, AGetDeliversItsReplyToTheSuccessScript)
{
    // The reply is split at each bar. Whole numbers go to the registers from 0 and other texts to
    // the string registers from 0, so this one gives 40 and -2 as numbers and "Westmarch" as a
    // text.
    test_support::LocalHttpServer server("40|Westmarch|-2");
    context().string_registers[1] = server.url("town?id=3").c_str();
    context().string_registers[2] = "Zyn module agent";
    // The operands begin with the registers of the URL and the agent, then the success and failure
    // scripts. The 0 after them asks for a split reply; the POST test passes 1 to keep it whole.
    ASSERT_TRUE(run(script::kOpHttpGet, {1, 2, kReplyScript, kFailedScript, 0, 5}));
    EXPECT_EQ(context().registers[102], 0) << "nothing reaches the script before a delivery";
    ASSERT_TRUE(scripts_ran(1));
    EXPECT_EQ(context().registers[102], 1);
    EXPECT_EQ(context().registers[0], 40);
    EXPECT_EQ(context().registers[1], -2);
    EXPECT_STREQ(context().string_registers[0].c_str(), "Westmarch");
    // The success script gets the count of numbers as its first parameter and the count of texts
    // as its second.
    EXPECT_EQ(context().registers[100], 2);
    EXPECT_EQ(context().registers[101], 1);
    const std::string sent = server.requests().at(0);
    // Searching backwards from position 0 can only hit at the very start, so this tests a prefix.
    EXPECT_EQ(sent.rfind("GET /town?id=3 ", 0), 0u) << sent;
    EXPECT_NE(sent.find("User-Agent: Zyn module agent\r\n"), std::string::npos) << sent;
}

TEST_F(HttpOperationsTest, APostSendsItsDataAndARawReplyStaysWhole)
{
    test_support::LocalHttpServer server("saved|1");
    context().string_registers[1] = server.url("save").c_str();
    context().string_registers[2] = "";
    context().string_registers[3] = "gold=120&day=4";
    // The register of the data comes third here, which moves the scripts and the raw switch one
    // place along compared with the GET.
    ASSERT_TRUE(run(script::kOpHttpPost, {1, 2, 3, kReplyScript, kFailedScript, 1}));
    // A script can ask for a delivery itself. The reply may not have come by then, so the wait
    // below goes on delivering.
    ASSERT_TRUE(run(script::kOpDeliverHttpResults, {}));
    ASSERT_TRUE(scripts_ran(1));
    EXPECT_STREQ(context().string_registers[0].c_str(), "saved|1");
    EXPECT_EQ(context().registers[100], 0);
    const std::string sent = server.requests().at(0);
    EXPECT_EQ(sent.rfind("POST /save ", 0), 0u) << sent;
    // The data is 14 characters long and has to be the end of the request.
    EXPECT_EQ(sent.substr(sent.size() - 14), "gold=120&day=4");
    EXPECT_NE(sent.find("User-Agent: Torvane HTTP\r\n"), std::string::npos) << "an empty agent: the [Http] one";
}

TEST_F(HttpOperationsTest, ARefusedSchemeRunsTheFailureScript)
{
    // The refusal is logged as a warning, so warnings have to be on for the check at the end; the
    // guard keeps the setting.
    test_support::SettingsGuard<bool> warnings{core::log_settings().suppress_warnings};
    core::log_settings().suppress_warnings = false;
    context().string_registers[1] = "file:///etc/hostname";
    context().string_registers[2] = "";
    // The operation itself succeeds even for a refused scheme. The script learns of the refusal
    // through its failure script at a delivery.
    ASSERT_TRUE(run(script::kOpHttpGet, {1, 2, kReplyScript, kFailedScript, 1}));
    ASSERT_TRUE(scripts_ran(1));
    EXPECT_EQ(context().registers[110], 1);
    EXPECT_EQ(context().registers[102], 0);
    EXPECT_TRUE(logged("HTTP request to file:///etc/hostname refused: only http:// and https:// are fetched"));
}

// The desktop's handler stands in as a script on PATH that writes each
// argument it got on a line of its own.
TEST_F(HttpOperationsTest, UrlsOpenOnlyWithTheFourSchemesAsOneArgument)
{
    const std::string folder = m_home.path() + "/bin";
    const std::string record = m_home.path() + "/opened.txt";
    // The quoted "$@" keeps each argument whole, so a URL that was split at its space would leave
    // several lines in the record.
    m_home.write_file("bin/xdg-open", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '" + record + "'; done\n");
    ASSERT_EQ(chmod((folder + "/xdg-open").c_str(), 0755), 0);
    const char* path = std::getenv("PATH");
    // The test's folder comes first, so its xdg-open is found before an installed one.
    test_support::ScopedEnv on_path("PATH", (folder + ":" + (path ? path : "")).c_str());

    context().string_registers[1] = "www.example.org";
    ASSERT_TRUE(run(script::kOpOpenUrl, {1}));
    EXPECT_TRUE(logged("SCRIPT ERROR: Support only http://, https://, ftp:// and ts3server:// urls."));
    context().string_registers[1] = "HTTP://example.org";
    clear_log();
    ASSERT_TRUE(run(script::kOpOpenUrl, {1}));
    EXPECT_TRUE(logged("SCRIPT ERROR: Support only http://, https://, ftp:// and ts3server:// urls."))
        << "the schemes are case-sensitive";

    // The space and the semicolon would split this URL or start a second command if it went
    // through a shell.
    context().string_registers[1] = "ts3server://voice.example.org?nickname=a b;touch x";
    clear_log();
    ASSERT_TRUE(run(script::kOpOpenUrl, {1}));
    EXPECT_TRUE(log_lines().empty());
    // The handler is a program of its own and may write after the operation has returned, so the
    // record is polled; it reads as empty until then.
    ASSERT_TRUE(deliver_until([&] { return !file_text(record).empty(); }));
    EXPECT_EQ(file_text(record), "ts3server://voice.example.org?nickname=a b;touch x\n")
        << "one argument, no shell, and nothing of the refused ones";
}

TEST_F(HttpOperationsTest, AVideoIsAFileOfTheModuleAndIsSkipped)
{
    // The module folder is two levels below the home, so "../../secret.bik" names a file that does
    // exist. Its refusal therefore comes from where it lies, not from its absence.
    core::module_selection().module_path = core::EngineString((m_home.path() + "/Modules/Sample/").c_str());
    m_home.write_file("Modules/Sample/Videos/intro.bik", "video");
    m_home.write_file("secret.bik", "not the module's");
    struct Case {
        const char* file;
        const char* logged;  // empty: nothing
    };
    // A missing file inside the folder passes without a message, while a path that leads outside
    // is reported.
    const Case cases[] = {
        {"Videos/intro.bik", "skipped: no video player on this platform"},
        {"Videos/missing.bik", ""},
        {"../../secret.bik", "SCRIPT ERROR: play_video: ../../secret.bik is not a file of the module"},
        {"/etc/hostname", "SCRIPT ERROR: play_video: /etc/hostname is not a file of the module"},
    };
    for (const Case& c : cases) {
        clear_log();
        context().string_registers[1] = c.file;
        ASSERT_TRUE(run(script::kOpPlayVideo, {1, 0}));
        if (*c.logged == '\0')
            EXPECT_TRUE(log_lines().empty()) << c.file;
        else
            EXPECT_TRUE(logged(c.logged)) << c.file;
    }
    // The module selection is shared by the process, so the path is emptied again for the tests
    // that follow.
    core::module_selection().module_path = core::EngineString();
}

}  // namespace

}  // namespace zyn::extension
