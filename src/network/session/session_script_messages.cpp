// Script messages: free-form bit streams a module's scripts compose and send
// between server and clients. A message starts with a 4-bit family (0), its
// length in bits (12 bits, counted from its first bit) and its id (8 bits);
// the values the script appended follow. They travel only between peers
// that both run with the compatibility switch.

#include <mutex>

#include "core/log/log.h"
#include "network/events/extended_event_forms.h"
#include "network/session/network_session_parts.h"
#include "script/hooks/engine_hooks.h"
#include "wire/bits/bit_stream.h"
#include "wire/events/event_fields.h"

namespace zyn::network {
namespace {

constexpr int32_t kMessageLengthBits = 12;
constexpr int32_t kMessageIdBits = 8;
constexpr int32_t kMessageHeaderBits = kExtendedFamilyBits + kMessageLengthBits + kMessageIdBits;
constexpr int32_t kMaxMessageBits = (1 << kMessageLengthBits) - 1;
constexpr int32_t kMaxMessageId = (1 << kMessageIdBits) - 1;

thread_local wire::BitStream* t_current_message = nullptr;

// Writes the length and id into the header, the stream's cursor kept.
bool seal_message(wire::BitStream& message, int32_t id)
{
    const int32_t length = message.length_bits();
    if (length < kMessageHeaderBits || length > kMaxMessageBits || id < 0 || id > kMaxMessageId) {
        core::log_warning("Network: a script message of %d bits with id %d cannot be sent", length, id);
        return false;
    }
    const int32_t cursor = message.cursor();
    message.set_cursor(kExtendedFamilyBits);
    message.write_bits(static_cast<uint32_t>(length), kMessageLengthBits);
    message.write_bits(static_cast<uint32_t>(id), kMessageIdBits);
    message.set_cursor(cursor);
    return true;
}

// A stream read from its start, whatever its cursor was.
wire::BitStream from_start(const wire::BitStream& message)
{
    wire::BitStream copy = message;
    copy.set_cursor(0);
    return copy;
}

}  // namespace

wire::BitStream* NetworkSession::current_script_message() { return t_current_message; }

bool NetworkSession::receive_script_message(wire::BitStream& message, int32_t sender, bool newer)
{
    const int32_t start = message.cursor() - kExtendedFamilyBits;
    const int32_t length = static_cast<int32_t>(message.read_bits(kMessageLengthBits));
    if (message.read_failed() || length < kMessageHeaderBits || start < 0 || start + length > message.length_bits()) {
        message.mark_read_failed();
        return false;
    }
    if (newer) {
        const int32_t id = static_cast<int32_t>(message.read_bits(kMessageIdBits));
        wire::BitStream* outer = t_current_message;
        t_current_message = &message;
        (void)script::run_engine_script(script::kHookZynMultiplayerMessageReceived, sender, id);
        t_current_message = outer;
    }
    // Whatever the hook read, the next event begins after the message.
    message.set_cursor(start + length);
    return true;
}

bool NetworkSession::send_script_message_to_player(int32_t player, wire::BitStream& message, int32_t id)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!m_settings.events.break_compatibility || !is_server() || !m_table.is_valid_slot(player) ||
        !seal_message(message, id))
        return false;
    if (player == m_table.local_player_index) {
        wire::BitStream own = from_start(message);
        own.set_cursor(kExtendedFamilyBits);
        return receive_script_message(own, player, true);
    }
    wire::BitStream flag;
    wire::write_flag(flag, true);
    wire::NetworkEvent event;
    event.type = static_cast<uint16_t>(ServerEvent::mission_options);
    if (!event.append_payload(flag) || !event.append_payload(from_start(message)))
        return false;
    m_table.send_event(player, event);
    return true;
}

bool NetworkSession::send_script_message_to_server(wire::BitStream& message, int32_t id)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!m_settings.events.break_compatibility || !seal_message(message, id))
        return false;
    if (is_server()) {
        wire::BitStream own = from_start(message);
        own.set_cursor(kExtendedFamilyBits);
        return receive_script_message(own, m_table.local_player_index, true);
    }
    wire::NetworkEvent event;
    event.type = static_cast<uint16_t>(ClientEvent::script_message);
    if (!event.set_payload(from_start(message)))
        return false;
    m_table.send_event(0, event);
    return true;
}

}  // namespace zyn::network
