#pragma once
// What module loading asks of the campaign: the campaign game object, a new
// game with its world map, and the game flow.

#include "app/module_load_services.h"

class CampaignLoading final : public CampaignLoadServices {
public:
    void create_game(int32_t save_slot, int32_t mode) override;
    void start_new_game() override;
    void read_map_file() override;
    void reequip_regular_troops() override;
    void reset_game_flow() override;
};

CampaignLoading& campaign_loading();
