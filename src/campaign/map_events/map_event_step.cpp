#include "campaign/map_events/map_event.h"

namespace zyn::campaign {

// Placeholder until the map events' simulation is built: an event stands still.
void MapEvent::step() {}

}  // namespace zyn::campaign
