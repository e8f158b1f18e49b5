// The mission's rain, snow and fog for scripts. A script sets them in the
// battle's start event, before the mission decides its own weather (which
// keeps a precipitation already chosen), or later to change the sky of a
// battle under way.

#include "campaign/game.h"
#include "mission/mission.h"
#include "operations/mission/mission_operands.h"
#include "operations/operation_families.h"

namespace zyn::operations {

namespace {

constexpr float kPercent = 100.0f;

void set_precipitation(script::OperationCall& call)
{
    if (mission::Mission* m = running_mission())
        m->force_precipitation(call.ints[0], static_cast<float>(call.values[1]) / kPercent);
}

// The game keeps the fog for the missions to come; the running one and its
// scene take it at once.
void set_fog(script::OperationCall& call)
{
    const auto distance = static_cast<float>(call.values[0]);
    const auto colour = static_cast<uint32_t>(call.ints[1]);
    if (campaign::Game* game = campaign::game()) {
        game->mission_weather.fog_distance = distance;
        game->mission_weather.fog_color = colour;
    }
    if (mission::Mission* m = running_mission())
        m->force_fog(distance, colour);
}

constexpr OperationEntry kSceneWeatherTable[] = {
    {script::kOpSetPrecipitation, set_precipitation},
    {script::kOpSetFog, set_fog},
};
static_assert(entries_match(kSceneWeatherTable, kSceneWeatherOpcodes));

}  // namespace

std::span<const OperationEntry> scene_weather_operations() { return kSceneWeatherTable; }

}  // namespace zyn::operations
