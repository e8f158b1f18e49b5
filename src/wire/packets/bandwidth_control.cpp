/*
 * Adjusts the limits in two passes over the connected slots. The first turns the counters gathered
 * since the last run into a loss share, a new limit and a running total, then zeroes them; the
 * second runs only if that total passes the upload limit.
 */
#include "wire/packets/bandwidth_control.h"

#include <algorithm>

#include "wire/peers/peer_table.h"

namespace zyn::wire {

namespace {

constexpr double kHeavyLoss = 0.3;
constexpr double kNoLoss = 1e-6;
constexpr int32_t kLimitStep = 1000;  // bytes per second gained per lossless second

}  // namespace

void control_bandwidth(PeerTable& table, double elapsed, int64_t upload_limit)
{
    int64_t total = 0;
    for (int32_t slot = 0; slot < table.slot_count(); ++slot) {
        Peer& peer = table.peer_at(slot);
        if (peer.state != PeerState::connected)
            continue;
        // Losses counted since the last run are set against the packets sent in the interval
        // before it, so this must precede the overwriting of packets_last_second. 7 lost of 20 is
        // 0.35, and a limit of 10,000 falls to 9,000.
        const double loss = peer.packets_last_second > 0
                                ? static_cast<double>(peer.packets_lost) / peer.packets_last_second
                                : 0.0;
        peer.packets_last_second = peer.packets_sent;
        peer.packets_sent = 0;
        peer.packets_lost = 0;
        peer.bytes_per_second = elapsed > 0.0 ? static_cast<int32_t>(peer.bytes_sent / elapsed) : peer.bytes_sent;
        peer.bytes_sent = 0;
        if (loss > kHeavyLoss)
            peer.bandwidth_limit = std::max(kMinBandwidthLimit, static_cast<int32_t>(peer.bandwidth_limit * 0.9));
        else if (loss < kNoLoss)
            peer.bandwidth_limit = std::min(kMaxBandwidthLimit, peer.bandwidth_limit + kLimitStep);
        peer.update_send_interval();
        total += peer.bandwidth_limit;
    }
    if (total <= upload_limit)
        return;
    // Limits totalling 50,000 against 40,000 give 0.8: 10,000 becomes 8,000, while 3,500 would
    // give 2,800 and is held at 3,000.
    const double scale = static_cast<double>(upload_limit) / static_cast<double>(total);
    for (int32_t slot = 0; slot < table.slot_count(); ++slot) {
        Peer& peer = table.peer_at(slot);
        if (peer.state != PeerState::connected)
            continue;
        peer.bandwidth_limit = std::max(kMinBandwidthLimit, static_cast<int32_t>(peer.bandwidth_limit * scale));
        peer.update_send_interval();
    }
}

}  // namespace zyn::wire
