/*
 * Plays an agent's sound on the local sound system and, on a server, passes it to the clients that
 * should hear it. The range is worked out once per sound, then each client is tested against it.
 * Clients are reached through a replaceable interface whose default reports none, so nothing is
 * sent until one is installed.
 */
#include "sound/sound_relay.h"

#include "core/context/game_context.h"
#include "core/seam.h"
#include "sound/sound_system.h"

namespace zyn::sound {

core::Seam<SoundRelayClients>& sound_relay_clients_seam()
{
    // Declared before the seam that refers to it; both are built on the first call, so the order
    // in which source files initialise does not matter.
    static SoundRelayClients no_clients;
    static core::Seam<SoundRelayClients> seam("sound: relay clients", no_clients);
    return seam;
}
SoundRelayClients& sound_relay_clients() { return sound_relay_clients_seam().get(); }
void set_sound_relay_clients(SoundRelayClients* clients) { sound_relay_clients_seam().set(clients); }

namespace {

// Made now, so all_seams() lists it before a sound plays.
[[maybe_unused]] core::Seam<SoundRelayClients>& g_relay_seam_made = sound_relay_clients_seam();

}  // namespace

SoundRelayRange get_sound_relay_range(const SoundSystem& system, int32_t sound_id, int32_t engine_sound)
{
    SoundRelayRange range;
    // An id outside the table skips the flag test and falls through to the distance rules.
    if (sound_id >= 0 && sound_id < system.sound_count() && (system.sounds[sound_id].flags & kSoundRelayToAll) != 0) {
        range.every_client = true;
        return range;
    }
    if (engine_sound >= 0 && engine_sound < kEngineSoundCount)
        range.distance = system.engine_sound_relay_distances[engine_sound];
    return range;
}

bool is_in_relay_range(const SoundRelayRange& range, const core::Vec3& source, const core::Vec3& client)
{
    // The comparison is strict: with 30 m, a squared distance of 900 is already out.
    return range.every_client || (client - source).length_squared() < range.distance * range.distance;
}

void play_agent_sound(SoundSystem& system, const AgentSound& sound, SoundPlayRequest& request, int32_t tag,
                      core::NetworkMode network_mode)
{
    // This affects local playback only, since send_sound passes no flags.
    if (sound.flat_for_own_agent && sound.is_own_agent)
        request.flags |= kSampleFlat;
    // play_sound may pull the position toward the listener: clients get the source's own.
    const core::Vec3 source = request.position;
    system.play_sound(sound.sound_id, request, tag);
    if (!core::is_server_mode(network_mode))
        return;
    if (sound.sound_id < 0 || sound.sound_id >= system.sound_count())
        return;
    const SoundRelayRange range = get_sound_relay_range(system, sound.sound_id, sound.engine_sound);
    SoundRelayClients& clients = sound_relay_clients();
    for (int32_t client = 0; client < clients.get_client_count(); ++client) {
        if (is_in_relay_range(range, source, clients.get_client_position(client)))
            clients.send_sound(client, sound.sound_id, source);
    }
}

}  // namespace zyn::sound
