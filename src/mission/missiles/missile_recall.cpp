// Missiles a script takes back from the ground and from mission objects.

#include "mission/missiles/missile.h"
#include "mission/mission.h"
#include "scene/entities/entity.h"

namespace zyn::mission {

void Mission::end_stuck_missiles_of(int32_t shooter)
{
    for (int32_t id = missile_pool.first_live_index(); id < missile_pool.count_in_use();
         missile_pool.next_live_index(id)) {
        Missile& missile = get_missile(id);
        if (missile.shooter != shooter || (missile.state != kMissileInScene && missile.state != kMissileInObject))
            continue;
        missile.state = kMissileEnded;
        if (missile.entity)
            missile.entity->visible = false;
    }
}

}  // namespace zyn::mission
