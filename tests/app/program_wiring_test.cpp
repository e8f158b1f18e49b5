// The program's own wiring: after wire_program, which the executable runs
// first, no seam of any library is left at its default.

#include "app/program_wiring.h"

#include "core/seam.h"
#include "support/seam_guard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ProgramWiringTest, EverySeamHoldsItsRealImplementation)
{
    AllSeamsGuard restore;
    wire_program();
    std::vector<std::string> left_at_default;
    for (const SeamBase* seam : all_seams()) {
        if (seam->holds_default())
            left_at_default.emplace_back(seam->name());
    }
    EXPECT_TRUE(left_at_default.empty()) << "left at the default: " << ::testing::PrintToString(left_at_default);
    EXPECT_FALSE(all_seams().empty());
}

TEST(ProgramWiringTest, ASeamGuardPutsBackWhatTheSeamHeld)
{
    for (SeamBase* seam : all_seams()) {
        std::function<void()> put_back = seam->restorer();
        const bool was_default = seam->holds_default();
        seam->restore_default();
        EXPECT_TRUE(seam->holds_default()) << seam->name();
        put_back();
        EXPECT_EQ(seam->holds_default(), was_default) << seam->name();
    }
}
