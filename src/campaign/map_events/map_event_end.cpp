#include "campaign/game.h"
#include "campaign/map_events/map_event.h"
#include "campaign/world_map/world_map.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"

namespace zyn::campaign {

void MapEvent::end()
{
    Game* running = game();
    if (entity) {
        if (scene::Scene* map = map_scene())
            map->remove_entity(entity->id);
        entity = nullptr;
    }
    if (!running)
        return;
    if (Party* main = running->get_main_party(); main && main->map_event == index)
        main->map_event = -1;
    (void)running->map_events.free(index);
}

}  // namespace zyn::campaign
