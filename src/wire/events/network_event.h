#pragma once
// NetworkEvent: one change of shared state that one side of a multiplayer
// game tells the other. A builder (build_<event>_event) fills the type and a
// short bit-packed payload; the queues of the peers hold copies of it; the
// packet writer sends, resends and expires it by its policy and class.
//
// Two type spaces, one per direction: client to server 0..23, server to
// client 0..63 (6 bits on the wire). The payload is packed like a BitStream,
// at most 4,080 bits.

#include <cstdint>

namespace zyn::wire {

class BitStream;

// How often an event travels.
enum class SendPolicy : int32_t {
    until_acknowledged = 0,  // rides in every packet until a packet carrying it is acknowledged
    resend_on_loss = 1,      // sent once; again only when a later packet was acknowledged and its was not
};

// When a sent event is dropped from its queue, acknowledged or not.
enum class ExpiryClass : int32_t {
    never = 0,
    after_600_ms = 1,
    after_300_ms = 2,
    after_150_ms = 3,
    single_send = 4,  // dropped by the first packet written after its first send
};

// Seconds after its first send at which a sent event of the class is
// dropped; negative for a class that never expires.
[[nodiscard]] double expiry_seconds(ExpiryClass expiry);

struct NetworkEvent {
    static constexpr int32_t kMaxPayloadBytes = 510;
    static constexpr int32_t kMaxPayloadBits = kMaxPayloadBytes * 8;  // 4,080

    uint32_t serial = 0;  // process-wide running number; packet records list these
    uint16_t type = 0;    // within its direction's space, 0..63
    uint8_t payload[kMaxPayloadBytes];
    int32_t bit_count = 0;      // valid payload bits, 0..kMaxPayloadBits
    int32_t append_cursor = 0;  // where append_payload writes next
    uint32_t first_send_sequence =
        0;  // packet that first carried it (restarted at each policy-1 resend); 0 while unsent
    uint32_t last_send_sequence = 0;  // packet that carried it last
    SendPolicy send_policy = SendPolicy::until_acknowledged;
    ExpiryClass expiry_class = ExpiryClass::never;
    double first_send_time = -1.0;  // application clock seconds; -1 until sent

    // A fresh record with the next serial; type and payload are the builder's.
    NetworkEvent();

    [[nodiscard]] bool is_sent() const { return first_send_sequence != 0; }

    // The whole stream becomes the payload. A stream longer than the payload
    // is refused with a warning naming the event type; the payload is then
    // left as it was and false is returned.
    [[nodiscard]] bool set_payload(const BitStream& stream);
    // The stream's bits go after the payload written so far; refused like
    // set_payload when they would not fit. A payload is made by one
    // set_payload or by appends to a fresh record, never by both.
    [[nodiscard]] bool append_payload(const BitStream& stream);
    // The payload as a stream to read, cursor at 0.
    [[nodiscard]] BitStream payload_stream() const;
};

// The serial the next record gets (for tests and diagnostics).
[[nodiscard]] uint32_t peek_next_event_serial();

}  // namespace zyn::wire
