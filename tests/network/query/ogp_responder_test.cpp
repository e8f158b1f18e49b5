// Server-query answers: which datagrams are queries at all, the error answers
// (with the challenge a requester must repeat), the answer bytes of a fixture
// server, long answers split to the requester's size, and a query flood on a
// real loopback socket answered no faster than the polls.

#include "network/query/ogp_responder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "network/query/ogp_listener.h"
#include "platform/net/udp_socket.h"

namespace zyn::network {
namespace {

using Bytes = std::vector<uint8_t>;

// Most tests build a request with ogp_request, pass it to the responder through the fixture's ask
// and compare the datagrams caught by OgpCapturingSocket with bytes written out by hand. The
// fixture supplies the clock, the secrets and the server information, so expiry and caching are
// driven by changing plain members. A request of type 1 is only answered when it repeats the
// challenge for its sender, so those tests fetch that number from the same responder first. The
// listener test uses real sockets instead, and the writer tests check the encoding of strings and
// numbers directly on small buffers.
constexpr platform::NetAddress kOgpTestSender{0x0A000005, 40000};
// The head flags decide which optional fields follow the flags byte, in the fixed order challenge,
// request id, split. Bit 0x01, written as a literal in the tests, marks an answer.
constexpr uint8_t kOgpTestHeadChallenge = 0x02;
constexpr uint8_t kOgpTestHeadRequestId = 0x04;
constexpr uint8_t kOgpTestHeadSplit = 0x08;

struct SentDatagram {
    platform::NetAddress to;
    Bytes bytes;
};

// Stands in for the network: what the responder sends is kept in order, and receiving yields an
// empty result because the tests hand requests over directly.
class OgpCapturingSocket final : public platform::DatagramSocket {
public:
    platform::NetStatus send_to(const platform::NetAddress& to, const void* bytes, int32_t byte_count) override
    {
        const auto* begin = static_cast<const uint8_t*>(bytes);
        // The bytes are copied, since the pointer is only known to be good during the call.
        sent.push_back({to, Bytes(begin, begin + byte_count)});
        return platform::NetStatus::ok;
    }
    platform::ReceivedDatagram receive_from(void*, int32_t) override { return {}; }
    platform::NetAddress local_address() const override { return {}; }

    std::vector<SentDatagram> sent;
};

void ogp_append(Bytes& out, std::initializer_list<uint8_t> bytes) { out.insert(out.end(), bytes); }
void ogp_append_text(Bytes& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}
// Multi-byte numbers go out lowest byte first, whatever the byte order of the machine running the
// test.
void ogp_append_u32(Bytes& out, uint32_t value)
{
    ogp_append(out, {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
                     static_cast<uint8_t>(value >> 24)});
}

// A request header of the given type and flags, with the flagged fields.
Bytes ogp_request(uint8_t type, uint8_t flags, uint32_t challenge = 0, uint32_t id = 0, uint16_t max_size = 0)
{
    Bytes out = {0xFF, 0xFF, 0xFF, 0xFF, 'O', 'G', 'P', 0};
    // The size counts itself, the type and the flags (3 bytes) plus the flagged fields, but not
    // the eight bytes in front. With challenge and request id it is 3 + 4 + 4 = 11, so the body
    // starts at offset 8 + 11 = 19.
    const uint8_t size = static_cast<uint8_t>(3 + ((flags & kOgpTestHeadChallenge) ? 4 : 0) +
                                              ((flags & kOgpTestHeadRequestId) ? 4 : 0) +
                                              ((flags & kOgpTestHeadSplit) ? 2 : 0));
    ogp_append(out, {size, type, flags});
    if (flags & kOgpTestHeadChallenge)
        ogp_append_u32(out, challenge);
    if (flags & kOgpTestHeadRequestId)
        ogp_append_u32(out, id);
    if (flags & kOgpTestHeadSplit)
        ogp_append(out, {static_cast<uint8_t>(max_size), static_cast<uint8_t>(max_size >> 8)});
    return out;
}

class OgpResponderTest : public ::testing::Test {
protected:
    // Both callbacks capture the fixture, so a test can change now or rules after construction and
    // the responder sees it at its next call. The secret source yields a new value each time,
    // which makes a renewed challenge differ from the old one.
    OgpResponderTest()
        : responder(
              [this](OgpServerInfo& info) {
                  // Counts how often the information is gathered, which shows whether an answer
                  // came from the cache.
                  ++fills;
                  info.game_name = "Zynthar 2";
                  info.has_password = true;
                  info.host_name = "Hall";
                  info.connect_port = 7240;
                  info.mod_name = "Sample";
                  info.mod_version = "1012";
                  info.rules = rules;
              },
              OgpResponderClock{[this] { return now; }, [this] { return next_secret++; }})
    {
    }

    // Sends one request and returns a copy of the answers to that request alone. It expects the
    // datagram to be recognised as a query, so input that is not one has to go to handle_datagram
    // directly.
    std::vector<SentDatagram> ask(const Bytes& request)
    {
        socket.sent.clear();
        EXPECT_TRUE(responder.handle_datagram(request, kOgpTestSender, socket));
        return socket.sent;
    }
    // The challenge is asked for at the current value of now, so a request built before a large
    // clock step may carry an outdated one.
    uint32_t challenge() { return responder.challenge_for(kOgpTestSender); }

    // The members the callbacks read are declared before the responder, so they are initialised
    // before it is built and outlive it.
    int64_t now = 1000;
    uint16_t next_secret = 0x1234;
    int fills = 0;
    std::vector<OgpRule> rules;
    OgpResponder responder;
    OgpCapturingSocket socket;
};

TEST_F(OgpResponderTest, DatagramsThatAreNotQueriesOrAreMalformedGetNoAnswer)
{
    Bytes long_one = ogp_request(0, 0);
    // One byte over the longest datagram that is tested as too long; the header itself stays
    // valid, so only the length can be the reason for the silence.
    long_one.resize(501);
    Bytes past_end = ogp_request(0, 0);
    past_end[8] = 40;  // the header would end behind the datagram
    Bytes short_flags = ogp_request(1, kOgpTestHeadChallenge | kOgpTestHeadRequestId);
    // The flags promise eight bytes of fields, for a true size of 11, while the size byte leaves
    // room for none.
    short_flags[8] = 3;  // its flagged fields run past the header
    struct Case {
        const char* what;
        Bytes bytes;
        // The return value tells whether the datagram belongs to the query protocol, not whether
        // it was answered: a malformed query is still true, and only a wrong or incomplete magic
        // gives false.
        bool is_query;
    };
    const Case cases[] = {
        {"seven bytes", {0xFF, 0xFF, 0xFF, 0xFF, 'O', 'G', 'P'}, false},
        {"wrong magic", {0xFF, 0xFF, 0xFF, 0xFF, 'O', 'G', 'Q', 0, 3, 0, 0}, false},
        {"501 bytes", long_one, true},
        {"header past end", past_end, true},
        {"fields past header", short_flags, true},
        {"an answer", ogp_request(0, 0x01), true},
        {"an error answer", ogp_request(255, 0), true},
    };
    for (const Case& c : cases) {
        socket.sent.clear();
        EXPECT_EQ(responder.handle_datagram(c.bytes, kOgpTestSender, socket), c.is_query) << c.what;
        EXPECT_TRUE(socket.sent.empty()) << c.what;
    }
}

TEST_F(OgpResponderTest, APingIsAnsweredWithAnEmptyBody)
{
    const auto sent = ask(ogp_request(0, 0));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].to, kOgpTestSender);
    // The smallest answer: size 3, type 0 and the answer flag. A ping needs no challenge.
    const Bytes expected = {0xFF, 0xFF, 0xFF, 0xFF, 'O', 'G', 'P', 0, 3, 0, 0x01};
    EXPECT_EQ(sent[0].bytes, expected);
}

TEST_F(OgpResponderTest, ProtocolErrorsAreAnsweredWithTheirCode)
{
    struct Case {
        const char* what;
        Bytes request;
        uint8_t code;
    };
    // The first two requests carry no challenge and still get codes 1 and 2, so the type and the
    // answer size are checked before the challenge is. The empty third request marks the case that
    // is built in the loop.
    const Case cases[] = {
        {"unknown type", ogp_request(2, 0), 1},
        {"answer size 499", ogp_request(1, kOgpTestHeadSplit, 0, 0, 499), 2},
        {"body past the datagram", {}, 4},
    };
    for (const Case& c : cases) {
        Bytes request = c.request;
        if (request.empty()) {
            // The challenge must be right here, otherwise the answer would be the challenge error
            // and the body would not be reached.
            request = ogp_request(1, kOgpTestHeadChallenge, challenge());
            ogp_append(request, {0x01});  // asks for server info but sends no field flags
        }
        const auto sent = ask(request);
        ASSERT_EQ(sent.size(), 1u) << c.what;
        Bytes expected = {0xFF, 0xFF, 0xFF, 0xFF, 'O', 'G', 'P', 0};
        // Byte 10 holds the flags. An error repeats the challenge only when the request had one,
        // which makes its header 3 + 4 = 7 bytes with flags 0x01 | 0x02 = 0x03. The split flag of
        // the second case is not repeated.
        const bool challenged = (request[10] & kOgpTestHeadChallenge) != 0;
        ogp_append(expected,
                   {static_cast<uint8_t>(challenged ? 7 : 3), 255, static_cast<uint8_t>(challenged ? 0x03 : 0x01)});
        if (challenged)
            ogp_append_u32(expected, challenge());
        expected.push_back(c.code);
        EXPECT_EQ(sent[0].bytes, expected) << c.what;
    }
}

TEST_F(OgpResponderTest, AQueryWithoutTheChallengeGetsItBackAndTheRepeatIsAnswered)
{
    Bytes request = ogp_request(1, kOgpTestHeadRequestId, 0, 77);
    ogp_append(request, {0x20});  // only the limits, which are never answered
    const auto refused = ask(request);
    ASSERT_EQ(refused.size(), 1u);
    // The refusal has answer, challenge and request id flags (0x07) and so a header of 11 bytes.
    // After it come code 3 and the whole request again with the right challenge filled in.
    Bytes expected = {0xFF, 0xFF, 0xFF, 0xFF, 'O', 'G', 'P', 0, 11, 255, 0x07};
    ogp_append_u32(expected, challenge());
    ogp_append_u32(expected, 77);
    Bytes repeat = ogp_request(1, kOgpTestHeadRequestId | kOgpTestHeadChallenge, challenge(), 77);
    ogp_append(repeat, {0x20});
    expected.push_back(3);
    expected.insert(expected.end(), repeat.begin(), repeat.end());
    EXPECT_EQ(refused[0].bytes, expected);

    // The requester sends the echoed request back as it is.
    const Bytes echoed(refused[0].bytes.begin() + 20, refused[0].bytes.end());
    const auto answered = ask(echoed);
    ASSERT_EQ(answered.size(), 1u);
    Bytes answer = {0xFF, 0xFF, 0xFF, 0xFF, 'O', 'G', 'P', 0, 11, 1, 0x07};
    ogp_append_u32(answer, challenge());
    ogp_append_u32(answer, 77);
    ogp_append(answer, {0x00, 0x00, 0x00});  // game id, no sections
    EXPECT_EQ(answered[0].bytes, answer);

    Bytes wrong = repeat;
    // Offset 11 is the lowest byte of the challenge, the first field after the flags, so a single
    // changed bit must be enough for a refusal.
    wrong[11] ^= 1;
    ASSERT_EQ(ask(wrong).size(), 1u);
    EXPECT_EQ(socket.sent[0].bytes[9], 255) << "a wrong challenge is refused like a missing one";
}

TEST_F(OgpResponderTest, TheServerInfoAndAddOnAnswerOfAFixtureServerIsByteExact)
{
    Bytes request = ogp_request(1, kOgpTestHeadChallenge, challenge());
    // server info and add-ons (and a coloured-names flag that is never
    // answered); game name, flags, host, port and the mod, plus an unknown
    // field 20; mod identifier, size and version; every add-on field
    ogp_append(request, {0x91, 0x01, 0x8F, 0x81, 0x10, 0x07, 0x0F});
    const auto sent = ask(request);
    ASSERT_EQ(sent.size(), 1u);
    Bytes expected = {0xFF, 0xFF, 0xFF, 0xFF, 'O', 'G', 'P', 0, 7, 1, 0x03};
    ogp_append_u32(expected, challenge());
    // After the two bytes of game id, the flags name only what is really sent: sections 0x91 0x01
    // shrink to 0x11, and fields 0x8F 0x81 0x10 to 0x8F 0x01, so a reader can parse the rest
    // without knowing what was refused.
    ogp_append(expected, {0x00, 0x00, 0x11, 0x8F, 0x01});
    ogp_append_text(expected, "Zynthar 2");
    expected.push_back(0x15);  // always-set bit, password, value 1 in bits 4-6
    ogp_append_text(expected, "Hall");
    // Port 7240 is 0x1C48, low byte first.
    ogp_append(expected, {0x48, 0x1C});
    ogp_append_text(expected, "Sample");
    expected.push_back(0x05);  // identifier and version: the size is not offered
    ogp_append_text(expected, "Sample");
    ogp_append_text(expected, "1012");
    ogp_append(expected, {0x01, 0x0F, 0x01});
    ogp_append_text(expected, "ZYN2");
    ogp_append_text(expected, "Zynthar 2");
    ogp_append_text(expected, "5.1136.0");
    EXPECT_EQ(sent[0].bytes, expected);
}

TEST_F(OgpResponderTest, ALongAnswerIsSplitIntoPartsOfTheRequestersSize)
{
    // The rules section alone: game id 2, flags 1, count 1, "r" 2 and a value
    // of 993 characters and its zero make a body of 1,000 bytes.
    rules = {{"r", std::string(993, 'x')}};
    Bytes request = ogp_request(1, kOgpTestHeadChallenge | kOgpTestHeadSplit, challenge(), 0, 500);
    ogp_append(request, {0x08});
    const auto sent = ask(request);
    // The first part has 500 - 8 - 13 = 479 bytes for the body and a later one 500 - 8 - 9 = 483.
    // Two parts hold at most 962 of the 1,000 bytes, so three are needed, and the body is shared
    // out evenly with the remainder in the last.
    ASSERT_EQ(sent.size(), 3u);
    const size_t body_sizes[] = {333, 333, 334};
    Bytes body;
    uint32_t first_id = 0;
    for (size_t part = 0; part < sent.size(); ++part) {
        const Bytes& d = sent[part].bytes;
        ASSERT_LE(d.size(), 500u);
        const uint8_t flags = d[10];
        const bool first = part == 0;
        // Only the first part carries the challenge; the later ones have answer, request id and
        // split flags, 0x0D.
        EXPECT_EQ(flags, first ? 0x0F : 0x0D) << part;
        const size_t header_end = 8 + d[8];
        EXPECT_EQ(d[8], first ? 13 : 9) << part;
        // The request id follows the flags at 11, or at 15 where the four challenge bytes come
        // first.
        size_t at = first ? 15 : 11;
        // The top byte is widened to unsigned before the shift, as a value of 128 or more shifted
        // by 24 would not fit a signed int.
        const uint32_t id = d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
        if (first)
            first_id = id;
        EXPECT_EQ(id, first_id) << "one request id for every part";
        // In an answer the two split bytes are the number of parts and the index of this one,
        // while in a request they hold the largest size.
        EXPECT_EQ(d[at + 4], 3) << part;
        EXPECT_EQ(d[at + 5], part);
        EXPECT_EQ(d.size() - header_end, body_sizes[part]);
        body.insert(body.end(), d.begin() + static_cast<long>(header_end), d.end());
    }
    // The request had no id of its own, so the server supplies one to let the parts be matched.
    EXPECT_EQ(first_id, 1u) << "the first id the server hands out";
    ASSERT_EQ(body.size(), 1000u);
    EXPECT_EQ(body[2], 0x08);
    EXPECT_EQ(body[3], 1);
    EXPECT_EQ(body[999], 0);
}

TEST_F(OgpResponderTest, QueriesOfOneSecondShareTheGatheredInformation)
{
    Bytes request = ogp_request(1, kOgpTestHeadChallenge, challenge());
    ogp_append(request, {0x01, 0x01});  // the game name
    ask(request);
    ask(request);
    EXPECT_EQ(fills, 1);
    // One step of the clock is enough to make the gathered information stale.
    ++now;
    ask(request);
    EXPECT_EQ(fills, 2);
}

TEST_F(OgpResponderTest, TheChallengeIsStableForAnHourAndThenRenewed)
{
    const uint32_t first = challenge();
    // The limit is inclusive: a challenge 3,600 seconds old still holds, and one second more
    // renews it.
    now += 3600;
    EXPECT_EQ(challenge(), first);
    EXPECT_NE(responder.challenge_for({kOgpTestSender.ipv4 + 1, 1}), first) << "another address, another number";
    now += 1;
    EXPECT_NE(challenge(), first);
}

TEST(OgpListenerTest, AFloodOfQueriesIsAnsweredNoFasterThanThePolls)
{
    // Pings need no server information, so there is no fill callback, and the fixed clock keeps
    // time out of the test.
    OgpResponder responder(nullptr, OgpResponderClock{[] { return int64_t{5}; }, [] { return uint16_t{9}; }});
    OgpListener listener(responder);
    // Port 0 lets the system choose, so the port can only be read from the listener after start.
    ASSERT_TRUE(listener.start(0, platform::kLoopbackIpv4));
    auto client = platform::UdpSocket::open({platform::kLoopbackIpv4, 0});
    ASSERT_NE(client, nullptr);
    const platform::NetAddress server{platform::kLoopbackIpv4, listener.port()};
    const Bytes ping = ogp_request(0, 0);
    int sent = 0;
    for (int i = 0; i < 10000; ++i)
        if (client->send_to(server, ping.data(), static_cast<int32_t>(ping.size())) == platform::NetStatus::ok)
            ++sent;
    // Counts datagrams the client's socket accepted. Some may be dropped when the receive buffer
    // is full, so the test only needs far more than the 40 polls.
    ASSERT_GT(sent, 1000);

    constexpr int kPolls = 40;
    int taken = 0;
    for (int poll = 0; poll < kPolls; ++poll)
        taken += listener.poll() ? 1 : 0;
    EXPECT_EQ(taken, kPolls) << "each poll takes one waiting query";

    int answers = 0;
    uint8_t buffer[2048];
    for (int i = 0; i < 20000; ++i) {
        const auto got = client->receive_from(buffer, sizeof buffer);
        // The first receive without a datagram ends the count; the loop bound only keeps it
        // finite.
        if (got.status != platform::NetStatus::ok)
            break;
        ++answers;
    }
    EXPECT_EQ(answers, kPolls);
    listener.stop();
}

TEST(OgpWriterTest, StringsWithoutUtf8SendOneBytePerCharacter)
{
    struct Case {
        std::string text;
        bool utf8;
        Bytes bytes;
    };
    // Without UTF-8 a character up to 0xFF becomes its own byte, so C3 85 (U+00C5) is sent as C5.
    // One above that, such as U+03A9, and a byte that is not valid UTF-8 each become a question
    // mark.
    const Case cases[] = {
        {"\xC3\x85sa \xCE\xA9", false, {0xC5, 's', 'a', ' ', '?', 0}},
        {"\xC3\x85sa \xCE\xA9", true, {0xC3, 0x85, 's', 'a', ' ', 0xCE, 0xA9, 0}},
        {"a\xFF", false, {'a', '?', 0}},
    };
    for (const Case& c : cases) {
        uint8_t buffer[16];
        OgpWriter writer(buffer, buffer + sizeof buffer);
        writer.string(c.text, c.utf8);
        EXPECT_EQ(Bytes(buffer, buffer + writer.size()), c.bytes) << c.text;
    }
}

TEST(OgpWriterTest, NumbersTakeTheirShortestFormAndAFullBufferCutsTheAnswer)
{
    struct Case {
        bool is_signed;
        int64_t value;
        Bytes bytes;
    };
    // Unsigned values up to 253 take one byte; 254 announces two bytes and 255 four, and 65535
    // already takes the long form. Signed values use 0x80 and 0x81 as those markers, so -127,
    // whose single byte would be 0x81, needs the two-byte form.
    const Case cases[] = {
        {false, 253, {253}},
        {false, 254, {254, 254, 0}},
        {false, 65534, {254, 0xFE, 0xFF}},
        {false, 65535, {255, 0xFF, 0xFF, 0, 0}},
        {true, -126, {0x82}},
        {true, -127, {0x80, 0x81, 0xFF}},
        {true, 127, {0x7F}},
        {true, 32768, {0x81, 0x00, 0x80, 0, 0}},
    };
    for (const Case& c : cases) {
        uint8_t buffer[8];
        OgpWriter writer(buffer, buffer + sizeof buffer);
        if (c.is_signed)
            writer.var_sint(static_cast<int32_t>(c.value));
        else
            writer.var_uint(static_cast<uint32_t>(c.value));
        EXPECT_EQ(Bytes(buffer, buffer + writer.size()), c.bytes) << c.value;
    }
    uint8_t small[4];
    OgpWriter writer(small, small + sizeof small);
    // Four of the six characters fit. The zero at the end is cut as well, and the later byte is
    // dropped without moving the size past the buffer.
    writer.string("abcdef", true);
    writer.byte(7);
    EXPECT_TRUE(writer.full());
    EXPECT_EQ(Bytes(small, small + writer.size()), (Bytes{'a', 'b', 'c', 'd'}));
}

}  // namespace
}  // namespace zyn::network
