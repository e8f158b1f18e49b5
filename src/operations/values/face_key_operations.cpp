// Faces as scripts see them: the four words of a face key as 64 hexadecimal
// digits in a string register. The key of a player, an agent or a troop is
// copied into a register, a text is parsed back into a player's or a troop's
// key, and the single fields of a key held as text are read or changed. A
// text that is not exactly 64 characters leaves a player's or troop's key as
// it was, and reads as a key of zeros in the field operations.

#include <array>
#include <cstdint>

#include "core/math/numeric_helpers.h"
#include "mission/agent/agent.h"
#include "mission/network/network_players.h"
#include "operations/agents/agent_operands.h"
#include "operations/checks/id_checks.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "resources/characters/face_key.h"
#include "resources/characters/face_params.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_errors.h"
#include "script/records/troop.h"

namespace zyn::operations {

namespace {

constexpr uint64_t kFaceFieldMask = 0x3F;  // a 6-bit field of word 0
constexpr uint64_t kFaceMorphMask = 0x7;   // a 3-bit morph
constexpr float kFaceFieldScale = 63.0f;
constexpr float kFaceMorphScale = 7.0f;
constexpr int32_t kFaceMorphLimit = 42;  // morphs 0..41: words 1 and 2
constexpr int32_t kFaceMorphBits = 3;

// Bit offsets of the 6-bit fields of word 0.
constexpr int32_t kFaceHairShift = 0;
constexpr int32_t kFaceBeardShift = 6;
constexpr int32_t kFaceTextureShift = 12;
constexpr int32_t kFaceHairTextureShift = 18;
constexpr int32_t kFaceHairColourShift = 24;
constexpr int32_t kFaceAgeShift = 30;
constexpr int32_t kFaceValue6Shift = 36;

using FaceWords = std::array<uint64_t, 4>;

core::EngineString face_text(const FaceWords& words) { return resources::FaceKey(words).to_hex_string(); }

// The key in the text; a text of another length than 64 leaves `words` as given.
void parse_face_text(const core::EngineString& text, FaceWords& words)
{
    resources::FaceKey key(words);
    if (key.from_hex_string(text))
        words = key.words;
}

// The key of string operand i parsed into a key of zeros.
FaceWords face_operand(const script::OperationCall& call, int32_t operand)
{
    FaceWords words{};
    parse_face_text(get_expanded_string_operand(call, operand), words);
    return words;
}

core::EngineString* face_register(const script::OperationCall& call)
{
    if (!script::check_register_id(call.ints[0]))
        return nullptr;
    return &script::script_context().string_registers[call.ints[0]];
}

uint64_t face_field(const FaceWords& words, int32_t shift) { return (words[0] >> shift) & kFaceFieldMask; }

void put_face_field(FaceWords& words, int32_t shift, uint64_t value)
{
    words[0] = (words[0] & ~(kFaceFieldMask << shift)) | ((value & kFaceFieldMask) << shift);
}

// The fractions' fields go through their float form: value / 63 x 63.
int64_t field_through_fraction(uint64_t field)
{
    return static_cast<int64_t>(static_cast<float>(field) / kFaceFieldScale * kFaceFieldScale);
}

void store_player_face_keys(script::OperationCall& call)
{
    core::EngineString* target = face_register(call);
    if (target == nullptr || !check_player_id(call.ints[1]))
        return;
    *target = face_text(mission::network_players().player_face_keys(call.ints[1]));
}

void set_player_face_keys(script::OperationCall& call)
{
    if (!check_player_id(call.ints[0]) || !check_string_operand(call, 1))
        return;
    const mission::NetworkPlayers players = mission::network_players();
    FaceWords words = players.player_face_keys(call.ints[0]);
    parse_face_text(get_expanded_string_operand(call, 1), words);
    players.set_player_face_keys(call.ints[0], words);
}

// The face the agent shows: its troop's first key on its skin, or the face
// its seed draws between the troop's two keys.
void store_agent_face_keys(script::OperationCall& call)
{
    core::EngineString* target = face_register(call);
    if (target == nullptr)
        return;
    const mission::Agent* agent = get_agent_operand(call, 1);
    if (agent == nullptr)
        return;
    const script::Troop* troop = script::find_troop(agent->troop);
    if (troop == nullptr)
        return;
    resources::FaceParams& face = resources::face_params();
    face.choose(agent->skin, agent->party_member, resources::FaceKey(troop->face_key_1),
                resources::FaceKey(troop->face_key_2));
    resources::FaceKey key;
    face.encode(key);
    *target = key.to_hex_string();
}

void store_troop_face_keys(script::OperationCall& call)
{
    core::EngineString* target = face_register(call);
    if (target == nullptr || !script::check_troop_id(call.ints[1]))
        return;
    const script::Troop& troop = script::get_troop(call.ints[1]);
    *target = face_text(call.ints[2] != 0 ? troop.face_key_2 : troop.face_key_1);
}

void set_troop_face_keys(script::OperationCall& call)
{
    if (!script::check_troop_id(call.ints[0]) || !check_string_operand(call, 1))
        return;
    script::Troop& troop = script::get_troop(call.ints[0]);
    parse_face_text(get_expanded_string_operand(call, 1), call.ints[2] != 0 ? troop.face_key_2 : troop.face_key_1);
}

template <int32_t Shift>
void store_face_choice(script::OperationCall& call)
{
    if (check_string_operand(call, 1))
        call.store(static_cast<int64_t>(face_field(face_operand(call, 1), Shift)));
}

template <int32_t Shift>
void store_face_fraction(script::OperationCall& call)
{
    if (check_string_operand(call, 1))
        call.store(field_through_fraction(face_field(face_operand(call, 1), Shift)));
}

// The register's key with one field changed goes back into the register.
template <int32_t Shift, bool Fraction>
void set_face_field(script::OperationCall& call)
{
    core::EngineString* target = face_register(call);
    if (target == nullptr)
        return;
    FaceWords words = face_operand(call, 0);
    const auto value = static_cast<uint64_t>(
        Fraction ? static_cast<int64_t>(static_cast<float>(call.ints[1]) / kFaceFieldScale * kFaceFieldScale)
                 : static_cast<int64_t>(call.ints[1]));
    put_face_field(words, Shift, value);
    *target = face_text(words);
}

// Morph i: word 1 + i / 21, bits 3 x (i mod 21).
uint64_t& morph_word(FaceWords& words, int32_t morph)
{
    return words[static_cast<size_t>(1 + morph / resources::kMorphsPerFaceWord)];
}
int32_t morph_shift(int32_t morph) { return kFaceMorphBits * (morph % resources::kMorphsPerFaceWord); }

void store_face_morph(script::OperationCall& call)
{
    if (!check_string_operand(call, 1))
        return;
    const int32_t morph = call.ints[2];
    if (morph < 0 || morph >= kFaceMorphLimit)
        return;
    FaceWords words = face_operand(call, 1);
    const uint64_t field = (morph_word(words, morph) >> morph_shift(morph)) & kFaceMorphMask;
    call.store(static_cast<int64_t>(static_cast<float>(field) / kFaceMorphScale * kFaceMorphScale));
}

void set_face_morph(script::OperationCall& call)
{
    core::EngineString* target = face_register(call);
    const int32_t morph = call.ints[1];
    if (target == nullptr || morph < 0 || morph >= kFaceMorphLimit)
        return;
    FaceWords words = face_operand(call, 0);
    const auto value = static_cast<uint64_t>(
                           core::round_to_int(static_cast<float>(call.ints[2]) / kFaceMorphScale * kFaceMorphScale)) &
                       kFaceMorphMask;
    uint64_t& word = morph_word(words, morph);
    word = (word & ~(kFaceMorphMask << morph_shift(morph))) | (value << morph_shift(morph));
    *target = face_text(words);
}

constexpr OperationEntry kFaceKeyOperations[] = {
    {script::kOpStorePlayerFaceKeys, store_player_face_keys},
    {script::kOpSetPlayerFaceKeys, set_player_face_keys},
    {script::kOpStoreAgentFaceKeys, store_agent_face_keys},
    {script::kOpStoreTroopFaceKeys, store_troop_face_keys},
    {script::kOpSetTroopFaceKeys, set_troop_face_keys},
    {script::kOpStoreFaceKeyHair, store_face_choice<kFaceHairShift>},
    {script::kOpSetFaceKeyHair, set_face_field<kFaceHairShift, false>},
    {script::kOpStoreFaceKeyBeard, store_face_choice<kFaceBeardShift>},
    {script::kOpSetFaceKeyBeard, set_face_field<kFaceBeardShift, false>},
    {script::kOpStoreFaceKeyFaceTexture, store_face_choice<kFaceTextureShift>},
    {script::kOpSetFaceKeyFaceTexture, set_face_field<kFaceTextureShift, false>},
    {script::kOpStoreFaceKeyHairTexture, store_face_choice<kFaceHairTextureShift>},
    {script::kOpSetFaceKeyHairTexture, set_face_field<kFaceHairTextureShift, false>},
    {script::kOpStoreFaceKeyHairColour, store_face_fraction<kFaceHairColourShift>},
    {script::kOpSetFaceKeyHairColour, set_face_field<kFaceHairColourShift, true>},
    {script::kOpStoreFaceKeyAge, store_face_fraction<kFaceAgeShift>},
    {script::kOpSetFaceKeyAge, set_face_field<kFaceAgeShift, true>},
    {script::kOpStoreFaceKeyValue6, store_face_fraction<kFaceValue6Shift>},
    {script::kOpSetFaceKeyValue6, set_face_field<kFaceValue6Shift, true>},
    {script::kOpStoreFaceKeyMorph, store_face_morph},
    {script::kOpSetFaceKeyMorph, set_face_morph},
};
static_assert(entries_match(kFaceKeyOperations, kFaceKeyOpcodes));

}  // namespace

std::span<const OperationEntry> face_key_operations() { return kFaceKeyOperations; }

}  // namespace zyn::operations
