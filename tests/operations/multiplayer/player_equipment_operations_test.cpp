// A player's item choice kept from what the agent carries, and the price of
// the chosen items the troop does not bring itself: the slots the troop's
// spawn handed out, ammunition and items the troop may not equip are never
// kept; the horse needs the riding and no other living rider; the server
// alone does it.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "mission/agent/agent.h"
#include "operations/multiplayer_operation_fixture.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"

namespace zyn::operations {

namespace {

constexpr int64_t kEquipmentRegister0 = test_support::reg(0);
constexpr int32_t kEquipmentPlayer = 3;

// Item kinds, in load order.
enum EquipmentTestKind : int32_t {
    kKeptSword = 0,
    kKeptArrows,
    kKeptBolts,
    kKeptBullets,
    kKeptShield,
    kKeptHelmet,
    kKeptMail,
    kKeptHeavySword,
    kKeptPony,
    kKeptWarhorse,
};
constexpr int32_t kKeptSwordPrice = 100;
constexpr int32_t kKeptShieldPrice = 60;
constexpr int32_t kKeptHelmetPrice = 50;
constexpr int32_t kKeptMailPrice = 70;
constexpr int32_t kKeptPonyPrice = 400;

// Troops: a footman who owns the sword (equipment) and the shield
// (inventory), and a hero too weak for the heavy sword. Both ride at 3.
constexpr int32_t kKeptFootman = 0;
constexpr int32_t kKeptWeakHero = 1;
constexpr int32_t kEquipmentRiding = 3;

using KeptChoice = std::array<int32_t, wire::kItemChoiceSlots>;
constexpr KeptChoice kKeptNothingChosen{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

enum class KeptRider { itself, another_alive, another_dead, nobody };

class PlayerEquipmentOperationsTest : public MultiplayerOperationTest {
protected:
    void SetUp() override
    {
        MultiplayerOperationTest::SetUp();
        set_all_skill_max_levels(10);
        load_equipment_items();
        script::TroopText footman;
        footman.id = "trp_footman";
        footman.inventory = {{kKeptShield, 0}};
        footman.skills = {{script::kSkillRiding, kEquipmentRiding}};
        script::TroopText hero;
        hero.id = "trp_weak_hero";
        hero.flags = script::kTroopFlagHero;
        hero.skills = {{script::kSkillRiding, kEquipmentRiding}};
        load_troops(footman.text() + hero.text(), 2);
        script::get_troop(kKeptFootman).equipment[0] = script::ItemSlot(kKeptSword);
        join(0);
        join(kEquipmentPlayer).troop = kKeptFootman;
    }

    void load_equipment_items()
    {
        const auto item = [](const char* id, int32_t type, int32_t price, int32_t difficulty = 0) {
            script::ItemText text;
            text.id = id;
            text.flags = static_cast<uint64_t>(type);
            text.price = price;
            text.difficulty = difficulty;
            return text;
        };
        load_item_kinds({
            item("itm_sword", script::kItemTypeOneHanded, kKeptSwordPrice),
            item("itm_arrows", script::kItemTypeArrows, 20),
            item("itm_bolts", script::kItemTypeBolts, 25),
            item("itm_bullets", script::kItemTypeBullets, 30),
            item("itm_shield", script::kItemTypeShield, kKeptShieldPrice),
            item("itm_helmet", script::kItemTypeHeadArmor, kKeptHelmetPrice),
            item("itm_mail", script::kItemTypeBodyArmor, kKeptMailPrice),
            item("itm_heavy_sword", script::kItemTypeOneHanded, 300, 9),
            item("itm_pony", script::kItemTypeHorse, kKeptPonyPrice, kEquipmentRiding),
            item("itm_warhorse", script::kItemTypeHorse, 900, kEquipmentRiding + 1),
        });
        script::script_record_counts().item_kinds = script::item_kind_count();
    }

    wire::Peer& player() { return m_network.peers.peer_at(kEquipmentPlayer); }
    // The player's agent, of the player's troop, carrying nothing yet.
    mission::Agent& give_agent()
    {
        mission::Agent& agent = add_agent();
        agent.troop = player().troop;
        agent.item_from_troop.fill(0);
        player().agent = agent.id();
        return agent;
    }
    // A horse of that kind under the agent, sat on by the rider.
    void give_horse(mission::Agent& agent, int32_t kind, KeptRider rider)
    {
        const int32_t agent_id = agent.id();
        mission::Agent& horse = add_agent(mission::kAgentHorse);
        horse.horse_item = script::ItemSlot(kind);
        the_mission().get_agent(agent_id).mount = horse.id();
        const int32_t horse_id = horse.id();
        int32_t rider_id = -1;
        if (rider == KeptRider::itself) {
            rider_id = agent_id;
        } else if (rider == KeptRider::another_alive || rider == KeptRider::another_dead) {
            mission::Agent& other = add_agent();
            other.status = rider == KeptRider::another_alive ? mission::kAgentAlive : mission::kAgentWounded;
            rider_id = other.id();
        }
        the_mission().get_agent(horse_id).rider = rider_id;
    }
    // A stale choice that keeping must replace.
    void choose_stale_items()
    {
        for (int32_t slot = 0; slot < wire::kItemChoiceSlots; ++slot)
            (void)player().set_item_choice(slot, kKeptMail);
    }
    KeptChoice choice()
    {
        KeptChoice chosen{};
        for (int32_t slot = 0; slot < wire::kItemChoiceSlots; ++slot)
            chosen[static_cast<size_t>(slot)] = player().item_choice(slot);
        return chosen;
    }
    static KeptChoice only(int32_t slot, int32_t kind)
    {
        KeptChoice chosen = kKeptNothingChosen;
        chosen[static_cast<size_t>(slot)] = kind;
        return chosen;
    }
    int64_t stored_value()
    {
        reg(0) = kUntouched;
        (void)run(script::kOpStoreEquipmentValue, {kEquipmentRegister0, kEquipmentPlayer});
        return reg(0);
    }
};

// One carried item in one slot: kept only when the troop's spawn did not
// hand it out, the troop may equip it there and it is no ammunition.
TEST_F(PlayerEquipmentOperationsTest, KeepingTakesOnlyTheCarriedItemsTheTroopMayUseThatAreNotAmmunition)
{
    struct Case {
        const char* what;
        int32_t troop;
        int32_t slot;
        int32_t kind;
        bool flagged;
        KeptChoice expected;
    };
    const Case cases[] = {
        {"a picked-up sword", kKeptFootman, 0, kKeptSword, false, only(0, kKeptSword)},
        {"the troop's own sword from the spawn", kKeptFootman, 0, kKeptSword, true, kKeptNothingChosen},
        {"arrows", kKeptFootman, 1, kKeptArrows, false, kKeptNothingChosen},
        {"bolts", kKeptFootman, 2, kKeptBolts, false, kKeptNothingChosen},
        {"bullets", kKeptFootman, 3, kKeptBullets, false, kKeptNothingChosen},
        {"a shield", kKeptFootman, 3, kKeptShield, false, only(3, kKeptShield)},
        {"a helmet on the head", kKeptFootman, 4, kKeptHelmet, false, only(4, kKeptHelmet)},
        {"mail on the body", kKeptFootman, 5, kKeptMail, false, only(5, kKeptMail)},
        {"a helmet in a weapon slot", kKeptFootman, 0, kKeptHelmet, false, kKeptNothingChosen},
        {"a sword too heavy for the hero", kKeptWeakHero, 1, kKeptHeavySword, false, kKeptNothingChosen},
        {"a sword the hero can wield", kKeptWeakHero, 1, kKeptSword, false, only(1, kKeptSword)},
        {"an empty slot", kKeptFootman, 2, -1, false, kKeptNothingChosen},
    };
    for (const Case& c : cases) {
        player().troop = c.troop;
        mission::Agent& agent = give_agent();
        agent.items[static_cast<size_t>(c.slot)] = script::ItemSlot(c.kind);
        agent.item_from_troop[static_cast<size_t>(c.slot)] = c.flagged ? 1 : 0;
        choose_stale_items();
        clear_log();
        (void)run(script::kOpKeepPlayerEquipment, {kEquipmentPlayer});
        EXPECT_EQ(choice(), c.expected) << c.what;
        EXPECT_FALSE(logged("SCRIPT ERROR")) << c.what;
    }
}

// The horse under the agent becomes choice 8 when the troop's riding
// reaches its difficulty and no other living agent sits on it.
TEST_F(PlayerEquipmentOperationsTest, TheHorseIsKeptWithEnoughRidingAndNoOtherLivingRider)
{
    struct Case {
        const char* what;
        int32_t horse;
        KeptRider rider;
        int32_t expected;
    };
    const Case cases[] = {
        {"the pony it rides", kKeptPony, KeptRider::itself, kKeptPony},
        {"a warhorse above its riding", kKeptWarhorse, KeptRider::itself, -1},
        {"a pony another living man rides", kKeptPony, KeptRider::another_alive, -1},
        {"a pony under a fallen man", kKeptPony, KeptRider::another_dead, kKeptPony},
        {"a pony with no rider", kKeptPony, KeptRider::nobody, kKeptPony},
    };
    for (const Case& c : cases) {
        mission::Agent& agent = give_agent();
        give_horse(agent, c.horse, c.rider);
        choose_stale_items();
        (void)run(script::kOpKeepPlayerEquipment, {kEquipmentPlayer});
        EXPECT_EQ(choice(), only(script::kEquipmentHorse, c.expected)) << c.what;
    }
    give_agent();
    choose_stale_items();
    (void)run(script::kOpKeepPlayerEquipment, {kEquipmentPlayer});
    EXPECT_EQ(choice(), kKeptNothingChosen) << "on foot";
}

// What the agent carries, kept and then priced: the troop's own sword
// (equipment) and shield (inventory) cost nothing, the rest and the horse do.
TEST_F(PlayerEquipmentOperationsTest, TheValueCountsTheKeptItemsTheTroopDoesNotOwn)
{
    mission::Agent& agent = give_agent();
    agent.items[0] = script::ItemSlot(kKeptSword);
    agent.items[1] = script::ItemSlot(kKeptArrows);
    agent.items[2] = script::ItemSlot(kKeptShield);
    agent.items[4] = script::ItemSlot(kKeptHelmet);
    agent.items[5] = script::ItemSlot(kKeptMail);
    give_horse(agent, kKeptPony, KeptRider::itself);
    (void)run(script::kOpKeepPlayerEquipment, {kEquipmentPlayer});
    EXPECT_EQ(choice(), (KeptChoice{kKeptSword, -1, kKeptShield, -1, kKeptHelmet, kKeptMail, -1, -1, kKeptPony, -1}));
    EXPECT_EQ(stored_value(), kKeptHelmetPrice + kKeptMailPrice + kKeptPonyPrice);

    script::get_troop(kKeptFootman).equipment[script::kEquipmentHorse] = script::ItemSlot(kKeptPony);
    EXPECT_EQ(stored_value(), kKeptHelmetPrice + kKeptMailPrice) << "the troop's own horse is free";
    player().troop = -1;
    EXPECT_EQ(stored_value(), kKeptSwordPrice + kKeptShieldPrice + kKeptHelmetPrice + kKeptMailPrice + kKeptPonyPrice)
        << "without a troop everything chosen is paid for";
}

TEST_F(PlayerEquipmentOperationsTest, TheValueNeedsTheAgentOfACheckedPlayer)
{
    expect_refused({script::kOpStoreEquipmentValue, {kEquipmentRegister0, kEquipmentPlayer}, "Invalid Agent ID: -1"});
    expect_refused({script::kOpStoreEquipmentValue, {kEquipmentRegister0, 4}, "Invalid Player ID: 4"});
    expect_refused({script::kOpKeepPlayerEquipment, {4}, "Invalid Player ID: 4"});
}

// A client keeps its own idea of nothing: the server decides the choice.
TEST_F(PlayerEquipmentOperationsTest, AClientNeitherKeepsNorPricesTheEquipment)
{
    mission::Agent& agent = give_agent();
    agent.items[4] = script::ItemSlot(kKeptHelmet);
    choose_stale_items();
    for (const core::NetworkMode mode : {core::NetworkMode::client, core::NetworkMode::campaign_client}) {
        set_mode(mode);
        (void)run(script::kOpKeepPlayerEquipment, {kEquipmentPlayer});
        EXPECT_EQ(choice()[4], kKeptMail) << static_cast<int>(mode);
        EXPECT_EQ(stored_value(), kUntouched) << static_cast<int>(mode);
    }
    set_mode(core::NetworkMode::hosted_server);
    (void)run(script::kOpKeepPlayerEquipment, {kEquipmentPlayer});
    EXPECT_EQ(choice(), only(4, kKeptHelmet));
    EXPECT_EQ(stored_value(), kKeptHelmetPrice);
}

}  // namespace

}  // namespace zyn::operations
