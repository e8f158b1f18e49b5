#pragma once
// The one mission object with its pools of agents, missiles and mission objects.

#include <memory>

#include "app/engine_services.h"

class Mission {
public:
    Mission();
    ~Mission();
};

// The global mission pointer; null before start-up and after shutdown.
Mission* mission();

class MissionHolder final : public MissionServices {
public:
    void create_mission() override;
    bool has_mission() const override;
    void destroy_mission() override;
};

MissionHolder& mission_holder();
