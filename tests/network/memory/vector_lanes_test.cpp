// The lane ceiling: lowering it turns the wider packet-build paths off, so
// that one machine can run the paths an older processor takes.

#include "network/memory/vector_lanes.h"

#include <gtest/gtest.h>

#include "network/replication/replication_choice.h"
#include "network/replication/row_section_writer.h"
#include "network/replication/view_marks.h"

namespace zyn::network {
namespace {

// Takes what the processor supports with the ceiling at its highest, then sets each ceiling in
// turn and expects the path queries to give the lesser of the two. The ceiling is shared state
// that set_lane_ceiling changes for all these queries, so the baseline has to be read first, and
// the highest ceiling is put back at the end.
TEST(VectorLanesTest, ALowerCeilingTurnsTheWiderPathsOff)
{
    // What this processor runs with nothing lowered.
    set_lane_ceiling(LaneCeiling::masked);
    const bool eight = eight_lanes_supported();
    const bool masked = masked_lanes_supported();
    const SectionSteps widest_steps = widest_section_steps();

    struct Case {
        LaneCeiling ceiling;
        bool eight_allowed;
        bool masked_allowed;
    };
    const Case cases[] = {
        {LaneCeiling::four, false, false},
        {LaneCeiling::eight, true, false},
        {LaneCeiling::masked, true, true},
    };
    for (const Case& c : cases) {
        set_lane_ceiling(c.ceiling);
        const int32_t level = static_cast<int32_t>(c.ceiling);
        EXPECT_EQ(eight_lanes_supported(), eight && c.eight_allowed) << level;
        EXPECT_EQ(masked_lanes_supported(), masked && c.masked_allowed) << level;
        // The widest path that both processor and ceiling allow: on a processor with eight and
        // masked lanes, a ceiling of eight gives ChoiceLanes::eight.
        const ChoiceLanes choice = masked && c.masked_allowed ? ChoiceLanes::eight_masked
                                   : eight && c.eight_allowed ? ChoiceLanes::eight
                                                              : ChoiceLanes::four;
        EXPECT_EQ(widest_choice_lanes(), choice) << level;
        const MarkLanes marks = masked && c.masked_allowed ? MarkLanes::eight_masked
                                : eight && c.eight_allowed ? MarkLanes::eight
                                                           : MarkLanes::four;
        EXPECT_EQ(widest_mark_lanes(), marks) << level;
        const SectionSteps most_steps = c.masked_allowed  ? SectionSteps::lanes
                                        : c.eight_allowed ? SectionSteps::bit_steps
                                                          : SectionSteps::portable;
        // std::min needs the SectionSteps values to rise from portable through bit_steps to lanes.
        // A processor whose widest is portable stays there under each ceiling.
        EXPECT_EQ(widest_section_steps(), std::min(widest_steps, most_steps)) << level;
    }
    // Keeps the restored state independent of which case comes last in the table.
    set_lane_ceiling(LaneCeiling::masked);
}

}  // namespace
}  // namespace zyn::network
