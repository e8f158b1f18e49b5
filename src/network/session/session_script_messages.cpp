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
#include "script/triggers/trigger_context.h"
#include "wire/bits/bit_stream.h"
#include "wire/events/event_fields.h"

namespace zyn::network {
namespace {

constexpr int32_t kMessageLengthBits = 12;
constexpr int32_t kMessageIdBits = 8;
constexpr int32_t kMessageHeaderBits = kExtendedFamilyBits + kMessageLengthBits + kMessageIdBits;
constexpr int32_t kMaxMessageBits = (1 << kMessageLengthBits) - 1;
constexpr int32_t kMaxMessageId = (1 << kMessageIdBits) - 1;

// Copies n bits of `from` at its cursor to the end of `to`.
void copy_bits(wire::BitStream& from, wire::BitStream& to, int32_t n)
{
    constexpr int32_t kWordBits = 32;
    for (; n > 0; n -= kWordBits) {
        const int32_t bits = n < kWordBits ? n : kWordBits;
        to.write_bits(from.read_bits(bits), bits);
    }
}

// Writes the length and id into the header, the stream's cursor and length kept.
bool seal_message(wire::BitStream& message, int32_t id)
{
    const int32_t length = message.length_bits();
    if (length < kMessageHeaderBits || length > kMaxMessageBits || id < 0 || id > kMaxMessageId) {
        core::log_warning("Network: a script message of %d bits with id %d cannot be sent", length, id);
        return false;
    }
    const int32_t cursor = message.cursor();
    wire::BitStream sealed;
    message.set_cursor(0);
    sealed.write_bits(message.read_bits(kExtendedFamilyBits), kExtendedFamilyBits);
    sealed.write_bits(static_cast<uint32_t>(length), kMessageLengthBits);
    sealed.write_bits(static_cast<uint32_t>(id), kMessageIdBits);
    message.set_cursor(kMessageHeaderBits);
    copy_bits(message, sealed, length - kMessageHeaderBits);
    message = sealed;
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

wire::BitStream* NetworkSession::current_script_message() { return script::trigger_context().network_message; }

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
        {
            std::lock_guard<std::recursive_mutex> hold(m_lock);
            m_last_script_message.sender = sender;
            m_last_script_message.id = id;
            m_last_script_message.bits.clear();
            wire::BitStream whole = message;
            whole.set_cursor(start);
            copy_bits(whole, m_last_script_message.bits, length);
            m_last_script_message.bits.set_cursor(0);
            ++m_script_messages_handled;
        }
        // The message-reading operations read the hook's message.
        wire::BitStream*& current = script::trigger_context().network_message;
        wire::BitStream* outer = current;
        current = &message;
        (void)script::run_engine_script(script::kHookZynMultiplayerMessageReceived, sender, id);
        current = outer;
    }
    // Whatever the hook read, the next event begins after the message.
    message.set_cursor(start + length);
    return true;
}

NetworkSession::HandledScriptMessage NetworkSession::last_script_message()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_last_script_message;
}

int32_t NetworkSession::script_messages_handled()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_script_messages_handled;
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
