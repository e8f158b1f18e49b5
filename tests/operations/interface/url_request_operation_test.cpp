// Opcode 380: a script's web request through the request queue, to a local
// server on 127.0.0.1; its answer reaches the module's
// "game_receive_url_response" at the queue's delivery, split into the
// registers, and the escape operand decides whether the tokens' values are
// URL-escaped in the address.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "core/files/text_file_reader.h"
#include "network/http/http_request_queue.h"
#include "operations/operation_fixture.h"
#include "script/interpreter/script.h"
#include "script/script_fixture.h"
#include "support/local_http_server.h"

namespace zyn::operations {
namespace {

using test_support::reg;

// Each test runs the URL operation and then delivers the queue's results itself, watching a
// counter register to learn whether the response script ran. SetUp loads that script, which stores
// its two parameters in registers 100 and 101 before it counts the run. The first test compares
// the registers and the request line the server received; the second expects the counter to stay
// at zero. The counter has to be cleared before each request, or an earlier run would be taken for
// a new one.
constexpr int32_t kUrlRequestRuns = 102;  // the response script's count of its runs

class UrlRequestOperationTest : public OperationTest {
protected:
    void SetUp() override
    {
        OperationTest::SetUp();
        // The counter goes up last, so once it is above zero both parameters are already stored.
        const std::string response = script::block_text({{script::kOpStoreParameter, {reg(100), 1}},
                                                         {script::kOpStoreParameter, {reg(101), 2}},
                                                         {script::kOpAdd, {reg(kUrlRequestRuns), 1}}});
        core::TextFileReader reader;
        ASSERT_TRUE(reader.open(
            m_home.write_file("scripts.txt", "scriptsfile version 1\n1\ngame_receive_url_response 0\n" + response)
                .c_str()));
        script::read_scripts(reader);
    }
    void TearDown() override
    {
        script::clear_scripts();
        OperationTest::TearDown();
    }
    bool response_ran()
    {
        // The loop delivers results about every 5 ms, for at most 10 s, and returns on the first
        // run it sees. A steady clock keeps the limit from shifting when the system time is set.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            network::http_request_queue().deliver_results();
            if (context().registers[kUrlRequestRuns] > 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
};

TEST_F(UrlRequestOperationTest, TheAnswerReachesTheResponseScriptAndTheEscapeOperandDecidesTheAddress)
{
    struct Case {
        const char* what;
        int64_t escape;
        const char* request_line;
    };
    const Case cases[] = {
        {"escaped", 1, "GET /score?town=Ash%26Elm HTTP/1.1\r\n"},
        {"as it is", 0, "GET /score?town=Ash&Elm HTTP/1.1\r\n"},
    };
    for (const Case& c : cases) {
        // A new server for each case makes requests().at(0) the request of this case.
        test_support::LocalHttpServer server("7|Westmarch");
        context().registers[kUrlRequestRuns] = 0;
        context().string_registers[2] = "Ash&Elm";
        // The token stays in the text, so the operation puts in string register 2 itself and can
        // escape just that value: & becomes %26 with operand 1 and stays & with 0.
        context().string_registers[1] = (server.url("score?town=") + "{s2}").c_str();
        ASSERT_TRUE(run(script::kOpSendUrlRequest, {1, c.escape})) << c.what;
        ASSERT_TRUE(response_ran()) << c.what;
        EXPECT_EQ(context().registers[0], 7) << c.what;
        EXPECT_STREQ(context().string_registers[0].c_str(), "Westmarch") << c.what;
        EXPECT_EQ(context().registers[100], 1) << c.what << ": one integer";
        EXPECT_EQ(context().registers[101], 1) << c.what << ": one text";
        const std::string sent = server.requests().at(0);
        // rfind from position 0 tests for a prefix, and the line break at its end rules out extra
        // text after the version.
        EXPECT_EQ(sent.rfind(c.request_line, 0), 0u) << c.what << ": " << sent;
    }
}

TEST_F(UrlRequestOperationTest, AFailedRequestRunsNoScript)
{
    context().registers[kUrlRequestRuns] = 0;
    context().string_registers[1] = "ftp://127.0.0.1/file";
    // The operation itself succeeds; only the request fails.
    ASSERT_TRUE(run(script::kOpSendUrlRequest, {1, 0}));
    for (int32_t i = 0; i < 20; ++i)
        network::http_request_queue().deliver_results();
    EXPECT_EQ(context().registers[kUrlRequestRuns], 0) << "the request has no failure script";
}

}  // namespace
}  // namespace zyn::operations
