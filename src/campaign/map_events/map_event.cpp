#include "campaign/map_events/map_event.h"

#include "core/tasks/game_clock.h"

namespace zyn::campaign {

MapEvent::MapEvent()
{
    timer.init(core::kCampaignClock);
    sound_timer.init(core::kApplicationClock);
}

void MapEvent::on_allocate()
{
    kind = kMapEventPlain;
    position = core::Vec2();
    entity = nullptr;
    scale = kMapEventScale;
    visibility = kMapEventHiddenVisibility;
    sound = kNoSoundChannel;
}

}  // namespace zyn::campaign
