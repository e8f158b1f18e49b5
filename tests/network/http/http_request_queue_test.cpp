// The scripts' request queue: replies split into registers and string
// registers, raw replies, the failure script, and delivery in the order the
// requests finished, against servers of the test on 127.0.0.1.

#include "network/http/http_request_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "core/files/text_file_reader.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/operand.h"
#include "script/interpreter/script_host.h"
#include "script/interpreter/script.h"
#include "script/interpreter/statement_block.h"
#include "script/script_fixture.h"
#include "support/local_http_server.h"
#include "support/temp_home.h"
#include "support/test_statements.h"

namespace zyn::network {

namespace {

using test_support::reg;

// Drives the process-wide request queue with requests to small loopback servers and checks what
// ends up in the global script registers. The fixture loads two scripts that do nothing but
// record, and an executor for their single operation. A test starts requests, calls
// deliver_results on its own thread until enough scripts have run, then reads the registers.
// Queue, scripts and registers are all shared state, so the fixture resets the script machine
// around every test, and the tests wait for their own requests.
constexpr int32_t kRecordScript = 0;   // registers 100 and 101 = its two parameters, 102 += 1
constexpr int32_t kFailureScript = 1;  // register 110 += 1

// The one operation the scripts use: register (operand 0) += operand 1.
class AddingExecutor final : public script::OperationExecutor {
public:
    // Operand 0 goes through operand_index to find the register, while operand 1 is added as it
    // stands. A script here can therefore add literals only, not the value of another register.
    script::OperationResult run_operation(const script::Statement& statement, int64_t*, int32_t, bool) override
    {
        core::script_registers().registers[script::operand_index(statement.operands[0])] += statement.operands[1];
        return script::OperationResult::kTrue;
    }
};

class HttpRequestQueueTest : public ::testing::Test {
protected:
    // Runs before each test. The counters in registers 102 and 110 have to start at 0, because
    // deliver_until compares their sum with an absolute count.
    void SetUp() override
    {
        test_support::reset_script_machine();
        script::set_operation_executor(&m_executor);
        // The queue hands the success script two parameters, the number of integers stored and the
        // number of texts stored. The script copies them out so that a test can read them after it
        // has run; the final addition marks one completed run.
        const std::string record = script::block_text({{script::kOpStoreParameter, {reg(100), 1}},
                                                       {script::kOpStoreParameter, {reg(101), 2}},
                                                       {script::kOpAdd, {reg(102), 1}}});
        const std::string failure = script::block_text({{script::kOpAdd, {reg(110), 1}}});
        // The order of the scripts in this text gives them their numbers: record_reply is 0 and
        // reply_failed is 1, matching kRecordScript and kFailureScript. A script added in front
        // would shift both, and the count on the second line must match.
        const std::string path = m_home.write_file("scripts.txt", "scriptsfile version 1\n2\nrecord_reply 0\n" +
                                                                      record + "reply_failed 0\n" + failure);
        core::TextFileReader reader;
        ASSERT_TRUE(reader.open(path.c_str()));
        script::read_scripts(reader);
    }
    void TearDown() override
    {
        // The executor is a member of the fixture and dies with it, so the global pointer to it
        // has to be dropped here.
        script::set_operation_executor(nullptr);
        script::clear_scripts();
        test_support::reset_script_machine();
    }

    // Delivers until `count` scripts have run (registers 102 and 110), at most 10 s.
    bool deliver_until(int64_t count)
    {
        // The count is cumulative since SetUp: a test that has already waited for one script asks
        // for 2 to wait for the next. Failures count as well as successes, so a true result does
        // not tell which script ran; the tests read register 110 for that.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            http_request_queue().deliver_results();
            if (registers().registers[102] + registers().registers[110] >= count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    static core::ScriptRegisters& registers() { return core::script_registers(); }
    void get(const std::string& url, bool raw, int32_t success = kRecordScript)
    {
        // Every request carries the failure script, so an unexpected failure shows up in register
        // 110 even when no success script was given. The call does not wait for the reply.
        http_request_queue().start_request(url, success, kFailureScript, raw, 2000, "", HttpMethod::kGet, "");
    }

    test_support::TempHome m_home;
    AddingExecutor m_executor;
};

TEST_F(HttpRequestQueueTest, ASplitReplyFillsRegistersAndStringRegisters)
{
    // Markers just past the last slot the reply will fill, to show that storing a reply does not
    // clear what lies behind it.
    registers().registers[3] = 77;
    registers().string_registers[2] = "untouched";
    // The pieces go in turn to the next free slot of their kind: 12, the empty piece and -5 to
    // registers 0, 1 and 2, "abc" and "x y" to string registers 0 and 1. That gives the counts 3
    // and 2 checked below.
    test_support::LocalHttpServer server("12|abc||-5|x y");
    get(server.url(), false);
    ASSERT_TRUE(deliver_until(1));
    EXPECT_EQ(registers().registers[0], 12);
    EXPECT_EQ(registers().registers[1], 0) << "an empty piece is the integer 0";
    EXPECT_EQ(registers().registers[2], -5);
    EXPECT_EQ(registers().registers[3], 77) << "registers not filled keep their values";
    EXPECT_STREQ(registers().string_registers[0].c_str(), "abc");
    EXPECT_STREQ(registers().string_registers[1].c_str(), "x y");
    EXPECT_STREQ(registers().string_registers[2].c_str(), "untouched");
    EXPECT_EQ(registers().registers[100], 3) << "integers stored";
    EXPECT_EQ(registers().registers[101], 2) << "texts stored";
}

TEST_F(HttpRequestQueueTest, ARawReplyKeepsItsSeparatorsInStringRegisterZero)
{
    // The 404 status shows that any HTTP answer runs the success script. Nothing is split in raw
    // mode, so both counts are 0 although the body contains numbers.
    test_support::LocalHttpServer server("12|abc|3", "404 Not Found");
    get(server.url(), true);
    ASSERT_TRUE(deliver_until(1));
    EXPECT_STREQ(registers().string_registers[0].c_str(), "12|abc|3");
    EXPECT_EQ(registers().registers[100], 0);
    EXPECT_EQ(registers().registers[101], 0);
    EXPECT_EQ(registers().registers[110], 0) << "an error page is an answer";
}

TEST_F(HttpRequestQueueTest, SplittingStopsAtOneHundredAndTwentyEightOfEachKind)
{
    std::string reply;
    // Builds "0|t0|1|t1|..." with 200 integers and 200 texts. Each kind is limited separately, so
    // both reach index 127 and the remaining pieces are dropped.
    for (int i = 0; i < 200; ++i)
        reply += (i ? "|" : "") + std::to_string(i) + "|t" + std::to_string(i);
    const HttpReplyCounts counts = store_http_reply_values(reply);
    EXPECT_EQ(counts.integers, kHttpReplyValueLimit);
    EXPECT_EQ(counts.texts, kHttpReplyValueLimit);
    EXPECT_EQ(registers().registers[127], 127);
    EXPECT_STREQ(registers().string_registers[127].c_str(), "t127");
    // Storing starts again at slot 0 of each kind. Spaces around a number are allowed, but "-" has
    // no digits and "- 3" has a gap after the sign, so both are texts. 99999999999 is clamped to
    // the largest int32_t.
    const HttpReplyCounts trimmed = store_http_reply_values(" 7 |-|- 3|99999999999");
    EXPECT_EQ(trimmed.integers, 2) << "' 7 ' and the clamped big number";
    EXPECT_EQ(registers().registers[0], 7);
    EXPECT_EQ(registers().registers[1], 2147483647);
    EXPECT_STREQ(registers().string_registers[0].c_str(), "-");
    EXPECT_STREQ(registers().string_registers[1].c_str(), "- 3");
}

TEST_F(HttpRequestQueueTest, AFailedRequestRunsTheFailureScriptAndARefusedSchemeFails)
{
    int32_t port = 0;
    {
        // The server lives only long enough to obtain a port; once the block closes, nothing
        // listens there and the connection fails.
        test_support::LocalHttpServer gone("");
        port = gone.port();
    }
    get("http://127.0.0.1:" + std::to_string(port) + "/", false);
    get("file:///etc/hostname", true);
    ASSERT_TRUE(deliver_until(2));
    EXPECT_EQ(registers().registers[110], 2);
    EXPECT_EQ(registers().registers[102], 0);
    EXPECT_EQ(registers().string_registers[0].c_str(), std::string()) << "nothing of the file reached the script";
}

TEST_F(HttpRequestQueueTest, RequestsAreDeliveredInTheOrderTheyFinished)
{
    test_support::LocalHttpServer slow("1");
    test_support::LocalHttpServer fast("2");
    slow.hold_answers();
    get(slow.url(), false);
    // Waits until the slow server holds the first request before starting the second, so the order
    // of starting is certain and only the order of finishing differs.
    ASSERT_TRUE(slow.wait_for_requests(1));
    get(fast.url(), false);
    ASSERT_TRUE(deliver_until(1));
    EXPECT_EQ(registers().registers[0], 2) << "the later request finished first";
    slow.release();
    ASSERT_TRUE(deliver_until(2));
    EXPECT_EQ(registers().registers[0], 1);
    EXPECT_EQ(http_request_queue().running_count(), 0);
    EXPECT_EQ(http_request_queue().finished_count(), 0u) << "delivered requests are freed";
}

TEST_F(HttpRequestQueueTest, ASucceededRequestWithoutSuccessScriptIsDroppedSilently)
{
    test_support::LocalHttpServer server("5");
    get(server.url(), false, kNoHttpScript);
    ASSERT_TRUE(server.wait_for_requests(1));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // No script will run, so no register can signal the end of this request. The loop watches the
    // running count instead, and a single delivery afterwards has to free the finished request.
    while (http_request_queue().running_count() > 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    http_request_queue().deliver_results();
    // The body "5" would have landed in register 0 if the reply had been split in spite of the
    // missing script.
    EXPECT_EQ(registers().registers[0], 0);
    EXPECT_EQ(registers().registers[110], 0);
    EXPECT_EQ(http_request_queue().finished_count(), 0u);
}

}  // namespace

}  // namespace zyn::network
