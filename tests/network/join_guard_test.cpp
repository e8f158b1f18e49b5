// The wrong passwords a server counts per address, when it tracks as many
// addresses as it keeps windows for.

#include "network/join_guard.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace zyn::network {
namespace {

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
    for (int32_t i = 0; i < kMaxPasswordFailures; ++i) attempts.record_failure(kLockedOut, 10.0);
    ASSERT_FALSE(attempts.may_try(kLockedOut, 10.0));

    constexpr uint32_t kNewcomer = 0xC0A80001u;
    for (int32_t i = 0; i < kMaxPasswordFailures; ++i) attempts.record_failure(kNewcomer, 20.0);
    EXPECT_FALSE(attempts.may_try(kLockedOut, 20.0)) << "the lock-out holds";
    EXPECT_FALSE(attempts.may_try(kNewcomer, 20.0)) << "the newcomer is counted";
    EXPECT_TRUE(attempts.may_try(kLockedOut, 10.0 + kPasswordFailureWindow + 1.0)) << "until its window has passed";
}

}  // namespace
}  // namespace zyn::network
