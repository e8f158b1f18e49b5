#include "network/join/join_offers.h"

#include "network/events/event_catalogue.h"
#include "wire/bits/bit_stream.h"
#include "wire/events/event_fields.h"
#include "wire/events/network_event.h"

namespace zyn::network {
namespace {

constexpr int32_t kFamilyBits = 4;
constexpr uint32_t kFovLockFamily = 6;
constexpr uint32_t kFastDownloadFamily = 7;

void begin_offer(wire::BitStream& stream, uint32_t family)
{
    wire::write_flag(stream, true);  // the extended form
    stream.write_bits(family, kFamilyBits);
}

void finish_offer(const wire::BitStream& stream, wire::NetworkEvent& event)
{
    wire::NetworkEvent built;
    built.type = static_cast<uint16_t>(ServerEvent::campaign_family);
    if (built.set_payload(stream))
        event = built;
}

}  // namespace

void build_fov_lock_event(wire::NetworkEvent& event)
{
    wire::BitStream stream;
    begin_offer(stream, kFovLockFamily);
    finish_offer(stream, event);
}

bool build_fast_download_url_event(wire::NetworkEvent& event, const core::EngineString& url)
{
    if (url.empty())
        return false;
    wire::BitStream stream;
    begin_offer(stream, kFastDownloadFamily);
    stream.write_string(url, kMaxFastDownloadBytes);
    finish_offer(stream, event);
    return true;
}

bool read_join_offer(wire::BitStream& stream, bool apply, ServerOffers& offers)
{
    if (!wire::read_flag(stream))
        return false;  // the base form: no server of ours sends it
    const uint32_t family = stream.read_bits(kFamilyBits);
    if (family == kFovLockFamily) {
        if (apply && !stream.read_failed()) {
            offers.fov_locked = true;
            offers.fov_low = kLockedFieldOfView;
            offers.fov_high = kLockedFieldOfView;
        }
        return true;
    }
    if (family != kFastDownloadFamily)
        return false;
    char url[kMaxFastDownloadBytes];
    const int32_t length = stream.read_string(url, kMaxFastDownloadBytes);
    if (apply && !stream.read_failed() && length >= 0 && length < kMaxFastDownloadBytes) {
        offers.fast_download = true;
        offers.fast_download_url = core::EngineString(url);
    }
    return !stream.read_failed();  // an address past its bound leaves the rest of the packet unplaced
}

}  // namespace zyn::network
