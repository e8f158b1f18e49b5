/*
 * Answers OGP server queries, splitting an answer into parts if the requester gave a size limit.
 * handle_datagram() checks and decodes the header, works out the sender's challenge number and
 * passes a query to build_query_answer(), which fills the body from server information refreshed
 * at most once per wall-clock second. Server details go out only to a sender that returned the
 * right challenge; others get an error holding the number to send back. send_answer() puts the
 * headers on. The secrets, the cached information and the request id counter are shared by all
 * senders, with no lock here.
 */
#include "network/query/ogp_responder.h"

#include <cstring>
#include <vector>

namespace zyn::network {
namespace {

constexpr uint8_t kOgpMagic[8] = {0xFF, 0xFF, 0xFF, 0xFF, 'O', 'G', 'P', 0};
// The byte at this offset gives the header's length counted from itself, so the header ends at 8
// plus its value.
constexpr size_t kOgpHeaderSizeOffset = 8;
constexpr int64_t kOgpSecretLifetimeSeconds = 3600;
// The part count travels in one byte, so an answer that needs 256 parts or more is not sent at
// all.
constexpr int kOgpMaxParts = 256;

// The same bits serve requests and answers, but the split bit announces a two-byte size limit in a
// request and the part count and part number in an answer.
enum OgpHeadFlag : uint8_t {
    kOgpHeadAnswer = 0x01,
    kOgpHeadChallenge = 0x02,
    kOgpHeadRequestId = 0x04,
    kOgpHeadSplit = 0x08,
    kOgpHeadUtf8 = 0x10,
};

enum OgpRequestFlag : int {
    kOgpRequestServerInfo = 0,
    kOgpRequestTeams = 1,
    kOgpRequestPlayers = 2,
    kOgpRequestRules = 3,
    kOgpRequestAddons = 4,
};

// Bit numbers in the three-byte field mask. Fields go out in rising bit order, so a new one must
// be written at its place in build_query_answer().
enum OgpServerField : int {
    kOgpFieldGameName = 0,
    kOgpFieldServerFlags = 1,
    kOgpFieldHostName = 2,
    kOgpFieldConnectPort = 3,
    kOgpFieldMod = 8,
    kOgpFieldGameType = 9,
    kOgpFieldGameMode = 10,
    kOgpFieldMap = 11,
    kOgpFieldNextMap = 12,
    kOgpFieldPlayerCount = 16,
    kOgpFieldSlotMaximum = 17,
    kOgpFieldBotCount = 18,
    kOgpFieldReservedSlots = 19,
};

// Server flags: bit 0 always, bit 2 a password, bits 4-6 the value 1.
constexpr uint8_t kOgpServerFlagsBase = 0x11;
constexpr uint8_t kOgpServerFlagPassword = 0x04;
constexpr uint8_t kOgpModVersionField = 0x04;
constexpr uint8_t kOgpGameTypeField = 0x02;
constexpr int kOgpMapMd5Bytes = 16;
constexpr uint8_t kOgpAddonFlags = 0x01;
constexpr const char* kOgpAddonShortName = "ZYN2";
constexpr const char* kOgpAddonLongName = "Zynthar 2";
constexpr const char* kOgpAddonVersion = "5.1136.0";

}  // namespace

// One decoded request. The body is a view into the received datagram, so a Request must not
// outlive handle_datagram(). The challenge field first holds the sender's number and then ours.
struct OgpResponder::Request {
    OgpQueryType type = OgpQueryType::ping;
    uint8_t head_flags = 0;
    uint32_t challenge = 0;
    uint32_t request_id = 0;
    uint16_t max_answer = 0;
    bool challenge_matches = false;
    std::span<const uint8_t> body;  // the query behind the header

    [[nodiscard]] bool has(uint8_t flag) const { return (head_flags & flag) != 0; }
};

OgpResponder::OgpResponder(FillServerInfo fill, OgpResponderClock clock)
    : m_fill(std::move(fill)), m_clock(std::move(clock))
{
}

// The number is derived from the address and the secrets, so nothing is stored per sender. The
// port is left out, so a requester may ask again from another port. After more than 3600 seconds
// new secrets are drawn and older numbers stop matching; the sender then gets a fresh one through
// the bad_challenge error.
uint32_t OgpResponder::challenge_for(const platform::NetAddress& from)
{
    const int64_t now = m_clock.wall_seconds();
    if (!m_have_secrets || now - m_secrets_second > kOgpSecretLifetimeSeconds) {
        m_secrets[0] = m_clock.random_secret();
        m_secrets[1] = m_clock.random_secret();
        m_secrets_second = now;
        m_have_secrets = true;
    }
    // Any stable mix of address and secrets serves: a sender that cannot
    // read our answers cannot guess its number.
    uint32_t x = from.ipv4 ^ (static_cast<uint32_t>(m_secrets[0]) << 16 | m_secrets[1]);
    x *= 0x9E3779B1u;
    x ^= x >> 15;
    x *= 0x85EBCA77u ^ m_secrets[1];
    x ^= x >> 13;
    return x;
}

// Returns false only for bytes without the magic; a malformed query is dropped in silence and
// still returns true, as taken.
bool OgpResponder::handle_datagram(std::span<const uint8_t> bytes, const platform::NetAddress& from,
                                   platform::DatagramSocket& socket)
{
    if (bytes.size() < sizeof kOgpMagic || std::memcmp(bytes.data(), kOgpMagic, sizeof kOgpMagic) != 0)
        return false;
    // Eight bytes can match the magic and still lack the size byte read next, so at least nine are
    // needed.
    if (bytes.size() > kOgpMaxRequestBytes || bytes.size() <= kOgpHeaderSizeOffset)
        return true;

    // A size byte of 7 ends the header at 15: size, type, flags and a four-byte challenge. With 0
    // the header would end at 8, the reads below run past it and past_end() drops the request.
    const size_t header_end = kOgpHeaderSizeOffset + bytes[kOgpHeaderSizeOffset];
    if (header_end > bytes.size())
        return true;
    OgpReader header(bytes.first(header_end));
    for (size_t i = 0; i <= kOgpHeaderSizeOffset; ++i)
        (void)header.byte();
    Request request;
    request.type = static_cast<OgpQueryType>(header.byte());
    request.head_flags = header.byte();
    // Ignoring answers keeps two responders from replying to each other without end.
    if (request.has(kOgpHeadAnswer))
        return true;
    // The optional fields lie in this order, each present only when its flag is set; the echo for
    // a bad challenge and send_answer() keep to the same order.
    if (request.has(kOgpHeadChallenge))
        request.challenge = header.u32();
    if (request.has(kOgpHeadRequestId))
        request.request_id = header.u32();
    if (request.has(kOgpHeadSplit))
        request.max_answer = header.u16();
    if (header.past_end())
        return true;
    request.body = bytes.subspan(header_end);
    const uint32_t challenge = challenge_for(from);
    request.challenge_matches = request.has(kOgpHeadChallenge) && request.challenge == challenge;
    request.challenge = challenge;  // answers carry the right one

    std::vector<uint8_t> answer(kOgpMaxAnswerDatagram - kOgpAnswerHeaderRoom);
    OgpWriter body(answer.data(), answer.data() + answer.size());
    OgpQueryType answer_type = request.type;
    OgpError error{};
    if (request.has(kOgpHeadSplit) && request.max_answer < kOgpMaxRequestBytes) {
        error = OgpError::answer_size_too_small;
    } else if (request.type == OgpQueryType::query) {
        build_query_answer(request, body, error);
    } else if (request.type == OgpQueryType::error) {
        return true;
    } else if (request.type != OgpQueryType::ping) {
        error = OgpError::unknown_type;
    }

    // The zero value of OgpError stands for no error. The writer is set back to the start of the
    // buffer, so a body begun before the error is not sent.
    if (error != OgpError{}) {
        answer_type = OgpQueryType::error;
        body = OgpWriter(answer.data(), answer.data() + answer.size());
        body.byte(static_cast<uint8_t>(error));
        // The flag set here also makes send_answer() put the challenge into the answer's own
        // header.
        if (error == OgpError::bad_challenge) {
            // The request again with the right challenge, for the requester
            // to send back as it is.
            request.head_flags |= kOgpHeadChallenge;
            // The size byte, type and flags make 3 and the challenge 4; with a request id and a
            // size limit it comes to 3 + 4 + 4 + 2 = 13.
            const uint8_t header_size = static_cast<uint8_t>(3 + 4 + (request.has(kOgpHeadRequestId) ? 4 : 0) +
                                                             (request.has(kOgpHeadSplit) ? 2 : 0));
            body.raw(kOgpMagic, sizeof kOgpMagic);
            body.byte(header_size);
            body.byte(static_cast<uint8_t>(request.type));
            body.byte(request.head_flags);
            body.u32(request.challenge);
            if (request.has(kOgpHeadRequestId))
                body.u32(request.request_id);
            if (request.has(kOgpHeadSplit))
                body.u16(request.max_answer);
            body.raw(request.body.data(), request.body.size());
        }
    }
    send_answer(request, answer_type, std::span<const uint8_t>(answer.data(), body.size()), from, socket);
    return true;
}

void OgpResponder::refresh_server_info()
{
    const int64_t now = m_clock.wall_seconds();
    // Queries within one second share one snapshot, so a burst of them calls m_fill once.
    if (now == m_info_second)
        return;
    m_info_second = now;
    m_info = OgpServerInfo{};
    ogp_set_supported_fields(m_info);
    if (m_fill)
        m_fill(m_info);
    if (m_info.rules.size() > static_cast<size_t>(kOgpMaxRules))
        m_info.rules.resize(kOgpMaxRules);
    if (!m_info.game_type.empty())
        m_info.server_mask.bytes[1] |= kOgpGameTypeField;
    if (!m_info.mod_version.empty())
        m_info.mod_mask.bytes[0] |= kOgpModVersionField;
}

void OgpResponder::build_query_answer(const Request& request, OgpWriter& body, OgpError& error)
{
    refresh_server_info();
    if (!request.challenge_matches) {
        error = OgpError::bad_challenge;
        return;
    }
    OgpReader query(request.body);
    // The masks lie back to back, and only for the groups and fields asked, so they must be read
    // in this order: asking for server info with the map field puts the map mask behind the server
    // mask, or behind the mod mask if that is asked too.
    auto asked = query.flags<2>();
    OgpFlags<3> server;
    OgpFlags<1> mod, map, team, addon;
    OgpFlags<4> player;
    if (asked.has(kOgpRequestServerInfo)) {
        server = query.flags<3>();
        if (server.has(kOgpFieldMod))
            mod = query.flags<1>();
        if (server.has(kOgpFieldMap))
            map = query.flags<1>();
    }
    if (asked.has(kOgpRequestTeams))
        team = query.flags<1>();
    if (asked.has(kOgpRequestPlayers))
        player = query.flags<4>();
    if (asked.has(kOgpRequestAddons))
        addon = query.flags<1>();
    if (query.past_end()) {
        error = OgpError::body_too_long;
        return;
    }
    const OgpServerInfo& info = m_info;
    // Unsupported bits are removed only now: the reads above depend on the bits as sent, and
    // clearing one earlier would shift the masks that follow. The answer repeats the reduced
    // masks, which tell the requester what it holds.
    asked = asked.masked(info.request_mask);
    server = server.masked(info.server_mask);
    mod = mod.masked(info.mod_mask);
    map = map.masked(info.map_mask);
    team = team.masked(info.team_mask);
    player = player.masked(info.player_mask);
    addon = addon.masked(info.addon_mask);
    const bool utf8 = request.has(kOgpHeadUtf8);

    body.u16(0);  // game id
    body.flags(asked);
    if (asked.has(kOgpRequestServerInfo)) {
        body.flags(server);
        if (server.has(kOgpFieldGameName))
            body.string(info.game_name, utf8);
        if (server.has(kOgpFieldServerFlags))
            body.byte(static_cast<uint8_t>(kOgpServerFlagsBase | (info.has_password ? kOgpServerFlagPassword : 0)));
        if (server.has(kOgpFieldHostName))
            body.string(info.host_name, utf8);
        if (server.has(kOgpFieldConnectPort))
            body.u16(info.connect_port);
        if (server.has(kOgpFieldMod)) {
            body.string(info.mod_name, utf8);
            // An empty mod name ends the mod part: neither mask nor fields follow it.
            if (!info.mod_name.empty()) {
                body.flags(mod);
                if (mod.has(0))
                    body.string(info.mod_name, utf8);
                if (mod.has(1))
                    body.u32(0);
                if (mod.has(2))
                    body.string(info.mod_version, utf8);
                for (int field = 3; field <= 4; ++field)
                    if (mod.has(field))
                        body.string("", utf8);
            }
        }
        if (server.has(kOgpFieldGameType))
            body.string(info.game_type, utf8);
        if (server.has(kOgpFieldGameMode))
            body.string("", utf8);
        if (server.has(kOgpFieldMap)) {
            body.flags(map);
            // The next map uses the same mask as the current one and is sent with empty names.
            const int maps = server.has(kOgpFieldNextMap) ? 2 : 1;
            for (int m = 0; m < maps; ++m) {
                body.string(m == 0 ? info.map_name : std::string(), utf8);
                if (map.has(0))
                    body.string(m == 0 ? info.map_file_name : std::string(), utf8);
                if (map.has(1))
                    body.u32(0);
                if (map.has(2)) {
                    const uint8_t md5[kOgpMapMd5Bytes] = {};
                    body.raw(md5, sizeof md5);
                }
                for (int field = 3; field <= 5; ++field)
                    if (map.has(field))
                        body.string("", utf8);
            }
        }
        if (server.has(kOgpFieldPlayerCount))
            body.var_uint(info.player_count);
        if (server.has(kOgpFieldSlotMaximum))
            body.var_uint(info.slot_maximum);
        if (server.has(kOgpFieldBotCount))
            body.var_uint(info.bot_count);
        if (server.has(kOgpFieldReservedSlots))
            body.var_uint(info.reserved_slots);
    }
    if (asked.has(kOgpRequestTeams)) {
        body.var_uint(kOgpTeamCount);
        body.flags(team);
        for (const OgpTeamInfo& t : info.teams) {
            if (team.has(0))
                body.string(t.name, utf8);
            if (team.has(1))
                body.var_sint(t.score);
            if (team.has(2))
                body.u16(t.average_ping);
            if (team.has(3))
                body.u16(t.average_loss);
            if (team.has(4))
                body.var_uint(t.player_count);
            if (team.has(5))
                body.u16(t.colour);
        }
    }
    if (asked.has(kOgpRequestPlayers)) {
        body.var_uint(static_cast<uint32_t>(info.players.size()));
        // With no players the count 0 stands alone, without a mask behind it.
        if (!info.players.empty())
            body.flags(player);
        for (const OgpPlayerInfo& p : info.players) {
            if (player.has(0))
                body.byte(p.flags);
            if (player.has(1))
                body.var_uint(p.slot);
            if (player.has(2))
                body.string(p.name, utf8);
            if (player.has(3))
                body.var_sint(p.team);
            if (player.has(4))
                body.string(p.class_name, utf8);
            if (player.has(5))
                body.string(p.race_name, utf8);
            if (player.has(8))
                body.var_sint(p.score);
            // Fields without data here still send a zero or an empty string when their bit is set,
            // since a missing value would shift all that follows.
            if (player.has(9))
                body.var_sint(0);
            if (player.has(10))
                body.var_uint(p.kills);
            if (player.has(11))
                body.var_uint(p.deaths);
            for (int field = 12; field <= 13; ++field)
                if (player.has(field))
                    body.var_uint(0);
            if (player.has(16))
                body.u32(p.id);
            if (player.has(17))
                body.string("", utf8);
            if (player.has(18))
                body.u16(p.ping);
            if (player.has(19))
                body.u16(0);
            if (player.has(20))
                body.string("", utf8);
            if (player.has(21))
                body.u16(0);
            if (player.has(24))
                body.var_uint(0);
        }
    }
    if (asked.has(kOgpRequestRules)) {
        body.var_uint(static_cast<uint32_t>(info.rules.size()));
        for (const OgpRule& rule : info.rules) {
            body.string(rule.name, utf8);
            body.string(rule.value, utf8);
        }
    }
    if (asked.has(kOgpRequestAddons)) {
        // A single entry, filled from constants rather than from m_info.
        body.var_uint(1);
        body.flags(addon);
        if (addon.has(0))
            body.byte(kOgpAddonFlags);
        if (addon.has(1))
            body.string(kOgpAddonShortName, utf8);
        if (addon.has(2))
            body.string(kOgpAddonLongName, utf8);
        if (addon.has(3))
            body.string(kOgpAddonVersion, utf8);
    }
}

void OgpResponder::send_answer(const Request& request, OgpQueryType type, std::span<const uint8_t> body,
                               const platform::NetAddress& to, platform::DatagramSocket& socket)
{
    const size_t length = body.size();
    size_t parts = 1;
    if (request.has(kOgpHeadSplit))
        parts = length / (request.max_answer - kOgpAnswerHeaderRoom) + 1;
    if (parts >= static_cast<size_t>(kOgpMaxParts))
        return;
    uint8_t flags = kOgpHeadAnswer | (request.head_flags & kOgpHeadUtf8);
    uint32_t request_id = request.request_id;
    // The parts of an answer are matched by a shared id, so a split answer to a request without
    // one takes the next number of our own.
    if (request.has(kOgpHeadRequestId) || parts > 1) {
        flags |= kOgpHeadRequestId;
        if (!request.has(kOgpHeadRequestId))
            request_id = m_next_request_id++;
    }
    if (parts > 1)
        flags |= kOgpHeadSplit;
    const size_t part_size = length / parts;
    for (size_t part = 0; part < parts; ++part) {
        uint8_t header[kOgpAnswerHeaderRoom];
        OgpWriter head(header, header + sizeof header);
        // The first part alone carries the challenge, which makes its header four bytes longer
        // than the others.
        const bool with_challenge = part == 0 && request.has(kOgpHeadChallenge);
        const auto part_flags = static_cast<uint8_t>(flags | (with_challenge ? kOgpHeadChallenge : 0));
        head.raw(kOgpMagic, sizeof kOgpMagic);
        head.byte(0);  // header size, set below
        head.byte(static_cast<uint8_t>(type));
        head.byte(part_flags);
        if (with_challenge)
            head.u32(request.challenge);
        if ((part_flags & kOgpHeadRequestId) != 0)
            head.u32(request_id);
        if ((part_flags & kOgpHeadSplit) != 0) {
            head.byte(static_cast<uint8_t>(parts));
            head.byte(static_cast<uint8_t>(part));
        }
        // Known only once the optional fields are written. Without them the writer holds 11 bytes
        // and the size is 3; with challenge and request id it is 19 - 8 = 11.
        header[kOgpHeaderSizeOffset] = static_cast<uint8_t>(head.size() - kOgpHeaderSizeOffset);
        const size_t begin = part * part_size;
        // The last part takes the remainder: 1000 bytes in 3 parts go out as 333, 333 and 334.
        const size_t count = part + 1 == parts ? length - begin : part_size;
        (void)socket.send_parts_to(to, std::span<const uint8_t>(header, head.size()), body.subspan(begin, count));
    }
}

}  // namespace zyn::network
