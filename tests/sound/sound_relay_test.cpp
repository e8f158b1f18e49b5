// An agent's sound on a server: played here and sent to the clients in range.

#include "sound/sound_fixture.h"
#include "sound/sound_relay.h"
#include "support/seam_guard.h"

namespace zyn::sound {

namespace {

// Stands in for the server's client list and notes each send instead of performing it. A client's
// number is its index in the positions given at construction, and the relay can only see them
// through the count and position getters. The three sent lists grow together, so entry i of each
// describes the same send.
class RecordingClients final : public SoundRelayClients {
public:
    explicit RecordingClients(std::vector<core::Vec3> positions) : m_positions(std::move(positions)) {}
    int32_t get_client_count() const override { return static_cast<int32_t>(m_positions.size()); }
    // There is no bounds check, so client must lie between 0 and the count minus 1.
    core::Vec3 get_client_position(int32_t client) const override { return m_positions[client]; }
    void send_sound(int32_t client, int32_t sound_id, const core::Vec3& position) override
    {
        sent.push_back(client);
        sent_ids.push_back(sound_id);
        sent_positions.push_back(position);
    }
    std::vector<int32_t> sent;
    std::vector<int32_t> sent_ids;
    std::vector<core::Vec3> sent_positions;

private:
    std::vector<core::Vec3> m_positions;
};

class SoundRelayTest : public SoundFixture {};

TEST_F(SoundRelayTest, ServersSendAgentSoundsToTheClientsInRange)
{
    start_sounds();
    write_game_file("Modules/Sample/Sounds/a.wav", wave_bytes(8000));
    // 0: an engine sound with its own relay distance; 1: any other sound; 2: heard by everyone.
    load_sounds_text("soundsfile version 3\n1\na.wav 0\n3\nsnd_arrow_hit_body 0 1 0 0\nsnd_other 0 1 0 0\n"
                     "snd_horn 1048576 1 0 0\n");
    // The engine sound cases below name sound 0 and kSndArrowHitBody together, which only fits if
    // loading tied that engine sound to the first entry.
    ASSERT_EQ(sounds->engine_sound_ids[kSndArrowHitBody], 0);

    // The source sits at the origin, so each y is that client's distance. 69.9 and 70.1 bracket
    // the 70 m limit, and 20 against 50 tells the 30 m range from the longer one.
    const std::vector<core::Vec3> clients = {{0, 20, 0}, {0, 50, 0}, {0, 69.9f, 0}, {0, 70.1f, 0}, {0, 5000, 0}};
    struct Case {
        const char* name;
        AgentSound sound;
        core::NetworkMode network_mode;
        std::vector<int32_t> receivers;
    };
    // The sound is given as id, engine sound (-1 for none), flat for the own agent, and is own
    // agent. Receivers are client numbers in the order of sending.
    const Case cases[] = {
        {"engine sound, 70 m", {0, kSndArrowHitBody, false, false}, core::NetworkMode::hosted_server, {0, 1, 2}},
        {"other sound, 30 m", {1, -1, false, false}, core::NetworkMode::hosted_server, {0}},
        {"to everyone", {2, -1, false, false}, core::NetworkMode::standalone_server, {0, 1, 2, 3, 4}},
        {"campaign server", {1, -1, false, false}, core::NetworkMode::campaign_server, {0}},
        {"single player", {0, kSndArrowHitBody, false, false}, core::NetworkMode::single_player, {}},
        {"client", {0, kSndArrowHitBody, false, false}, core::NetworkMode::client, {}},
        {"no such sound", {7, -1, false, false}, core::NetworkMode::hosted_server, {}},
    };
    for (const Case& c : cases) {
        // A new recorder for each case keeps earlier sends out of the lists. It is declared before
        // the guard, so it outlives it.
        RecordingClients recording(clients);
        test_support::SeamGuard<SoundRelayClients> relay(sound_relay_clients_seam(), &recording);
        SoundChannelIndex channel;
        SoundPlayRequest request;
        request.channel_out = &channel;
        request.position = {0, 0, 0};
        play_agent_sound(*sounds, c.sound, request, 0, c.network_mode);
        EXPECT_EQ(recording.sent, c.receivers) << c.name;
        for (int32_t id : recording.sent_ids)
            EXPECT_EQ(id, c.sound.sound_id) << c.name;
        // The file loads ids 0 to 2, so only id 7 ends without a channel.
        EXPECT_EQ(channel.get() >= 0, c.sound.sound_id < 3) << c.name;  // played here in every mode
    }
}

TEST_F(SoundRelayTest, ClientsGetTheSourcePositionAndTheOwnAgentMayHearItFlat)
{
    start_sounds();
    write_game_file("Modules/Sample/Sounds/a.wav", wave_bytes(8000));
    load_sounds_text("soundsfile version 3\n1\na.wav 0\n2\nsnd_near 16777216 1 0 0\nsnd_far 0 1 0 0\n");
    struct Case {
        bool flat_for_own_agent;
        bool is_own_agent;
        uint32_t mode_bit;
    };
    // Only both flags together give 2D; either one alone leaves the sound in 3D.
    const Case cases[] = {{true, true, platform::kMode2d},
                          {true, false, platform::kMode3d},
                          {false, true, platform::kMode3d}};
    for (const Case& c : cases) {
        // The client is 10 m from the source at y 40, so it is in range.
        RecordingClients recording({{0, 50, 0}});
        test_support::SeamGuard<SoundRelayClients> relay(sound_relay_clients_seam(), &recording);
        SoundChannelIndex channel;
        SoundPlayRequest request;
        request.channel_out = &channel;
        request.position = {0, 40, 0};  // far enough for the variant, which pulls the local position in
        play_agent_sound(*sounds, {0, -1, c.flat_for_own_agent, c.is_own_agent}, request, 0, core::NetworkMode::hosted_server);
        const auto played = mixer->find_channel(channel.get());
        ASSERT_TRUE(played.has_value());
        EXPECT_NE(played->mode & c.mode_bit, 0u);
        // Stops the test before entry 0 is read from an empty list.
        ASSERT_EQ(recording.sent_positions.size(), 1u);
        // The client must get the y of the request, 40, and not the position pulled in for local
        // play.
        EXPECT_EQ(recording.sent_positions[0].y, 40.0f);
    }
}

}  // namespace

}  // namespace zyn::sound
