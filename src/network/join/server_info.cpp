/*
 * Packs a server's description into an event and reads it back field by field in the same order.
 * Writer and reader share the width constants below and take the player-count width from the
 * context, so both ends must agree on these. read_server_info leaves the version as it was sent;
 * decode_multiplayer_version turns it into the value server_list_ping expects.
 */
#include "network/join/server_info.h"

#include <algorithm>
#include <cmath>

#include "wire/bits/bit_stream.h"
#include "wire/events/event_fields.h"
#include "wire/events/network_event.h"

namespace zyn::network {
namespace {

constexpr int32_t kServerTextBytes = 50;
constexpr int32_t kServerInfoVersionBits = 14;
constexpr int32_t kIdBits = 16;
// Bit 13, the top one of the 14 sent: a version plus the offset must stay below 8192 or it runs
// into this bit.
constexpr uint32_t kSwitchedVersionBit = 0x2000u;
constexpr int32_t kSwitchedVersionOffset = 10;
constexpr int32_t kDelayBits = 10;
constexpr float kDelayStep = 0.001f;
constexpr float kMaxDelay = 1.0f;
constexpr int32_t kHeldAnswerVersion = 1121;  // from this build on a server holds its answer back
constexpr double kHeldAnswerSeconds = 0.2;
constexpr double kMillisecondsPerSecond = 1000.0;

bool read_text(wire::BitStream& stream, core::EngineString& text)
{
    char bytes[kServerTextBytes];
    if (stream.read_string(bytes, kServerTextBytes) < 0) {
        // A negative result becomes the stream's own failure, so later read_failed() checks see it
        // too.
        stream.mark_read_failed();
        return false;
    }
    text = core::EngineString(bytes);
    return true;
}

}  // namespace

ServerInfoTrailer read_server_info_trailer(const std::vector<uint32_t>& options)
{
    ServerInfoTrailer trailer;
    const size_t count = options.size();
    // Indexed from the end, since the number of entries before the trailer varies: {7, 1, 1121,
    // marker} gives build 1121 and campaign true.
    if (count < 2 || options[count - 1] != kServerInfoMarker)
        return trailer;
    trailer.build = static_cast<int32_t>(options[count - 2]);
    trailer.campaign = count >= 3 && trailer.build >= kServerInfoCampaignBuild && options[count - 3] != 0;
    return trailer;
}

int32_t server_list_ping(int32_t ping_samples, int32_t average_ping, double request_sent, double answer_arrived,
                         int32_t decoded_version)
{
    if (ping_samples > 0)
        return average_ping;
    double seconds = answer_arrived - request_sent;
    // A decoded version of 0 keeps the full time, while 9999 counts as a holding server. Sent at
    // 10.0 and answered at 10.25 by version 1157, 0.25 - 0.2 leaves 50 ms.
    if (decoded_version >= kHeldAnswerVersion)
        seconds -= kHeldAnswerSeconds;
    return static_cast<int32_t>(std::lround(std::max(0.0, seconds * kMillisecondsPerSecond)));
}

int32_t decode_multiplayer_version(int32_t sent, int32_t own_version, bool break_compatibility)
{
    const bool switched = (static_cast<uint32_t>(sent) & kSwitchedVersionBit) != 0;
    if (switched != break_compatibility)
        return 0;
    if (!switched)
        return sent;
    // With both at 1157, (1157 + 10) | 0x2000 is 9359; less 1157 that is 8202, and without the bit
    // 10, a match. A server at 1160 leaves 13 and counts as ahead.
    const int32_t ahead = static_cast<int32_t>(static_cast<uint32_t>(sent - own_version) & ~kSwitchedVersionBit);
    if (ahead == kSwitchedVersionOffset)
        return own_version;
    return ahead > kSwitchedVersionOffset ? kIncompatibleVersion : 0;
}

bool build_server_info_event(const ServerInfo& info, bool short_form, const EventContext& context,
                             wire::NetworkEvent& event)
{
    wire::BitStream s;
    s.write_string(info.name, kServerTextBytes);
    const uint32_t version = context.break_compatibility
                                 ? static_cast<uint32_t>(info.multiplayer_version + kSwitchedVersionOffset) |
                                       kSwitchedVersionBit
                                 : static_cast<uint32_t>(info.multiplayer_version);
    s.write_bits(version, kServerInfoVersionBits);
    s.write_bits(static_cast<uint32_t>(info.module_version), kServerInfoVersionBits);
    s.write_string(info.module_name, kServerTextBytes);
    s.write_bits(static_cast<uint32_t>(info.site), kIdBits);
    s.write_string(info.site_name, kServerTextBytes);
    s.write_bits(static_cast<uint32_t>(info.mission_template), kIdBits);
    s.write_string(info.template_name, kServerTextBytes);
    wire::write_id_plus_one(s, info.players, context.widths.player);
    wire::write_id_plus_one(s, info.max_players, context.widths.player);
    wire::write_flag(s, info.password);
    wire::write_flag(s, info.second_flag);
    // Each entry follows a 1 and a 0 closes the list, so no count is sent.
    for (uint32_t option : info.options) {
        wire::write_flag(s, true);
        s.write_bits(option, 32);
    }
    wire::write_flag(s, false);
    // In steps of 0.001 the limit of 1 second is step 1000, within the 1023 that 10 bits hold.
    s.write_quantized_float(std::clamp(info.answer_delay, 0.0f, kMaxDelay), kDelayBits, 0.0f, kDelayStep);
    if (!short_form)
        s.write_u64(info.reserved);
    // Built aside so that the caller's event keeps its contents when set_payload fails.
    wire::NetworkEvent built;
    built.type = static_cast<uint16_t>(short_form ? ServerEvent::server_info_short : ServerEvent::server_info);
    const EventLayout& layout = server_event_layout(built.type);
    built.expiry_class = layout.expiry;
    built.send_policy = layout.policy;
    if (!built.set_payload(s))
        return false;
    event = built;
    return true;
}

bool read_server_info(wire::BitStream& s, bool short_form, const EventContext& context, ServerInfo& info)
{
    // Drops the options of an earlier read; after a failure info holds whatever was read up to
    // then.
    info = ServerInfo{};
    if (!read_text(s, info.name))
        return false;
    info.multiplayer_version = static_cast<int32_t>(s.read_bits(kServerInfoVersionBits));
    info.module_version = static_cast<int32_t>(s.read_bits(kServerInfoVersionBits));
    if (!read_text(s, info.module_name))
        return false;
    info.site = static_cast<int32_t>(s.read_bits(kIdBits));
    if (!read_text(s, info.site_name))
        return false;
    info.mission_template = static_cast<int32_t>(s.read_bits(kIdBits));
    if (!read_text(s, info.template_name))
        return false;
    info.players = wire::read_id_plus_one(s, context.widths.player);
    info.max_players = wire::read_id_plus_one(s, context.widths.player);
    info.password = wire::read_flag(s);
    info.second_flag = wire::read_flag(s);
    // The read_failed() test ends the loop once the stream has run out. A 65th announced entry
    // returns false without marking the stream as failed.
    while (wire::read_flag(s) && !s.read_failed()) {
        if (static_cast<int32_t>(info.options.size()) >= kMaxServerOptions)
            return false;
        info.options.push_back(s.read_bits(32));
    }
    info.answer_delay = s.read_quantized_float(kDelayBits, 0.0f, kDelayStep);
    if (!short_form)
        info.reserved = s.read_u64();
    return !s.read_failed();
}

}  // namespace zyn::network
