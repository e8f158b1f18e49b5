#include "sound/music_requests.h"

MusicRequests& music_requests()
{
    static MusicRequests requests;
    return requests;
}

void reset_music_requests() { music_requests() = MusicRequests{}; }
