// Agent sounds: the emitter plays here and tells the players who hear it
// (by hearing distance, with their own sound and a volume class); spreads
// and voices keep their pitch ranges; steps follow ground, gait and the
// overrides, all read from the silent mixer that plays them.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "mission/agent/agent_sound_fixture.h"
#include "mission/agent/agent_sounds.h"
#include "mission/mission_fixture.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "sound/sound_system.h"

namespace zyn::mission {
namespace {

// Runs the agent's sound calls against a silent mixer and a recording network, then reads back
// what is playing and who was told. The pitch tests call plain functions. The others place agents
// and listeners, pick a network mode, emit a slot, voice or step sound, and compare mixer channels
// and network events with hand-written expectations. The mixer, the event list and the mission's
// player_agent carry over from one case to the next, so tests stop sounds, clear events and put
// player_agent back to -1 before the next expectation relies on them.
constexpr float kVoiceLow = 1.0f / 1.15f;
// A slot number, not a sound id. Emitting slot 15 is expected to play snd_footstep_grass and slot
// 16 snd_footstep_wood, while the network events carry the slot number itself.
constexpr int32_t kSlotGrass = 15;
constexpr int32_t kSlotWood = 16;
constexpr float kVoiceHigh = 1.15f;

TEST(AgentSoundPitchTest, ASpreadRaisesAndLowersByTheSameRatio)
{
    struct Case {
        float r;
        float pitch;
    };
    // The two 0.0009 rows pin a dead band around zero: the result must be 1 itself, since 1.0009
    // is far outside the few units of rounding that EXPECT_FLOAT_EQ allows.
    const Case cases[] = {
        {0.0f, 1.0f},         {0.0009f, 1.0f}, {-0.0009f, 1.0f},       {0.1f, 1.1f},
        {-0.1f, 1.0f / 1.1f}, {0.15f, 1.15f},  {-0.15f, 1.0f / 1.15f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(pitch_of_spread(c.r), c.pitch) << c.r;
}

TEST(AgentSoundPitchTest, EachHumanKeepsItsOwnVoicePitchWithinRange)
{
    std::set<float> pitches;
    // 300 ids with three troops and three parties make 2700 combinations, with zero among the ids,
    // troops and parties.
    for (int32_t id = 0; id < 300; ++id) {
        for (int32_t troop : {0, 1, 57}) {
            for (int32_t party : {0, 7, 1234}) {
                const float pitch = fixed_voice_pitch(id, troop, party);
                // The lower bound is inclusive and may be missed by rounding, hence the factor
                // 0.9999; the upper bound is strict.
                ASSERT_GE(pitch, kVoiceLow * 0.9999f) << id << " " << troop << " " << party;
                ASSERT_LT(pitch, kVoiceHigh) << id << " " << troop << " " << party;
                // Exact equality on purpose: the pitch must depend on the three numbers alone, so
                // that asking again later gives the same voice.
                ASSERT_EQ(pitch, fixed_voice_pitch(id, troop, party));
            }
        }
        pitches.insert(fixed_voice_pitch(id, 1, 7));
    }
    // The same troop and party: the id alone spreads the voices.
    EXPECT_GT(pitches.size(), 100u);
}

// Gives each test a mission plus a mixer that plays nothing audible but keeps its channels
// readable. The names handed over in SetUp are the sounds the tests look up through sound_id and
// playing.
class AgentSoundTest : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        m_sound = std::make_unique<ProgramSilentSound>(
            std::vector<std::string>{"snd_footstep_grass", "snd_footstep_wood", "snd_footstep_water", "snd_horse_walk",
                                     "snd_horse_trot", "snd_horse_canter", "snd_horse_gallop", "snd_neigh",
                                     "snd_man_hit", "snd_gravel"});
    }
    void TearDown() override
    {
        // The mission is emptied while the mixer still exists, because its agents keep channel
        // numbers of that mixer in sound_channels.
        the_mission().clear();
        m_sound.reset();
        MissionTest::TearDown();
    }

    // Walks the sound table and returns the first id with that name, or -1. Callers use the result
    // as an index or as a sound to play, so the name has to be a registered one.
    static int32_t sound_id(const char* name)
    {
        const sound::SoundSystem& system = sound::sound_system();
        for (int32_t id = 0; id < system.sound_count(); ++id)
            if (system.sounds[static_cast<size_t>(id)].name == name)
                return id;
        return -1;
    }
    // A live agent with an entity in a scene of its own.
    Agent& add_agent_with_entity(int32_t kind = kAgentHuman)
    {
        Mission& m = the_mission();
        // The scene is made for the first agent only; later agents of the same test get their
        // entities in that same scene.
        if (!m.scene)
            m.scene = std::make_unique<scene::Scene>();
        Agent& agent = add_agent(kind);
        agent.entity = m.scene->add_entity();
        return agent;
    }

    std::unique_ptr<ProgramSilentSound> m_sound;
};

TEST_F(AgentSoundTest, AServerSendsASoundToThePlayersWhoHearIt)
{
    Agent& agent = add_agent();
    agent.position = core::Vec4{0.0f, 0.0f, 0.0f, 0.0f};
    Agent& bystander = add_agent();
    bystander.position = core::Vec4{0.0f, 3.0f, 0.0f, 0.0f};
    // Sets the hearing distance for the main slot to 10 m, which is what separates the listener at
    // 9 m from the one at 11 m below.
    sound::sound_system().engine_sound_relay_distances[kSlotGrass] = 10.0f;
    // What one player was told. The defaulted comparison lets whole lists be compared, so a
    // missing, extra or reordered message fails too.
    struct Heard {
        int32_t player;
        int32_t sound;
        bool own;
        int32_t volume_class;
        bool operator==(const Heard&) const = default;
    };
    struct Case {
        const char* name;
        core::NetworkMode mode;
        bool everywhere;
        std::vector<Heard> heard;
    };
    // Within 10 m, player 1 at 9 m hears it far and player 2 at 4 m near, while player 3 at 11 m
    // gets nothing. Player 4 controls the agent and gets the own slot, near, though its camera is
    // 50 m off. Player 5 is measured from the bystander at 3 m, not from its camera. Played
    // everywhere, player 3 is added and the volume class is the same for all five. Player 6 is in
    // neither list.
    const Case cases[] = {
        {"within the hearing distance",
         core::NetworkMode::standalone_server,
         false,
         {{1, kSlotGrass, false, kVolumeFar},
          {2, kSlotGrass, false, kVolumeNear},
          {4, kSlotWood, true, kVolumeNear},
          {5, kSlotGrass, false, kVolumeNear}}},
        {"heard everywhere",
         core::NetworkMode::hosted_server,
         true,
         {{1, kSlotGrass, false, kVolumeEverywhere},
          {2, kSlotGrass, false, kVolumeEverywhere},
          {3, kSlotGrass, false, kVolumeEverywhere},
          {4, kSlotWood, true, kVolumeEverywhere},
          {5, kSlotGrass, false, kVolumeEverywhere}}},
        {"single player", core::NetworkMode::single_player, false, {}},
        {"client", core::NetworkMode::client, false, {}},
    };
    for (const Case& c : cases) {
        // Peers and events of the previous case would otherwise be counted again in this one.
        m_network.disconnect_all();
        m_network.events.clear();
        m_network.add_peer(1, -1, core::Vec3{9.0f, 0.0f, 0.0f});               // the camera 9 m away
        m_network.add_peer(2, -1, core::Vec3{0.0f, -4.0f, 0.0f});              // 4 m
        m_network.add_peer(3, -1, core::Vec3{11.0f, 0.0f, 0.0f});              // 11 m
        m_network.add_peer(4, agent.id(), core::Vec3{50.0f, 0.0f, 0.0f});      // the agent's own player
        m_network.add_peer(5, bystander.id(), core::Vec3{50.0f, 0.0f, 0.0f});  // listens at its agent, 3 m
        m_network.connect(6);                                                  // connected, not yet in the mission
        core::game_context().network_mode = c.mode;
        sound::SoundKind& grass = sound::sound_system().sounds[static_cast<size_t>(sound_id("snd_footstep_grass"))];
        // Written in both directions, so the relay flag set by the second case does not stay on
        // for the cases after it.
        grass.flags = c.everywhere ? sound::kSoundRelayToAll : 0u;
        // Without this, the grass sound of the previous case could still be playing and the count
        // of one below would say nothing about this case.
        m_sound->stop_all();
        agent.emit_sound(true, AgentSoundType::slot, true, kSlotGrass, kSlotWood, core::Vec3{}, 1.0f);
        std::vector<Heard> heard;
        for (const MissionEvent& event : m_network.events) {
            ASSERT_EQ(event.kind, MissionEventKind::agent_sound) << c.name;
            EXPECT_EQ(event.agent, agent.id()) << c.name;
            EXPECT_EQ(event.sound_type, 0) << c.name;
            heard.push_back({event.player, event.sound, event.own, event.volume_class});
        }
        EXPECT_EQ(heard, c.heard) << c.name;
        // Played here too, in every mode, by its main sound.
        EXPECT_EQ(m_sound->playing("snd_footstep_grass").size(), 1u) << c.name;
    }
}

// Covers both voice channels first, then a slot sound from the host's own agent, with one listener
// at 29 m and one at 31 m throughout.
TEST_F(AgentSoundTest, VoicesReachPlayersWithin30MetresAndTheHostsOwnSoundStaysHome)
{
    core::game_context().network_mode = core::NetworkMode::hosted_server;
    Agent& agent = add_agent_with_entity();
    // Skin 0 is needed for the personal pitch expected below; the next test shows another skin
    // speaking at the plain sample pitch.
    agent.skin = 0;
    agent.troop = 2;
    agent.party = 9;
    m_network.add_peer(1, -1, core::Vec3{29.0f, 0.0f, 0.0f});
    m_network.add_peer(2, -1, core::Vec3{0.0f, 31.0f, 0.0f});
    const int32_t grunt = sound_id("snd_man_hit");
    struct Case {
        bool channel_2;
        int32_t sound_type;
    };
    // The channel flag decides the type in the message: false sends 1 and true sends 2, while a
    // slot sound in the test above sends 0.
    for (const Case& c : {Case{false, 1}, Case{true, 2}}) {
        m_network.events.clear();
        agent.play_voice_sound(true, grunt, c.channel_2);
        ASSERT_EQ(m_network.events.size(), 1u) << c.sound_type;
        const MissionEvent& event = m_network.events[0];
        EXPECT_EQ(event.player, 1) << c.sound_type;
        EXPECT_EQ(event.sound_type, c.sound_type);
        EXPECT_EQ(event.sound, grunt);
        EXPECT_EQ(event.volume_class, kVolumeFar);
        // The pitch travels with the message and equals the one computed from id, troop 2 and
        // party 9, so listeners hear the speaker's own voice.
        EXPECT_FLOAT_EQ(event.pitch, fixed_voice_pitch(agent.id(), 2, 9));
    }

    // The host's own agent: the host hears its own slot in the head, the
    // players the agent's main slot at their distance.
    m_sound->stop_all();
    m_network.events.clear();
    // From here on the agent counts as the host's, which switches local playback to the second
    // slot given to emit_sound.
    the_mission().player_agent = agent.id();
    agent.emit_sound(true, AgentSoundType::slot, true, kSlotGrass, kSlotWood, core::Vec3{}, 1.0f);
    const std::vector<platform::MixerChannel> own = m_sound->playing("snd_footstep_wood");
    ASSERT_EQ(own.size(), 1u);
    // Played in 2D, so the host's own sound is not placed at a point in the world.
    EXPECT_NE(own[0].mode & platform::kMode2d, 0u);
    EXPECT_TRUE(m_sound->playing("snd_footstep_grass").empty());
    ASSERT_EQ(m_network.events.size(), 1u);
    EXPECT_EQ(m_network.events[0].sound, kSlotGrass);
    // The remote player still gets the main slot and is not marked as owner: only the host hears
    // the wood version.
    EXPECT_FALSE(m_network.events[0].own);
    EXPECT_EQ(m_network.events[0].volume_class, kVolumeFar);
    the_mission().player_agent = -1;
}

TEST_F(AgentSoundTest, AVoicePlaysAtTheAgentsOwnPitchAndReplacesTheLastOne)
{
    Agent& agent = add_agent_with_entity();
    agent.skin = 0;
    agent.troop = 1;
    agent.party = 7;
    const int32_t grunt = sound_id("snd_man_hit");
    agent.play_voice_sound(false, grunt, false);
    agent.play_voice_sound(false, grunt, false);
    const std::vector<platform::MixerChannel> playing = m_sound->playing("snd_man_hit");
    ASSERT_EQ(playing.size(), 1u) << "the second voice replaces the first";
    // The mixer shows pitch as playback frequency, so the sample rate times the personal pitch is
    // the expected value.
    EXPECT_FLOAT_EQ(playing[0].frequency, ProgramSilentSound::kSampleRate * fixed_voice_pitch(agent.id(), 1, 7));
    // A false channel flag keeps the voice in sound_channels[0]; the cases below pass true and
    // find it in sound_channels[1].
    EXPECT_EQ(agent.sound_channels[0].get(), playing[0].index);

    // The single player's own agent and other skins speak at the sample's pitch.
    struct Case {
        const char* name;
        bool player;
        int32_t skin;
    };
    // Each row breaks one condition for the personal pitch: the first speaker has skin 0 but is
    // the player, the second is not the player but has skin 1.
    const Case cases[] = {{"the player", true, 0}, {"another skin", false, 1}};
    for (const Case& c : cases) {
        m_sound->stop_all();
        Agent& speaker = add_agent_with_entity();
        speaker.skin = c.skin;
        speaker.troop = 1;
        speaker.party = 7;
        the_mission().player_agent = c.player ? speaker.id() : -1;
        speaker.play_voice_sound(false, grunt, true);
        const std::vector<platform::MixerChannel> voice = m_sound->playing("snd_man_hit");
        ASSERT_EQ(voice.size(), 1u) << c.name;
        EXPECT_FLOAT_EQ(voice[0].frequency, ProgramSilentSound::kSampleRate) << c.name;
        EXPECT_EQ(speaker.sound_channels[1].get(), voice[0].index) << c.name;
    }
    the_mission().player_agent = -1;

    // A horse neighs at a pitch of 0.8 to 1.2; a horse without an entity still does.
    m_sound->stop_all();
    // Made with plain add_agent, so the horse has no entity to take a position from and the neigh
    // must play regardless.
    Agent& horse = add_agent(kAgentHorse);
    horse.play_voice(false, 0);
    const std::vector<platform::MixerChannel> neigh = m_sound->playing("snd_neigh");
    ASSERT_EQ(neigh.size(), 1u);
    EXPECT_GE(neigh[0].frequency, 0.8f * ProgramSilentSound::kSampleRate);
    EXPECT_LT(neigh[0].frequency, 1.2f * ProgramSilentSound::kSampleRate);
}

// Each row sets up a fresh agent, plays one footstep event and then checks the whole set of step
// sounds, so a wrong extra sound fails as surely as a missing one.
TEST_F(AgentSoundTest, StepsSoundByGroundWaterGaitAndOverride)
{
    const int32_t gravel = sound_id("snd_gravel");
    struct Case {
        const char* name;
        int32_t kind;         // human or horse
        int32_t gait;         // a horse's
        int32_t event;        // the footstep event, 0..3
        float water_level;    // the agent stands at z 0
        int32_t override_at;  // which override is set, -1 none
        int32_t override_value;
        bool muted;
        const char* heard;  // the sound playing afterwards, "" none
    };
    // Humans sound on events 0 and 1 but not on 2. A horse's gait picks the sound: 2 walk, 3 trot,
    // 4 canter, 5 gallop, and each gait skips some events, as the silent hoof rows show. Water at
    // level 0 already covers an agent standing at z 0, and there a horse is silent on event 0 but
    // heard on event 3. An override applies only to its own kind of step.
    const Case cases[] = {
        {"a human on the ground", kAgentHuman, 0, 0, -10.0f, -1, 0, false, "snd_footstep_grass"},
        {"a human's third event", kAgentHuman, 0, 2, -10.0f, -1, 0, false, ""},
        {"a human in water", kAgentHuman, 0, 1, 0.0f, -1, 0, false, "snd_footstep_water"},
        {"the ground's override", kAgentHuman, 0, 0, -10.0f, kStepOverrideB, gravel, false, "snd_gravel"},
        {"a silenced ground", kAgentHuman, 0, 0, -10.0f, kStepOverrideB, kStepSoundSilent, false, ""},
        {"the water's override does not reach dry ground", kAgentHuman, 0, 0, -10.0f, kStepOverrideWater, -1, false,
         "snd_footstep_grass"},
        {"steps muted", kAgentHuman, 0, 0, -10.0f, -1, 0, true, ""},
        {"a walking horse's front hoof", kAgentHorse, 2, 2, -10.0f, -1, 0, false, "snd_horse_walk"},
        {"a trotting horse", kAgentHorse, 3, 0, -10.0f, -1, 0, false, "snd_horse_trot"},
        {"a trotting horse's hind hoof", kAgentHorse, 3, 1, -10.0f, -1, 0, false, ""},
        {"a cantering horse", kAgentHorse, 4, 0, -10.0f, -1, 0, false, "snd_horse_canter"},
        {"a cantering horse's second front hoof", kAgentHorse, 4, 2, -10.0f, -1, 0, false, ""},
        {"a galloping horse", kAgentHorse, 5, 0, -10.0f, -1, 0, false, "snd_horse_gallop"},
        {"the gallop's override", kAgentHorse, 5, 0, -10.0f, kStepOverrideD, gravel, false, "snd_gravel"},
        {"a horse in water, front", kAgentHorse, 3, 0, 0.0f, -1, 0, false, ""},
        {"a horse in water, behind", kAgentHorse, 3, 3, 0.0f, -1, 0, false, "snd_footstep_water"},
    };
    const char* const every_step[] = {"snd_footstep_grass", "snd_footstep_water", "snd_gravel",      "snd_horse_walk",
                                      "snd_horse_trot",     "snd_horse_canter",   "snd_horse_gallop"};
    for (const Case& c : cases) {
        m_sound->stop_all();
        Mission& m = the_mission();
        m.water_level = c.water_level;
        m.step_sounds_muted = c.muted;
        Agent& agent = add_agent(c.kind);
        agent.position = core::Vec4{1.0f, 2.0f, 0.0f, 0.0f};
        // The gait is read from the low bits of movement_flags, so the table's number is stored as
        // it is.
        agent.movement_flags = static_cast<uint32_t>(c.gait);
        if (c.override_at >= 0)
            agent.footstep_values[static_cast<size_t>(c.override_at)] = c.override_value;
        agent.play_step_sound(c.event);
        for (const char* name : every_step) {
            const std::vector<platform::MixerChannel> playing = m_sound->playing(name);
            // The named sound must play exactly once and the other names not at all; an empty name
            // matches none of them, so every count must then be zero.
            ASSERT_EQ(playing.size(), std::string(c.heard) == name ? 1u : 0u) << c.name << ": " << name;
            if (playing.empty())
                continue;
            EXPECT_GE(playing[0].frequency, 0.8f * ProgramSilentSound::kSampleRate) << c.name;
            EXPECT_LT(playing[0].frequency, 1.2f * ProgramSilentSound::kSampleRate) << c.name;
            // The agent stands at z 0, so the step is expected 0.1 above its position.
            EXPECT_FLOAT_EQ(playing[0].position.z, 0.1f) << c.name << ": a step sounds just above the feet";
        }
    }
    the_mission().step_sounds_muted = false;
}

}  // namespace
}  // namespace zyn::mission
