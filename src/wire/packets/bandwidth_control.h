#pragma once
// Bandwidth control of a server, once a second: each connected slot's limit
// falls by a tenth when more than 30% of its packets were lost and climbs by
// 1,000 bytes/s (up to 100,000) when none were; the send interval follows.
// When all limits together pass the server's upload limit they are scaled
// down to it (each at least 3,000 bytes/s).

#include <cstdint>

#include "wire/network_limits.h"

namespace zyn::wire {

class PeerTable;

// elapsed: seconds since the last run (for the bytes-per-second figure).
void control_bandwidth(PeerTable& table, double elapsed, int64_t upload_limit = kServerUploadLimit);

}  // namespace zyn::wire
