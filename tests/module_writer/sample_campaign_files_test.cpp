// The Sample's campaign files read by the text forms of their records, with
// a reader of the test's own: every record in its field order, every count
// and id within its table, and nothing left over at the end of the file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_text.h"
#include "support/source_dir.h"

namespace {

class Tokens {
public:
    explicit Tokens(const std::string& file)
        : m_in(zyn::test_support::read_file_text(zyn::test_support::source_dir() + "/game/Modules/Sample/" + file))
    {
    }
    std::string word()
    {
        std::string token;
        if (!(m_in >> token))
            m_failed = true;
        return token;
    }
    int64_t integer()
    {
        return parse<int64_t>([](const std::string& token, size_t* used) { return std::stoll(token, used); });
    }
    float real()
    {
        return parse<float>([](const std::string& token, size_t* used) { return std::stof(token, used); });
    }
    // A file header: two words and a version.
    void header(const char* kind)
    {
        EXPECT_EQ(word(), kind);
        EXPECT_EQ(word(), "version");
        EXPECT_EQ(integer(), 1);
    }
    [[nodiscard]] bool failed() const { return m_failed; }
    [[nodiscard]] bool at_end()
    {
        std::string rest;
        return !(m_in >> rest);
    }

private:
    // The next token read whole by `convert`; a token it cannot read or
    // reads only in part marks the file failed.
    template <typename Value, typename Convert>
    Value parse(Convert convert)
    {
        const std::string token = word();
        size_t used = 0;
        Value value{};
        try {
            value = convert(token, &used);
        } catch (...) {
            m_failed = true;
        }
        m_failed = m_failed || used != token.size();
        return value;
    }

    std::istringstream m_in;
    bool m_failed = false;
};

int64_t troop_count()
{
    Tokens troops("troops.txt");
    troops.word();
    troops.word();
    troops.integer();
    return troops.integer();
}

// String id; name; u32 flags; u32 colour; F relations; rank count; ranks.
TEST(SampleCampaignFiles, FactionsHaveARelationToEachFactionAndAHostilePair)
{
    Tokens in("factions.txt");
    in.header("factionsfile");
    const int64_t count = in.integer();
    ASSERT_GE(count, 3);
    std::vector<std::vector<float>> relations(static_cast<size_t>(count));
    for (auto& row : relations) {
        EXPECT_EQ(in.word().rfind("fac_", 0), 0u);
        in.word();
        in.integer();
        const int64_t colour = in.integer();
        EXPECT_TRUE(colour >= 0 && colour <= 0xFFFFFFFF);
        for (int64_t i = 0; i < count; ++i)
            row.push_back(in.real());
        const int64_t ranks = in.integer();
        ASSERT_TRUE(ranks >= 0 && ranks < 100);
        for (int64_t i = 0; i < ranks; ++i)
            in.word();
    }
    EXPECT_FALSE(in.failed());
    EXPECT_TRUE(in.at_end());
    bool hostile_pair = false;
    for (size_t a = 0; a < relations.size(); ++a) {
        for (size_t b = 0; b < relations.size(); ++b) {
            EXPECT_EQ(relations[a][b], relations[b][a]) << a << " and " << b << " see each other alike";
            hostile_pair = hostile_pair || relations[a][b] < 0.0f;
        }
    }
    EXPECT_TRUE(hostile_pair);
}

// String id; name; u32 flags; text.
TEST(SampleCampaignFiles, QuestsReadAsIdNameFlagsAndText)
{
    Tokens in("quests.txt");
    in.header("questsfile");
    const int64_t count = in.integer();
    ASSERT_GE(count, 1);
    for (int64_t i = 0; i < count; ++i) {
        EXPECT_EQ(in.word().rfind("qst_", 0), 0u);
        in.word();
        in.integer();
        EXPECT_FALSE(in.word().empty());
    }
    EXPECT_FALSE(in.failed());
    EXPECT_TRUE(in.at_end());
}

// String id; name; text: the pages the notes window always lists.
TEST(SampleCampaignFiles, InfoPagesReadAsIdNameAndText)
{
    Tokens in("info_pages.txt");
    in.header("infopagesfile");
    const int64_t count = in.integer();
    ASSERT_GE(count, 1);
    for (int64_t i = 0; i < count; ++i) {
        EXPECT_EQ(in.word().rfind("ip_", 0), 0u);
        EXPECT_FALSE(in.word().empty());
        EXPECT_FALSE(in.word().empty());
    }
    EXPECT_FALSE(in.failed());
    EXPECT_TRUE(in.at_end());
}

// String id; name; u64 flags; menu; faction; personality; six stacks, each a
// troop and, only for a troop of 0 or more, minimum, maximum and flags.
TEST(SampleCampaignFiles, PartyTemplatesReadNoNumbersAfterAnEmptyStack)
{
    Tokens in("party_templates.txt");
    in.header("partytemplatesfile");
    const int64_t count = in.integer();
    ASSERT_GE(count, 6) << "templates 0 to 3, the bandits and the caravan";
    std::vector<std::string> ids;
    int64_t empty_stacks = 0;
    for (int64_t i = 0; i < count; ++i) {
        ids.push_back(in.word());
        in.word();
        in.integer();
        in.integer();
        const int64_t faction = in.integer();
        EXPECT_TRUE(faction >= 0 && faction < 128);
        in.integer();
        for (int stack = 0; stack < 6; ++stack) {
            const int64_t troop = in.integer();
            if (troop < 0) {
                ++empty_stacks;
                continue;
            }
            EXPECT_LT(troop, troop_count());
            const int64_t minimum = in.integer();
            const int64_t maximum = in.integer();
            EXPECT_LE(minimum, maximum);
            in.integer();
        }
    }
    EXPECT_FALSE(in.failed());
    EXPECT_TRUE(in.at_end());
    EXPECT_GT(empty_stacks, 0);
    EXPECT_NE(std::find(ids.begin(), ids.end(), "pt_bandits"), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), "pt_caravan"), ids.end());
}

// The table's slot count and ids issued; for each slot its live flag, slot
// and id, then the party's record: string id; name; flags; menu; template;
// faction; personality; AI behaviour; current behaviour; AI object; current
// target; AI target point; current target point; position; stack count and
// stacks (troop, count, wounded, flags); bearing.
TEST(SampleCampaignFiles, PartiesReadAsTheTableAndTheirRecords)
{
    Tokens in("parties.txt");
    in.header("partiesfile");
    const int64_t slots = in.integer();
    const int64_t issued = in.integer();
    ASSERT_GE(slots, 6) << "main, second and camp parties, two towns and bandits";
    EXPECT_EQ(issued, slots);
    std::vector<std::string> ids;
    int64_t towns = 0;
    for (int64_t s = 0; s < slots; ++s) {
        ASSERT_EQ(in.integer(), 1) << "live";
        EXPECT_EQ(in.integer(), s);
        EXPECT_EQ(in.integer(), s);
        ids.push_back(in.word());
        in.word();
        const int64_t flags = in.integer();
        in.integer();
        in.integer();
        const int64_t faction = in.integer();
        EXPECT_TRUE(faction >= 0 && faction < 128);
        for (int i = 0; i < 5; ++i)
            in.integer();
        for (int i = 0; i < 7; ++i)
            in.real();
        const int64_t stacks = in.integer();
        ASSERT_TRUE(stacks >= 0 && stacks <= 512);
        bool prisoners = false;
        for (int64_t i = 0; i < stacks; ++i) {
            const int64_t troop = in.integer();
            EXPECT_TRUE(troop >= 0 && troop < troop_count());
            EXPECT_GT(in.integer(), 0);
            in.integer();
            const bool prisoner = (in.integer() & 1) != 0;
            EXPECT_TRUE(prisoner || !prisoners) << "members come before prisoners";
            prisoners = prisoners || prisoner;
        }
        in.real();
        // Static, with a label: a town.
        if ((flags & 0x400) != 0 && (flags & 0x80000) == 0)
            ++towns;
    }
    EXPECT_FALSE(in.failed());
    EXPECT_TRUE(in.at_end());
    ASSERT_GE(ids.size(), 3u);
    EXPECT_EQ(ids[0], "p_main_party");
    EXPECT_EQ(ids[1], "p_second_party");
    EXPECT_EQ(ids[2], "p_camp_party");
    EXPECT_GE(towns, 2);
    EXPECT_NE(std::find(ids.begin(), ids.end(), "p_bandit_camp"), ids.end());
}

}  // namespace
