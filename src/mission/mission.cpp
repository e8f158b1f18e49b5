#include "mission/mission.h"

namespace {
std::unique_ptr<Mission> g_mission;
}

// The mission holds no pools yet: agents, missiles and mission objects come later.
Mission::Mission() = default;
Mission::~Mission() = default;

Mission* mission() { return g_mission.get(); }

MissionHolder& mission_holder()
{
    static MissionHolder holder;
    return holder;
}

void MissionHolder::create_mission() { g_mission = std::make_unique<Mission>(); }
bool MissionHolder::has_mission() const { return g_mission != nullptr; }
void MissionHolder::destroy_mission() { g_mission.reset(); }
