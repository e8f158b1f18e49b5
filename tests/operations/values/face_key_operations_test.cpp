// Face keys as 64 hexadecimal digits in string registers, through the real
// executor: a troop's, a player's and an agent's keys copied out and parsed
// back, a text of the wrong length refused, and the fields of word 0 and the
// morphs of words 1 and 2 read and changed in place.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "config/application_settings.h"
#include "core/context/game_context.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "operations/mission_operation_fixture.h"
#include "script/interpreter/opcodes.h"
#include "script/records/troop.h"
#include "support/settings_guard.h"

namespace zyn::operations {
namespace {

constexpr int32_t kFaceTroop = 0;
constexpr int32_t kFaceAgent = 0;
// Stays below the player limit of 4 that the player test sets, and differs from 3, which that test
// uses as an id with nobody connected.
constexpr int32_t kFacePlayer = 2;
constexpr int64_t kFaceText = 3;    // string register holding a key's text
constexpr int64_t kFaceResult = 4;  // string register the operations write
constexpr uint64_t kAllOnes = ~uint64_t{0};

// Joins the words from index 0 upward, each padded with zeros to 16 lowercase digits, so word n
// starts at character 16 * n. For {1, 2, 3, 4} the digit 1 stands at character 15 and the digit 4
// at character 63, the last.
std::string face_hex(const std::array<uint64_t, 4>& words)
{
    std::string text;
    for (const uint64_t w : words) {
        // 16 digits and the terminating null. The cast below is needed because %llx takes an
        // unsigned long long, and uint64_t is a different type on some platforms.
        char digits[17];
        std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(w));
        text += digits;
    }
    return text;
}

class FaceKeyOperationsTest : public MissionOperationTest {
protected:
    void SetUp() override
    {
        MissionOperationTest::SetUp();
        script::TroopText troop;
        troop.id = "trp_face";
        load_troops(troop.text(), 1);
        // Taken from the loader's result rather than written as 1, so the count follows the troops
        // really loaded.
        script::script_record_counts().troops = script::troop_count();
        // The two keys share no word, so a result shows at once which of them was read or
        // overwritten.
        script::get_troop(kFaceTroop).face_key_1 = {1, 2, 3, 4};
        script::get_troop(kFaceTroop).face_key_2 = {0xA, 0xB, 0xC, 0xD};
    }
    void TearDown() override
    {
        // The player test switches to a hosted server. The settings guard holds only the network
        // settings, so the mode has to be put back by hand.
        core::game_context().network_mode = core::NetworkMode::single_player;
        MissionOperationTest::TearDown();
    }
    // Returns a reference, because the tests both fill a register before an operation and read it
    // afterwards.
    static core::EngineString& text(int64_t index) { return script::script_context().string_registers[index]; }
    static std::string result() { return text(kFaceResult).c_str(); }
    // Register 0 after a getter on the text.
    int64_t read_field(uint32_t opcode, const std::string& key, int64_t extra = 0)
    {
        text(kFaceText) = core::EngineString(key.c_str());
        reg(0) = kUntouched;
        EXPECT_TRUE(run(opcode, {test_support::reg(0), kFaceText, extra})) << opcode;
        return reg(0);
    }

    // The player test overwrites iNumPlayersLimit, so the fixture holds a guard on these settings
    // for as long as it lives.
    test_support::SettingsGuard<config::settings::NetworkSettings> m_network_settings{config::settings::network};
};

TEST_F(FaceKeyOperationsTest, ATroopsKeysAreWrittenAsSixtyFourDigitsFirstWordFirst)
{
    // The last operand picks the key: 0 gives the first, and 7 further down gives the second, so
    // the choice is not limited to 1. The first expected text is spelled out in full to keep it
    // independent of face_hex.
    ASSERT_TRUE(run(script::kOpStoreTroopFaceKeys, {kFaceResult, kFaceTroop, 0}));
    EXPECT_EQ(result(), "0000000000000001000000000000000200000000000000030000000000000004");
    ASSERT_TRUE(run(script::kOpStoreTroopFaceKeys, {kFaceResult, kFaceTroop, 7}));
    EXPECT_EQ(result(), face_hex({0xA, 0xB, 0xC, 0xD}));
}

TEST_F(FaceKeyOperationsTest, ATroopsKeyIsParsedOnlyFromATextOfSixtyFourCharacters)
{
    script::Troop& troop = script::get_troop(kFaceTroop);
    struct Case {
        std::string key;
        int64_t which;
        std::array<uint64_t, 4> first, second;
    };
    // The rows run in order on one troop that is not reset, so each expects what the rows before
    // it left. Row 1 changes the first key, row 2 the second, rows 3 and 4 nothing, and row 5 the
    // first again. In row 5 the group "123g000000000000" gives 0x123: the digits read are not
    // shifted up to fill the word, and the next group still starts at character 16.
    const std::vector<Case> cases = {
        {face_hex({5, 6, 7, 8}), 0, {5, 6, 7, 8}, {0xA, 0xB, 0xC, 0xD}},
        {face_hex({5, 6, 7, 8}), 1, {5, 6, 7, 8}, {5, 6, 7, 8}},
        {face_hex({9, 9, 9, 9}).substr(1), 0, {5, 6, 7, 8}, {5, 6, 7, 8}},  // 63 characters
        {face_hex({9, 9, 9, 9}) + "0", 1, {5, 6, 7, 8}, {5, 6, 7, 8}},      // 65 characters
        // Each group is read up to its first character that is not a digit.
        {"123g000000000000" + face_hex({0, 0xFF, 1, 2}).substr(16), 0, {0x123, 0xFF, 1, 2}, {5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        text(kFaceText) = core::EngineString(c.key.c_str());
        // The operation succeeds even when the length is wrong; the refusal shows only in the keys
        // staying as they were.
        ASSERT_TRUE(run(script::kOpSetTroopFaceKeys, {kFaceTroop, kFaceText, c.which}));
        EXPECT_EQ(troop.face_key_1, c.first) << c.key;
        EXPECT_EQ(troop.face_key_2, c.second) << c.key;
    }
    expect_refused({script::kOpStoreTroopFaceKeys, {kFaceResult, 9, 0}, "Invalid Troop ID: 9"});
    expect_refused({script::kOpStoreTroopFaceKeys, {200, kFaceTroop, 0}, "Invalid Register ID: 200"});
}

TEST_F(FaceKeyOperationsTest, TheFieldsOfTheFirstWordAreReadFromTheText)
{
    // hair 5, beard 6, face texture 7, hair texture 8, colour 20, age 40, sixth value 63
    const uint64_t w0 = 5 | 6 << 6 | 7 << 12 | 8 << 18 | uint64_t{20} << 24 | uint64_t{40} << 30 | uint64_t{63} << 36;
    // The other words are all ones, so a getter that looked in the wrong word would read 63, which
    // only the sixth value expects.
    const std::string key = face_hex({w0, kAllOnes, kAllOnes, kAllOnes});
    const std::vector<std::pair<uint32_t, int64_t>> cases = {
        {script::kOpStoreFaceKeyHair, 5},        {script::kOpStoreFaceKeyBeard, 6},
        {script::kOpStoreFaceKeyFaceTexture, 7}, {script::kOpStoreFaceKeyHairTexture, 8},
        {script::kOpStoreFaceKeyHairColour, 20}, {script::kOpStoreFaceKeyAge, 40},
        {script::kOpStoreFaceKeyValue6, 63},
    };
    for (const auto& [opcode, expected] : cases) {
        EXPECT_EQ(read_field(opcode, key), expected) << opcode;
        // Dropping two digits leaves 62 characters. The getter then stores 0 rather than leaving
        // kUntouched in the register.
        EXPECT_EQ(read_field(opcode, key.substr(2)), 0) << opcode << ": a short text reads as zeros";
    }
}

TEST_F(FaceKeyOperationsTest, ASetterChangesOnlyItsSixBitsAndWrapsTheValue)
{
    struct Case {
        uint32_t opcode;
        int32_t shift;
        int64_t value;
        // What the six bits must hold afterwards, before shifting into place.
        uint64_t field;
    };
    // Values are taken modulo 64: 64 gives 0, 65 gives 1 and 70 gives 6, while 63 is the largest
    // that passes unchanged.
    const std::vector<Case> cases = {
        {script::kOpSetFaceKeyHair, 0, 64, 0},         {script::kOpSetFaceKeyHair, 0, 65, 1},
        {script::kOpSetFaceKeyHair, 0, 63, 63},        {script::kOpSetFaceKeyBeard, 6, 2, 2},
        {script::kOpSetFaceKeyFaceTexture, 12, 9, 9},  {script::kOpSetFaceKeyHairTexture, 18, 70, 6},
        {script::kOpSetFaceKeyHairColour, 24, 62, 62}, {script::kOpSetFaceKeyAge, 30, 33, 33},
        {script::kOpSetFaceKeyValue6, 36, 1, 1},
    };
    // From a word of ones the other bits stay; from zeros nothing spills beyond the field.
    for (const uint64_t start : {kAllOnes, uint64_t{0}}) {
        for (const Case& c : cases) {
            text(kFaceResult) = core::EngineString(face_hex({start, 1, 2, 3}).c_str());
            ASSERT_TRUE(run(c.opcode, {kFaceResult, c.value}));
            // Clears the six bits and then puts the field in. With shift 6 and field 2, a word of
            // ones keeps every bit outside 6 to 11, and those six become 000010. The mask must be
            // 64 bits wide, since the sixth value is shifted by 36. Words 1 to 3 must come back as
            // 1, 2 and 3.
            const uint64_t w0 = (start & ~(uint64_t{63} << c.shift)) | c.field << c.shift;
            EXPECT_EQ(result(), face_hex({w0, 1, 2, 3})) << c.opcode << " " << c.value << " from " << start;
        }
    }
    // A text of another length gives a key of zeros apart from the field.
    text(kFaceResult) = core::EngineString("abc");
    // The three characters are replaced by a full 64-digit key whose first word is 3 << 6, or
    // 0xc0.
    ASSERT_TRUE(run(script::kOpSetFaceKeyBeard, {kFaceResult, 3}));
    EXPECT_EQ(result(), face_hex({3 << 6, 0, 0, 0}));
}

TEST_F(FaceKeyOperationsTest, MorphsTwentyAndTwentyOneLieAtTheTopOfWordOneAndTheBottomOfWordTwo)
{
    // A morph takes three bits, so 21 of them fill bits 0 to 62 of a word. Morph 20 starts at bit
    // 20 * 3 = 60 of word 1, and morph 21 starts again at bit 0 of word 2. The 3 in the low bits
    // of word 1 is morph 0.
    const std::string key = face_hex({0, uint64_t{5} << 60 | 3, 6, 0});
    EXPECT_EQ(read_field(script::kOpStoreFaceKeyMorph, key, 20), 5);
    EXPECT_EQ(read_field(script::kOpStoreFaceKeyMorph, key, 21), 6);
    EXPECT_EQ(read_field(script::kOpStoreFaceKeyMorph, key, 0), 3);
    // An index outside 0 to 41 is no failure: the operation succeeds but stores nothing.
    EXPECT_EQ(read_field(script::kOpStoreFaceKeyMorph, key, 42), kUntouched);
    EXPECT_EQ(read_field(script::kOpStoreFaceKeyMorph, key, -1), kUntouched);

    struct Case {
        int64_t morph, value;
        std::array<uint64_t, 4> words;
    };
    const std::vector<Case> cases = {
        {20, 7, {0, uint64_t{7} << 60, 0, 0}},
        {21, 4, {0, 0, 4, 0}},
        {41, 2, {0, 0, uint64_t{2} << 60, 0}},
        {21, 8, {0, 0, 0, 0}},  // 3 bits: 8 wraps to 0
        {42, 1, {9, 9, 9, 9}},  // outside 0..41: the register is left
    };
    for (const Case& c : cases) {
        // The row with index 42 starts from nines, so that leaving the register alone differs from
        // writing a key of zeros.
        const uint64_t start = c.morph < 42 ? 0 : 9;
        text(kFaceResult) = core::EngineString(face_hex({start, start, start, start}).c_str());
        ASSERT_TRUE(run(script::kOpSetFaceKeyMorph, {kFaceResult, c.morph, c.value}));
        EXPECT_EQ(result(), face_hex(c.words)) << c.morph << " " << c.value;
    }
}

TEST_F(FaceKeyOperationsTest, APlayersKeysAreCopiedAndAShortTextLeavesThem)
{
    // The mode and the limit are set before the player connects, and earlier connections are
    // dropped, so player 2 is the only one present.
    core::game_context().network_mode = core::NetworkMode::hosted_server;
    config::settings::network.iNumPlayersLimit = 4;
    m_network.disconnect_all();
    wire::Peer& peer = m_network.connect(kFacePlayer);
    peer.face_keys = {1, 2, 3, 4};
    ASSERT_TRUE(run(script::kOpStorePlayerFaceKeys, {kFaceResult, kFacePlayer}));
    EXPECT_EQ(result(), face_hex({1, 2, 3, 4}));

    // 63 digits: the operation succeeds and the player keeps the old key. The full text after it
    // shows that the same call does write when the length is right.
    text(kFaceText) = core::EngineString(face_hex({7, 7, 7, 7}).substr(1).c_str());
    ASSERT_TRUE(run(script::kOpSetPlayerFaceKeys, {kFacePlayer, kFaceText}));
    EXPECT_EQ(peer.face_keys, (std::array<uint64_t, 4>{1, 2, 3, 4}));
    text(kFaceText) = core::EngineString(face_hex({7, 7, 7, 7}).c_str());
    ASSERT_TRUE(run(script::kOpSetPlayerFaceKeys, {kFacePlayer, kFaceText}));
    EXPECT_EQ(peer.face_keys, (std::array<uint64_t, 4>{7, 7, 7, 7}));
    // Id 3 is below the limit of 4, so it is refused for having no connected player and not for
    // its range.
    expect_refused({script::kOpStorePlayerFaceKeys, {kFaceResult, 3}, "Invalid Player ID: 3"});
}

TEST_F(FaceKeyOperationsTest, AnAgentShowsItsTroopsFirstKeyThroughItsSkin)
{
    // Without skins only the colour and the age of a face survive its decoding.
    const uint64_t w0 = 5 | uint64_t{20} << 24 | uint64_t{40} << 30;
    // Hair 5 is put in so that its loss can be seen: the expected word below holds colour 20 and
    // age 40 only. A plain copy of the troop's key would fail here.
    script::get_troop(kFaceTroop).face_key_1 = {w0, 0, 0, 0};
    mission::Mission& m = the_mission();
    ASSERT_TRUE(m.agent_pool.allocate_at(kFaceAgent));
    mission::Agent& agent = m.get_agent(kFaceAgent);
    agent.troop = kFaceTroop;
    agent.party_member = -1;
    ASSERT_TRUE(run(script::kOpStoreAgentFaceKeys, {kFaceResult, kFaceAgent}));
    EXPECT_EQ(result(), face_hex({uint64_t{20} << 24 | uint64_t{40} << 30, 0, 0, 0}));
    expect_refused({script::kOpStoreAgentFaceKeys, {kFaceResult, 5}, "Invalid Agent ID: 5"});
}

}  // namespace
}  // namespace zyn::operations
