// Record indices by name: the hint is tried first, then every record in
// order; items and flora answer 0 when nothing has the name, scene props -1.

#include <gtest/gtest.h>

#include "core/text/engine_string.h"
#include "scene/scene_fixture.h"
#include "scene/sites/scene_object_kinds.h"
#include "script/items/item_kind.h"
#include "script/records/flora_kind.h"
#include "script/records/scene_prop_kind.h"

namespace zyn::scene {

namespace {

// The base set-up runs first and the sample records are loaded over it, so each test starts from
// freshly loaded tables and may rename records.
class KindLookupsTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        load_sample_records();
    }
};

TEST_F(KindLookupsTest, AWrongHintStillFindsTheRecordByTheFullSearch)
{
    // The bow must not be record 0: 0 is also the answer for an unknown item, and a failed search
    // would then look like a find.
    const int32_t bow = script::find_item_kind_by_id("itm_hunting_bow");
    ASSERT_GT(bow, 0);
    // The hints lie below the table, on another record, on the bow itself, one past the last
    // record and far outside.
    for (int32_t hint : {-1, 0, bow, script::item_kind_count(), 100000})
        EXPECT_EQ(find_item_kind_by_name(core::EngineString("itm_hunting_bow"), hint), bow) << hint;
    ASSERT_GE(script::flora_kinds().size(), 2u);
    const core::EngineString second = script::flora_kinds()[1].id;
    for (int32_t hint : {-5, 0, 1, 999})
        EXPECT_EQ(find_flora_kind_by_name(second, hint), 1) << hint;
}

TEST_F(KindLookupsTest, TheHintWinsAmongRecordsOfTheSameName)
{
    ASSERT_GE(script::flora_kinds().size(), 3u);
    // Records 0 and 2 now share a name, so the result shows which path was taken: hint 2 answers
    // 2, the plain search stops at 0.
    script::flora_kinds()[2].id = script::flora_kinds()[0].id;
    EXPECT_EQ(find_flora_kind_by_name(script::flora_kinds()[0].id, 2), 2);
    EXPECT_EQ(find_flora_kind_by_name(script::flora_kinds()[0].id, -1), 0) << "without a hint the first wins";
    script::flora_kinds()[1].id = core::EngineString("");
    EXPECT_EQ(find_flora_kind_by_name(core::EngineString(""), -1), 1) << "an empty name finds a record without a name";
}

TEST_F(KindLookupsTest, UnknownNamesGiveZeroForItemsAndFloraButMinusOneForProps)
{
    EXPECT_EQ(find_item_kind_by_name(core::EngineString("itm_nothing"), 3), 0);
    EXPECT_EQ(find_flora_kind_by_name(core::EngineString("no_plant"), 1), 0);
    // Props need -1 as their failure answer because a missing prop must differ from record 0.
    EXPECT_EQ(find_scene_prop_by_name(core::EngineString("spr_nothing")), -1);
    EXPECT_EQ(find_scene_prop_by_name(core::EngineString("SPR_SAMPLE_CRATE")), -1) << "names compare case by case";
    EXPECT_EQ(find_scene_prop_by_name(core::EngineString("spr_sample_crate")),
              script::find_scene_prop_kind_by_id("spr_sample_crate"));
    EXPECT_EQ(find_scene_prop_by_name(core::EngineString("")), -1) << "no prop has an empty name";
}

}  // namespace

}  // namespace zyn::scene
