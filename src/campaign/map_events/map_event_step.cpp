// A map event's campaign frame: a battle the player is not in plays its
// sound while it is seen and simulates a round every 0.36 to 0.72 campaign
// hours; the entity fades with the visibility the campaign step keeps. A
// battle of the main party is fought by the player, never simulated here,
// and its entity stays hidden while it lasts.

#include "campaign/campaign_draws.h"
#include "campaign/game.h"
#include "campaign/map_events/map_event.h"
#include "core/context/game_context.h"
#include "core/math/color.h"
#include "scene/entities/entity.h"
#include "sound/sound_system.h"

namespace zyn::campaign {

namespace {

// Seconds of the application clock: a battle sound lasts about ten
// seconds; the next begins only after it, and a sound may be cut short
// only while it is young.
constexpr float kBattleSoundRepeat = 10.5f;
constexpr float kBattleSoundCutOff = 10.0f;
// Visibility above which the battle is heard, below which its sound stops,
// and above which its entity is drawn.
constexpr float kHeardVisibility = 0.5f;
constexpr float kSilentVisibility = 0.05f;
constexpr float kShownVisibility = 0.01f;
// Campaign hours between simulated rounds: the base plus up to as much again.
constexpr float kRoundInterval = 0.36f;

}  // namespace

void MapEvent::step()
{
    Game* campaign = game();
    if (!campaign)
        return;
    if (campaign->main_party == party_a || campaign->main_party == party_b) {
        if (entity)
            entity->visible = false;
        return;
    }
    if (kind == kMapEventBattle) {
        sound::SoundSystem& sounds = sound::sound_system();
        if (entity && visibility > kHeardVisibility && !campaign->reveal_map &&
            sound_timer.get_elapsed_seconds() > kBattleSoundRepeat) {
            sound::SoundPlayRequest request;
            request.channel_out = &sound;
            request.position = entity->origin();
            sounds.play_sound(sounds.engine_sound_ids[sound::kSndBattle], request, 0);
            sound_timer.reset();
        }
        if (visibility < kSilentVisibility && sound.get() >= 0 &&
            sound_timer.get_elapsed_seconds() < kBattleSoundCutOff) {
            (void)sounds.stop_sound_channel(sound.get());
            sound.set(kNoSoundChannel);
        }
        // A campaign client shows the server's battles; the server simulates them.
        if (core::game_context().network_mode != core::NetworkMode::campaign_client &&
            timer.get_elapsed_seconds() > interval) {
            interval = draw_campaign_fraction() * kRoundInterval + kRoundInterval;
            timer.reset();
            simulate_round();
            // A round that ended the battle has freed this record.
            if (!live)
                return;
        }
    }
    if (entity) {
        entity->visible = visibility > kShownVisibility;
        entity->set_color(core::Color(1.0f, 1.0f, 1.0f, visibility).to_argb());
    }
}

}  // namespace zyn::campaign
