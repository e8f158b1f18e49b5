// The relation colours: red toward enemies, green toward friends, white
// between them, each in a bright and a dimmed form.

#include "campaign/factions/relation_color.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace zyn::campaign {
namespace {

TEST(RelationColorTest, EachRelationHasItsBrightAndItsDimmedColour)
{
    struct Case {
        float relation;
        uint32_t bright;
        uint32_t dimmed;
    };
    const Case cases[] = {
        {-1.0f, 0xFFF30000u, 0xFFD13333u},      // red 0.95, nothing else
        {-0.5f, 0xFFF35353u, 0xFFD16959u},      // green and blue (1 + r) x 0.65
        {-0.00005f, 0xFFFFFFFFu, 0xFFD9D9A7u},  // within 0.0001 of 0: neutral
        {0.0f, 0xFFFFFFFFu, 0xFFD9D9A7u},       // white; dimmed, blue the darkest
        {0.00005f, 0xFFFFFFFFu, 0xFFD9D9A7u},
        {0.5f, 0xFFA0F96Cu, 0xFF9BD564u},  // halfway from (0.75, 0.95, 0.65) to (0.5, 1, 0.2)
        {1.0f, 0xFF80FF33u, 0xFF86D94Au},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(get_relation_color(c.relation, true), c.bright) << c.relation;
        EXPECT_EQ(get_relation_color(c.relation, false), c.dimmed) << c.relation;
    }
}

}  // namespace
}  // namespace zyn::campaign
