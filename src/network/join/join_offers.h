#pragma once
// What a server offers a joining player beside its join reply, as forms of
// server event 24 (extended flag 1, then a 4-bit family):
//   family 6 fov_lock: nothing; the player's field of view is locked;
//   family 7 fast_download_url: str(300) the address the server's
//            scene-object files may be fetched from instead of in chunks.
// The client reads them with event 24's other forms (extended_event_forms.h).

#include <cstdint>

#include "core/text/engine_string.h"

namespace zyn::wire {
class BitStream;
struct NetworkEvent;
}  // namespace zyn::wire

namespace zyn::network {

constexpr int32_t kFastDownloadVersion = 1107;  // clients from this version get the address
constexpr float kLockedFieldOfView = 75.0f;     // both limits of a locked field of view
constexpr int32_t kMaxFastDownloadBytes = 300;

// What the client keeps of the server's offers.
struct ServerOffers {
    bool fov_locked = false;
    float fov_low = 0.0f;  // the field of view's limits while it is locked
    float fov_high = 0.0f;
    bool fast_download = false;  // the server announced an address
    core::EngineString fast_download_url;
};

void build_fov_lock_event(wire::NetworkEvent& event);
// False (the event unchanged) for an empty address.
[[nodiscard]] bool build_fast_download_url_event(wire::NetworkEvent& event, const core::EngineString& url);

}  // namespace zyn::network
