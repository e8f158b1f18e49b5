// A map battle's sound through the program's sound system: it begins at the
// entity while the battle is well seen and the map not revealed, at most
// once every 10.5 seconds, and a young sound stops when the battle fades
// from sight.

#include <gtest/gtest.h>

#include <optional>

#include "campaign/map_events/map_event_fixture.h"
#include "mission/agent/agent_sound_fixture.h"

namespace zyn::campaign {
namespace {

// Steps a battle between two computer parties by hand and counts the channels that play its sound
// in a silent sound system. Each case makes a battle, sets its visibility, moves the application
// clock, calls step() and ends the event. The parties, the sound system and the clock are shared
// by the cases, so every case first stops what still plays.
class MapEventSoundTest : public MapEventTest {
protected:
    void SetUp() override
    {
        MapEventTest::SetUp();
        m_sound.emplace(std::vector<std::string>{"snd_click", "snd_battle"});
        campaign().main_party = make_party({hero(kPlayerHero)}, 12.0f, 12.0f);
        bandits = make_party({regulars(12)}, 3.0f, 3.0f);
        caravan = make_party({regulars(4)}, 4.0f, 3.0f);
    }
    void TearDown() override
    {
        // The sound system goes before the base fixture is taken down, the reverse of the order in
        // SetUp.
        m_sound.reset();
        MapEventTest::TearDown();
    }
    static void advance_seconds(float seconds)
    {
        // Only the application clock moves. The campaign clock, which times a battle's rounds,
        // stands still.
        core::clock_ticks[core::kApplicationClock] += static_cast<uint64_t>(core::clock_units_to_ticks(seconds));
    }
    [[nodiscard]] size_t battle_sounds() const { return m_sound->playing("snd_battle").size(); }

    std::optional<mission::ProgramSilentSound> m_sound;
    int32_t bandits = -1;
    int32_t caravan = -1;
};

TEST_F(MapEventSoundTest, TheBattleIsHeardAtItsEntityWhileWellSeenAndTheMapNotRevealed)
{
    struct Case {
        const char* what;
        float visibility;
        bool reveal_map;
        bool with_entity;
        float seconds;  // since the sound last began
        bool heard;
    };
    // The first row is the one that is heard. Each other row changes a single value of it, so a
    // failure points at one condition.
    const Case cases[] = {
        {"well seen", 1.0f, false, true, 11.0f, true},
        {"half seen", 0.5f, false, true, 11.0f, false},
        {"the map revealed", 1.0f, true, true, 11.0f, false},
        {"no entity", 1.0f, false, false, 11.0f, false},
        {"the last sound 10 seconds ago", 1.0f, false, true, 10.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_sound->stop_all();
        MapEvent& event = make_battle(bandits, caravan);
        if (c.with_entity) {
            scene::Entity& entity = give_entity(event);
            core::Position frame;
            frame.set_identity();
            frame.origin = core::Vec4{3.5f, 3.0f, 0.4f, 0.0f};
            entity.set_frame(frame, core::Vec3(1.0f, 1.0f, 1.0f));
        }
        event.visibility = c.visibility;
        campaign().reveal_map = c.reveal_map;
        // The timer restarts here, so the seconds of the case count from this point: 11 are past
        // the 10.5 second wait, 10 are not.
        event.sound_timer.reset();
        advance_seconds(c.seconds);
        event.step();
        // This must stop the test on failure, because the code below takes the first channel of
        // the list.
        ASSERT_EQ(battle_sounds(), c.heard ? 1u : 0u);
        EXPECT_EQ(event.sound.get() >= 0, c.heard);
        if (c.heard) {
            const platform::MixerChannel channel = m_sound->playing("snd_battle")[0];
            EXPECT_EQ(channel.index, event.sound.get());
            EXPECT_FLOAT_EQ(channel.position.x, 3.5f);
            EXPECT_FLOAT_EQ(channel.position.y, 3.0f);
            EXPECT_EQ(event.sound_timer.start, core::clock_ticks[core::kApplicationClock]);
            // No time has passed since the sound began, so a second step must leave the one
            // channel alone.
            event.step();
            EXPECT_EQ(battle_sounds(), 1u) << "the next waits 10.5 seconds";
        }
        event.end();
    }
}

TEST_F(MapEventSoundTest, AYoungSoundStopsWhenTheBattleFadesFromSight)
{
    struct Case {
        float visibility;
        float seconds;  // since it began
        bool stopped;
    };
    // The rows put the visibility limit between 0.04 and 0.06 and the age limit between 5 and 10
    // seconds.
    const Case cases[] = {{0.04f, 5.0f, true}, {0.06f, 5.0f, false}, {0.04f, 10.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visibility);
        m_sound->stop_all();
        MapEvent& event = make_battle(bandits, caravan);
        give_entity(event);
        advance_seconds(11.0f);
        // Visibility is not set before this step, so the test relies on make_battle giving a
        // battle seen well enough to be heard.
        event.step();
        ASSERT_EQ(battle_sounds(), 1u);
        event.visibility = c.visibility;
        // Both ages stay under 10.5 seconds, so a sound still counted afterwards is the first one
        // and not a new one.
        advance_seconds(c.seconds);
        event.step();
        EXPECT_EQ(battle_sounds(), c.stopped ? 0u : 1u);
        EXPECT_EQ(event.sound.get() < 0, c.stopped);
        event.end();
    }
}

}  // namespace
}  // namespace zyn::campaign
