// Opcodes 3400-3416: script messages composed bit by bit in 128 message
// registers and sent between server and clients (the network session
// writes each message's length and id and delivers it), the values of the
// message a hook is handed read back, a chat line relayed as a player, the
// multiplayer profiles, a join a script asks for and the campaign's
// network modes. The message operations need [Network]
// bBreakKaldrinCompatibility.

#include <array>

#include "core/context/game_context.h"
#include "core/context/script_registers.h"
#include "extension/extension_families.h"
#include "extension/strings/string_operands.h"
#include "network/events/event_catalogue.h"
#include "network/events/event_values.h"
#include "network/join/join_messages.h"
#include "network/join/server_join_request.h"
#include "network/network_manager.h"
#include "network/profiles/player_profile.h"
#include "network/session/network_session.h"
#include "operations/checks/id_checks.h"
#include "operations/operand_values.h"
#include "script/interpreter/operation_call.h"
#include "script/interpreter/script_errors.h"
#include "wire/bits/bit_stream.h"

namespace zyn::extension {

namespace {

// check_register_id is the only bound on a script's index before it reaches the array, so the
// range it accepts must stay within this count.
constexpr int32_t kMessageRegisterCount = 128;
// The three header fields take 4 + 12 + 8 = 24 bits, so what a script appends begins at bit 24 of
// its register.
constexpr int32_t kMessageFamilyBits = 4;
constexpr int32_t kMessageLengthBits = 12;
constexpr int32_t kMessageIdBits = 8;
// Counts the terminator, so at most 299 bytes of text fit. Strings are written and read back with
// this same limit, and both ends have to agree on it.
constexpr int32_t kMessageTextBytes = 300;
constexpr int32_t kWholeWordBits = 32;
constexpr int32_t kMessageRegisterBits = 12000;
// A position's quantisation: precise (near the origin) or the whole battlefield.
constexpr int32_t kPreciseOriginBits = 10;
// With codes counted in steps from the minimum, 10 bits reach from -10 to -10 + 1023 * 0.02 =
// 10.46, and the wide form's 17 bits from -50 to -50 + 131071 * 0.01 = 1260.71.
constexpr float kPreciseOriginMin = -10.0f;
constexpr float kPreciseOriginStep = 0.02f;
constexpr int32_t kWideOriginBits = 17;
constexpr float kWideOriginMin = -50.0f;
constexpr float kWideOriginStep = 0.01f;
// The components of a unit axis lie within -1 to 1, so starting at -1.01 leaves a little room for
// rounding below -1.
constexpr float kRotationMin = -1.01f;
constexpr float kRotationStep = 0.0005f;
constexpr int32_t kNoProfileSkin = 0;  // the skin read without a selected profile

struct OriginFormat {
    int32_t bits;
    float min;
    float step;
};

// The choice is not written into the message, so the reading script has to pass the same precise
// operand as the sender. A mismatch reads a different number of bits, and everything after it in
// the message is misread too.
OriginFormat origin_format(int64_t precise)
{
    return precise != 0 ? OriginFormat{kPreciseOriginBits, kPreciseOriginMin, kPreciseOriginStep}
                        : OriginFormat{kWideOriginBits, kWideOriginMin, kWideOriginStep};
}

std::array<wire::BitStream, kMessageRegisterCount>& message_registers()
{
    // Built once, on the first call, and kept until the program ends. A register therefore holds
    // its contents from one operation to the next, which is what lets a script compose a message
    // over several calls.
    static std::array<wire::BitStream, kMessageRegisterCount> registers = [] {
        std::array<wire::BitStream, kMessageRegisterCount> made;
        for (wire::BitStream& stream : made)
            stream.reserve_bits(kMessageRegisterBits);
        return made;
    }();
    return registers;
}

// The message register of operand i, after the switch and the index are checked.
wire::BitStream* message_register(const script::OperationCall& call, int32_t operand)
{
    // The switch is tested first; with it off, the index is not examined at all. Callers take null
    // to mean that nothing should be done.
    if (!script::check_extended_protocol() || !script::check_register_id(call.ints[operand]))
        return nullptr;
    return &message_registers()[static_cast<size_t>(call.ints[operand])];
}

// The message a hook is reading, after the switch is checked.
wire::BitStream* incoming_message()
{
    if (!script::check_extended_protocol())
        return nullptr;
    // The result may be null, and callers test for it. Reads take bits from this one stream in
    // turn, so a script must read values in the order and with the widths they were appended.
    return script::get_network_buffer();
}

network::NetworkSession* program_session() { return network::network_manager().session(); }

// 3400: target player, sender player, string, to all.
void send_chat_to_player(script::OperationCall& call)
{
    network::NetworkSession* session = program_session();
    const core::NetworkMode mode = core::game_context().network_mode;
    // Only a server relays chat, and both the receiver and the supposed sender must pass the
    // player check before the text is read.
    if (session == nullptr || !core::is_server_mode(mode) || !operations::check_player_id(call.ints[0]) ||
        !operations::check_player_id(call.ints[1]))
        return;
    core::EngineString text;
    if (!read_text_operand(call, 2, text))
        return;
    const bool to_all = call.values[3] != 0;
    const int32_t target = call.ints[0];
    // The host's own player sits in this process, so the line goes straight into the local session
    // instead of out as an event. receive_chat_line takes the opposite sense of the operand, hence
    // the negation.
    if (mode == core::NetworkMode::hosted_server && target == session->peers().local_player_index) {
        session->receive_chat_line(call.ints[1], !to_all, text);
        return;
    }
    // Player 0 is sent no event. The test follows the host's branch, so a local player with index
    // 0 would still get the line.
    if (target == 0)
        return;
    network::EventValues values;
    values.type = static_cast<uint16_t>(to_all ? network::ServerEvent::chat : network::ServerEvent::team_chat);
    values.add_int(call.ints[1]);
    // Leaves room for the terminator: a text of 299 passes whole, one of 300 or more is cut to
    // 299.
    values.text = text.get_length() < kMessageTextBytes ? text : text.substring(0, kMessageTextBytes - 1);
    wire::NetworkEvent event;
    // The event is laid out by the session's own event settings; if it cannot be built, the line
    // is dropped without a message.
    if (network::build_event_from_values(network::EventDirection::server_to_client, values, session->settings().events,
                                         event))
        session->send_event_to(target, event);
}

// 3401: player, message id, message register.
void send_message_to_player(script::OperationCall& call)
{
    // The register is looked up first, so the protocol switch is checked even when there is no
    // session. The outcome of the send is discarded, and the script is not told of a failure.
    wire::BitStream* message = message_register(call, 2);
    network::NetworkSession* session = program_session();
    if (message == nullptr || session == nullptr || !operations::check_player_id(call.ints[0]))
        return;
    (void)session->send_script_message_to_player(call.ints[0], *message, call.ints[1]);
}

// 3402: message id, message register.
void send_message_to_server(script::OperationCall& call)
{
    wire::BitStream* message = message_register(call, 1);
    network::NetworkSession* session = program_session();
    if (message != nullptr && session != nullptr)
        (void)session->send_script_message_to_server(*message, call.ints[0]);
}

// 3403, 3404 and 3414: the player profiles the network manager keeps.
void store_selected_profile(script::OperationCall& call)
{
    call.store_int(network::player_profiles().selected_profile);
}

void store_profile_count(script::OperationCall& call) { call.store_int(network::player_profiles().profile_count()); }

void store_profile_skin(script::OperationCall& call)
{
    // Without a selected profile the destination still gets a value, 0, rather than keeping its
    // old one.
    const network::PlayerProfile* selected = network::player_profiles().selected();
    call.store_int(selected != nullptr ? selected->gender : kNoProfileSkin);
}

// 3405: message register: emptied, and its header of zeros written.
void start_message(script::OperationCall& call)
{
    wire::BitStream* message = message_register(call, 0);
    if (message == nullptr)
        return;
    // Clearing comes first so that nothing of an earlier message remains. The zeros hold the
    // header's place, so a script must start a message before appending; otherwise its values
    // follow whatever the register already held.
    message->clear();
    message->write_bits(0, kMessageFamilyBits);
    message->write_bits(0, kMessageLengthBits);
    message->write_bits(0, kMessageIdBits);
}

// 3406: message register, string.
void append_string(script::OperationCall& call)
{
    wire::BitStream* message = message_register(call, 0);
    core::EngineString text;
    if (message != nullptr && read_text_operand(call, 1, text))
        message->write_string(text, kMessageTextBytes);
}

// 3407: message register, value, bits (32 without the operand).
void append_integer(script::OperationCall& call)
{
    wire::BitStream* message = message_register(call, 0);
    // Only a missing operand means 32 bits. An explicit 0 is out of range and appends nothing,
    // unlike in store_integer, where 0 stands for 32.
    const int32_t bits = call.operand_count() < 3 ? kWholeWordBits : call.ints[2];
    // The cast keeps the bit pattern of a negative value: -1 is handed on as 4294967295.
    if (message != nullptr && bits >= 1 && bits <= kWholeWordBits)
        message->write_bits(static_cast<uint32_t>(call.ints[1]), bits);
}

// 3408 and 3409: message register, position register, precise.
void append_position(script::OperationCall& call)
{
    wire::BitStream* message = message_register(call, 0);
    core::Position* position = operations::get_position_register(call, 1);
    if (message == nullptr || position == nullptr)
        return;
    const OriginFormat format = origin_format(call.values[2]);
    // Writes the rotation as well as the origin, so it must be read back with read_position;
    // append_point writes the origin alone and pairs with read_point.
    message->write_position(*position, format.bits, format.min, format.step, kRotationMin, kRotationStep);
}

void append_point(script::OperationCall& call)
{
    wire::BitStream* message = message_register(call, 0);
    core::Position* position = operations::get_position_register(call, 1);
    if (message == nullptr || position == nullptr)
        return;
    const OriginFormat format = origin_format(call.values[2]);
    const core::Vec3 origin(position->origin.x, position->origin.y, position->origin.z);
    message->write_vector3_quantized(origin, format.bits, format.min, format.step);
}

// 3410: string register.
void read_string(script::OperationCall& call)
{
    wire::BitStream* message = incoming_message();
    core::EngineString* target = message != nullptr ? get_string_register(call, 0) : nullptr;
    if (target == nullptr)
        return;
    // The buffer has the size append_string writes with. A failed read empties the target
    // register, so the script does not mistake its old text for the message's.
    char text[kMessageTextBytes];
    *target = message->read_string(text, kMessageTextBytes) >= 0 && !message->read_failed() ? core::EngineString(text)
                                                                                            : core::EngineString();
}

// 3411: d, bits (0: 32).
void store_integer(script::OperationCall& call)
{
    // Does not go through incoming_message, because two cases must be told apart: with the switch
    // off the destination is left alone, while a missing message stores 0.
    if (!script::check_extended_protocol())
        return;
    wire::BitStream* message = script::get_network_buffer();
    const int32_t bits = call.ints[1] == 0 ? kWholeWordBits : call.ints[1];
    // The remaining length is tested before reading, so asking for 8 bits when 5 are left stores 0
    // and consumes none of them.
    if (message == nullptr || bits < 1 || bits > kWholeWordBits || message->remaining_bits() < bits) {
        call.store_int(0);
        return;
    }
    call.store(static_cast<int64_t>(message->read_bits(bits)));
}

// 3412 and 3413: position register, precise.
void read_position(script::OperationCall& call)
{
    wire::BitStream* message = incoming_message();
    core::Position* position = message != nullptr ? operations::get_position_register(call, 0) : nullptr;
    if (position == nullptr)
        return;
    const OriginFormat format = origin_format(call.values[1]);
    // These arguments must mirror those of append_position, or the bits are cut up differently
    // from how they were written.
    message->read_position(*position, format.bits, format.min, format.step, kRotationMin, kRotationStep);
}

void read_point(script::OperationCall& call)
{
    wire::BitStream* message = incoming_message();
    core::Position* position = message != nullptr ? operations::get_position_register(call, 0) : nullptr;
    if (position == nullptr)
        return;
    const OriginFormat format = origin_format(call.values[1]);
    const core::Vec3 origin = message->read_vector3_quantized(format.bits, format.min, format.step);
    // A read that runs short zeroes all three coordinates, so no partly read point is left behind.
    // The register's axes are not touched in either case.
    const bool whole = !message->read_failed();
    position->origin.x = whole ? origin.x : 0.0f;
    position->origin.y = whole ? origin.y : 0.0f;
    position->origin.z = whole ? origin.z : 0.0f;
}

// 3415: address, password, [option]: the join the menus and the battle window carry out.
void request_server_join(script::OperationCall& call)
{
    core::EngineString address;
    core::EngineString password;
    // Both texts are read before the shared request is touched, so a bad operand leaves an earlier
    // request as it was.
    if (!read_text_operand(call, 0, address) || !read_text_operand(call, 1, password))
        return;
    network::ServerJoinRequest& join = network::server_join_request();
    // An empty address still overwrites the stored address and password, but returns before the
    // flag is raised. The flag goes up last, once both texts are in place.
    join.server_address = address;
    join.server_password = password;
    if (address.empty())
        return;
    // The option (which window mode the join opens in) is the watching windows' to read; none does yet.
    join.script_join_request = true;
}

// 3416.
void is_networked_campaign(script::OperationCall& call)
{
    const core::NetworkMode mode = core::game_context().network_mode;
    call.condition = mode == core::NetworkMode::campaign_client || mode == core::NetworkMode::campaign_server;
}

// A new operation needs its entry here and its opcode in kScriptMessageOpcodes; the assertion
// below stops the build when the two disagree.
constexpr operations::OperationEntry kScriptMessageTable[] = {
    {script::kOpSendChatToPlayer, send_chat_to_player},
    {script::kOpSendScriptMessageToPlayer, send_message_to_player},
    {script::kOpSendScriptMessageToServer, send_message_to_server},
    {script::kOpStoreSelectedProfile, store_selected_profile},
    {script::kOpStoreProfileCount, store_profile_count},
    {script::kOpStartScriptMessage, start_message},
    {script::kOpAppendMessageString, append_string},
    {script::kOpAppendMessageInteger, append_integer},
    {script::kOpAppendMessagePosition, append_position},
    {script::kOpAppendMessagePoint, append_point},
    {script::kOpReadMessageString, read_string},
    {script::kOpStoreMessageInteger, store_integer},
    {script::kOpReadMessagePosition, read_position},
    {script::kOpReadMessagePoint, read_point},
    {script::kOpStoreProfileSkin, store_profile_skin},
    {script::kOpRequestServerJoin, request_server_join},
    {script::kOpIsNetworkedCampaign, is_networked_campaign},
};
static_assert(operations::entries_match(kScriptMessageTable, kScriptMessageOpcodes));

}  // namespace

// The span refers to a table with static storage, so it stays valid for the whole run.
std::span<const operations::OperationEntry> script_message_operations() { return kScriptMessageTable; }

}  // namespace zyn::extension
