#pragma once
// The one mission object with its pools of agents, missiles and mission objects.

#include <cstdint>
#include <memory>

class Mission {
public:
    Mission();
    ~Mission();

    int32_t template_no = 0;  // the mission template the mission was prepared with
};

// The global mission pointer; null before start-up and after shutdown.
Mission* mission();

// Makes and ends the global mission at start-up and shutdown.
class MissionHolder {
public:
    void create_mission();
    [[nodiscard]] bool has_mission() const;
    void destroy_mission();
};

MissionHolder& mission_holder();
