// The server's guard for join requests: how many wrong passwords an
// address may send in a minute, how many addresses it keeps (and which
// window it forgets when the table is full), and the name a player first
// joined under.

#include "network/join/join_guard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace zyn::network {
namespace {

constexpr uint32_t kAddress = 0x0a000001;  // 10.0.0.1

TEST(JoinGuardTest, FiveWrongPasswordsInAMinuteShutAnAddressOutUntilTheMinuteIsOver)
{
    struct Step {
        double now;    // seconds
        bool fail;     // a wrong password is recorded at that time
        bool may_try;  // asked after the step
    };
    const Step steps[] = {
        {0.0, true, true},    {1.0, true, true},    {2.0, true, true},
        {3.0, true, true},    {4.0, true, false},    // the fifth within the window
        {30.0, false, false}, {60.0, false, false},  // a full minute is not yet past it
        {60.5, false, true},  {61.0, true, true},    // a new window: one failure
    };
    PasswordAttempts attempts;
    for (const Step& step : steps) {
        if (step.fail)
            attempts.record_failure(kAddress, step.now);
        EXPECT_EQ(attempts.may_try(kAddress, step.now), step.may_try) << step.now;
    }
    EXPECT_TRUE(attempts.may_try(kAddress + 1, 61.0)) << "another address is its own";
}

// Past 4096 addresses a new one forgets the windows that are over, or else
// one address of the table; the others stay shut out.
TEST(JoinGuardTest, TheTableOfAddressesIsBounded)
{
    PasswordAttempts attempts;
    const auto shut_out = [&](uint32_t first, uint32_t count, double now) {
        for (uint32_t a = first; a < first + count; ++a)
            for (int32_t i = 0; i < kMaxPasswordFailures; ++i)
                attempts.record_failure(a, now);
    };
    shut_out(0, kMaxTrackedAddresses, 0.0);
    EXPECT_FALSE(attempts.may_try(0, 1.0));
    attempts.record_failure(static_cast<uint32_t>(kMaxTrackedAddresses), 1.0);
    EXPECT_TRUE(attempts.may_try(0, 1.0)) << "one address made room";
    EXPECT_FALSE(attempts.may_try(1, 1.0));
    EXPECT_FALSE(attempts.may_try(static_cast<uint32_t>(kMaxTrackedAddresses) - 1, 1.0));

    // Much later every window is over: a new address clears them all and stays.
    shut_out(0, 1, 1.0);
    attempts.record_failure(static_cast<uint32_t>(kMaxTrackedAddresses) + 1, 200.0);
    for (int32_t i = 1; i < kMaxPasswordFailures; ++i)
        attempts.record_failure(static_cast<uint32_t>(kMaxTrackedAddresses) + 1, 200.0);
    EXPECT_FALSE(attempts.may_try(static_cast<uint32_t>(kMaxTrackedAddresses) + 1, 200.0));
    EXPECT_TRUE(attempts.may_try(5, 200.0));
}

TEST(JoinGuardTest, AReturningPlayerKeepsTheNameItFirstJoinedUnder)
{
    NameRecord names;
    EXPECT_EQ(names.find(kAddress, 77), nullptr);
    names.remember(kAddress, 77, core::EngineString("Alice"));
    names.remember(kAddress, 77, core::EngineString("Mallory"));
    ASSERT_NE(names.find(kAddress, 77), nullptr);
    EXPECT_EQ(std::string(names.find(kAddress, 77)->c_str()), "Alice");
    EXPECT_EQ(names.find(kAddress + 1, 77), nullptr) << "the same id from another address is another player";
    EXPECT_EQ(names.find(kAddress, 78), nullptr);
}

// Addresses that got a password wrong once at the start, then one locked
// out later, fill the table; a newcomer's failure makes room by forgetting
// the window that started first, never the locked-out address's.
TEST(PasswordAttemptsTest, AFullTableForgetsTheOldestWindowAndKeepsALockOut)
{
    constexpr uint32_t kLockedOut = 1;  // the lowest address of all
    constexpr uint32_t kFirstEarly = 2;
    PasswordAttempts attempts;
    for (uint32_t address = kFirstEarly; address < kFirstEarly + kMaxTrackedAddresses - 1; ++address)
        attempts.record_failure(address, 0.0);
    for (int32_t i = 0; i < kMaxPasswordFailures; ++i)
        attempts.record_failure(kLockedOut, 10.0);
    ASSERT_FALSE(attempts.may_try(kLockedOut, 10.0));

    constexpr uint32_t kNewcomer = 0xC0A80001u;
    for (int32_t i = 0; i < kMaxPasswordFailures; ++i)
        attempts.record_failure(kNewcomer, 20.0);
    EXPECT_FALSE(attempts.may_try(kLockedOut, 20.0)) << "the lock-out holds";
    EXPECT_FALSE(attempts.may_try(kNewcomer, 20.0)) << "the newcomer is counted";
    EXPECT_TRUE(attempts.may_try(kLockedOut, 10.0 + kPasswordFailureWindow + 1.0)) << "until its window has passed";
}

}  // namespace
}  // namespace zyn::network
