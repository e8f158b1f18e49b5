/*
 * Keeps the single request record, built on first use and reset by assignment.
 */
#include "sound/music_requests.h"

namespace zyn::sound {

MusicRequests& music_requests()
{
    static MusicRequests requests;
    return requests;
}

void reset_music_requests() { music_requests() = MusicRequests{}; }

}  // namespace zyn::sound
