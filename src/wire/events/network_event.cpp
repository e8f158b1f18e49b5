/*
 * Gives each event its serial and moves its bit-packed payload between a BitStream and the fixed
 * array inside the record. Builders fill the payload through set_payload or append_payload, and
 * payload_stream later hands back a separate stream to read.
 */
#include "wire/events/network_event.h"

#include <atomic>
#include <cstring>

#include "core/log/log.h"
#include "wire/bits/bit_stream.h"

namespace zyn::wire {

namespace {

// Events are built on the main thread and on the network threads.
std::atomic<uint32_t> g_next_serial{1};

}  // namespace

double expiry_seconds(ExpiryClass expiry)
{
    switch (expiry) {
    case ExpiryClass::never:
        return -1.0;
    case ExpiryClass::after_600_ms:
        return 0.6;
    case ExpiryClass::after_300_ms:
        return 0.3;
    case ExpiryClass::after_150_ms:
        return 0.15;
    case ExpiryClass::single_send:
        return 0.0;
    }
    return 0.0;  // any later class is sent once, like class 4
}

// Relaxed order is enough, because the counter only has to give different numbers and guards no
// other data.
NetworkEvent::NetworkEvent() : serial(g_next_serial.fetch_add(1, std::memory_order_relaxed)) {}

uint32_t peek_next_event_serial() { return g_next_serial.load(std::memory_order_relaxed); }

bool NetworkEvent::set_payload(const BitStream& stream)
{
    if (stream.length_bits() > kMaxPayloadBits) {
        core::log_warning("Network event %d: payload of %d bits exceeds %d bits, not sent", type, stream.length_bits(),
                          kMaxPayloadBits);
        return false;
    }
    std::memcpy(payload, stream.data(), static_cast<size_t>(stream.byte_length()));
    bit_count = stream.length_bits();
    return true;
}

bool NetworkEvent::append_payload(const BitStream& stream)
{
    // A total of exactly kMaxPayloadBits still fits.
    if (append_cursor + stream.length_bits() > kMaxPayloadBits) {
        core::log_warning("Network event %d: payload of %d bits exceeds %d bits, not sent", type,
                          append_cursor + stream.length_bits(), kMaxPayloadBits);
        return false;
    }
    // The payload so far may end inside a byte, so the new bits cannot simply be copied behind it.
    // Both parts are packed again into one stream: 5 bits and then 6 make 11 bits in two bytes.
    BitStream joined;
    joined.write_bits_from_bytes(payload, append_cursor);
    joined.write_bits_from_bytes(stream.data(), stream.length_bits());
    std::memcpy(payload, joined.data(), static_cast<size_t>(joined.byte_length()));
    append_cursor += stream.length_bits();
    bit_count += stream.length_bits();
    return true;
}

BitStream NetworkEvent::payload_stream() const
{
    BitStream stream;
    stream.write_bits_from_bytes(payload, bit_count);
    // Writing leaves the cursor at the end, so it is moved back for the reader.
    stream.set_cursor(0);
    return stream;
}

}  // namespace zyn::wire
