// The scene side of a new agent: its entity with a skeleton animator, its
// scale and collision capsule, its figure and equipment, the dust and
// splash particles that follow it, and its place on the ground.

#include "core/context/game_context.h"
#include "core/context/script_registers.h"
#include "mission/mission.h"
#include "mission/network/mission_network.h"
#include "resources/bodies/body.h"
#include "resources/characters/agent_visual.h"
#include "resources/characters/face_params.h"
#include "resources/characters/skin.h"
#include "scene/entities/agent_visual_entity.h"
#include "scene/entities/entity.h"
#include "scene/entities/particle_system.h"
#include "scene/scene.h"
#include "scene/sites/site.h"
#include "script/hooks/engine_hooks.h"
#include "script/items/item_kind.h"
#include "script/records/particle_system_kind.h"
#include "script/records/skybox.h"
#include "script/records/troop.h"

namespace zyn::mission {

namespace {

// As a signed number this is -(0x20000000 + 100): 0xdfffff9c is the two's complement of
// 0x20000064. set_action takes one channel at a time, so clearing both takes two calls.
constexpr int32_t kClearBothChannels = static_cast<int32_t>(0xdfffff9cu);  // clear, priority 100, flag 0x20000000
constexpr int32_t kClearPriority = 100;
// The same entry fields as kReplicatedLowerAction and kReplicatedUpperAction in the network
// header; the numbers must stay equal.
constexpr int32_t kReplicatedLowerChannel = 4;
constexpr int32_t kReplicatedUpperChannel = 5;
constexpr int32_t kUpperRootBone = 7;
constexpr uint64_t kTroopFlagOwnEquipment = 0x1000;  // a hero who keeps the equipment it was given
// Tested against the agent's spawn_flags. The numbers in the two names are not bit positions:
// 0x10000000 is bit 28 and 0x200 is bit 9.
constexpr uint32_t kSpawnNeedsFlag29 = 0x10000000;
constexpr uint32_t kSpawnAvoidsFlag31 = 0x200;
constexpr int32_t kSiteInterior = 0x1;

// Capsules in the agent's axes, by scale s.
constexpr float kHumanRadius = 0.3f;
// At scale 1 the upright human capsule has its ends at heights 1.3 and 2.3, so with the radius of
// 0.3 it covers about 1.0 to 2.6.
constexpr float kHumanLow = 1.3f;
constexpr float kHumanHighForward = 0.01f;
constexpr float kHumanHigh = 2.3f;
constexpr float kHorseRadius = 0.4f;
// The horse's capsule lies along the forward axis, from 0.8 ahead to 0.3 behind, with its front
// end slightly higher.
constexpr core::Vec4 kHorseEnd1{0.0f, 0.8f, 0.8f, 0.0f};
constexpr core::Vec4 kHorseEnd2{0.0f, -0.3f, 0.7f, 0.0f};

// Dust and splashes: offsets in the agent's axes.
constexpr float kSnowDustHeight = 0.1f;
constexpr float kMudDustHeight = 0.1f;
constexpr float kDustHeight = 0.4f;
constexpr int32_t kSnowRegion = 4;
constexpr float kHorseSplashForward = 0.65f;
constexpr float kSplashHeight = 0.15f;
constexpr float kThirdSplashForward = 0.6f;
constexpr float kSecondSplashRise = 0.05f;
constexpr float kThirdSplashRise = 0.06f;

// The module's agent-scale hook answers in fixed point; 0 or less keeps the
// engine's scale.
void apply_module_agent_scale(Agent& agent)
{
    if (script::get_engine_hook_script(script::kHookZynGetAgentScale) < 0)
        return;
    core::ScriptRegisters& registers = core::script_registers();
    // Zeroed first, so a script that sets no result reads as 0 and keeps the scale, instead of an
    // earlier script's result being taken for an answer.
    registers.trigger_result = 0;
    (void)script::run_engine_script6(script::kHookZynGetAgentScale, agent.troop, agent.horse_item.kind,
                                     agent.horse_item.get_modifier(), agent.network_player, 0, 0);
    const int64_t answer = registers.trigger_result;
    // The multiplier is checked as well, since it is the divisor. An answer of 110 with a
    // multiplier of 100 gives scale 1.1.
    if (answer > 0 && registers.fixed_point_multiplier > 0)
        agent.scale = static_cast<float>(answer) / static_cast<float>(registers.fixed_point_multiplier);
}

}  // namespace

// The order matters: the module's scale must be in before the capsule is sized, the equipment
// before the figure and the weight, and the entity before the particles. The agent's troop, horse
// item, skin, party member, spawn flags and position are read here, so they must be set
// beforehand. Without a scene the entity is skipped and no particles are attached, but actions,
// scale, equipment and weight are still set up.
void Mission::create_agent_entity(int32_t id)
{
    Agent& agent = get_agent(id);
    const bool human = agent.is_human();
    // The action table and the channels' root bones.
    agent.actions = &action_table();
    if (human) {
        agent.channels[kUpperChannel].root_bone = kUpperRootBone;
        script::Troop* troop = script::find_troop(agent.troop);
        const bool keeps = troop && troop->is_hero() && (troop->flags & kTroopFlagOwnEquipment) != 0;
        // Equipment is chosen anew for everyone but the player's own agent and heroes flagged to
        // keep theirs. It has to happen before equip_agent_from_troop below. The party member
        // passed here is the same number that later becomes the figure's face seed.
        if (troop && id != player_agent && !keeps)
            troop->choose_equipment(static_cast<uint32_t>(agent.party_member),
                                    (agent.spawn_flags & kSpawnNeedsFlag29) != 0,
                                    (agent.spawn_flags & kSpawnAvoidsFlag31) != 0);
    }
    // Both channels start clear; a server tells the clients.
    agent.set_action(kLowerChannel, kClearBothChannels);
    agent.set_action(kUpperChannel, kClearBothChannels);
    if (core::game_context().is_server()) {
        // Held to the end of this block, so both fields are written under one hold of the lock.
        NetworkHandOverLock lock;
        // The entry carries -200, not the packed request that set_action got above; the last
        // argument marks the field to be sent even if its value is unchanged.
        mission_network().set_replicated_int(id, kReplicatedLowerChannel, -2 * kClearPriority, true);
        mission_network().set_replicated_int(id, kReplicatedUpperChannel, -2 * kClearPriority, true);
    }
    // The scale: the skin's for a human, the item's size for a horse; the
    // module may then answer another.
    if (human) {
        // The index is checked against the skin count before the lookup. With no skin found the
        // scale is 0, while a horse without an item kind gets 1.
        const resources::Skin* skin = agent.skin >= 0 && agent.skin < resources::face_params().skin_count
                                          ? resources::find_skin(agent.skin)
                                          : nullptr;
        agent.scale = skin ? skin->scale : 0.0f;
    } else {
        const script::ItemKind* kind = agent.horse_item.find_kind();
        agent.scale = kind ? kind->get_length_m() : 1.0f;
    }
    // Runs after both branches, so a positive answer replaces the skin's or the item's scale.
    apply_module_agent_scale(agent);
    // The equipment comes before the figure that shows it.
    equip_agent_from_troop(id);
    // 3., 5. The entity, its animator and the collision capsule.
    if (scene) {
        // The agent owns the slots; they must exist before the call below, which takes them by
        // reference.
        agent.visual = std::make_unique<resources::VisualSlots>();
        scene::AgentVisualRequest request;
        // Tells the two meanings of the next field apart: with -1 it holds a horse's item kind,
        // otherwise a troop.
        request.agent = human ? id : -1;
        request.troop_or_horse = human ? agent.troop : agent.horse_item.kind;
        request.frame.origin = agent.position;
        request.face_seed = agent.party_member;
        agent.entity = scene::create_agent_visual_entity(*scene, request, *agent.visual);
        agent.entity->flags = scene::kEntityNoReflectionInMode2;
        agent.entity->owner_index = id;
        agent.entity->kind = scene::kAgentEntityKind;
        // Read only now, after the hook. The sizes are multiplied in as the capsule is built: at
        // scale 1.1 the human radius is 0.33.
        const float s = agent.scale;
        std::unique_ptr<resources::CapsuleBody> capsule =
            human ? std::make_unique<resources::CapsuleBody>(kHumanRadius * s,
                                                             core::Vec4{0.0f, 0.0f, kHumanLow * s, 0.0f},
                                                             core::Vec4{0.0f, kHumanHighForward * s, kHumanHigh * s,
                                                                        0.0f})
                  : std::make_unique<resources::CapsuleBody>(kHorseRadius * s, kHorseEnd1 * s, kHorseEnd2 * s);
        agent.entity->collision_body = std::move(capsule);
        agent.rebuild_visual();
    }
    // Measured after equip_agent_from_troop, so the items given there count; a horse's field is
    // left alone.
    if (human)
        agent.equipment_weight = agent.get_equipment_weight();
    attach_agent_particles(id);
    agent.snap_to_ground(true);
}

// Effect slot 0 takes the dust and slots 1 to 3 the splashes. The entity owns the systems and
// agent.effects only points at them, so those pointers must not outlive the entity's systems. A
// slot whose system is not made keeps its old value.
void Mission::attach_agent_particles(int32_t id)
{
    Agent& agent = get_agent(id);
    if (!agent.entity || !scene)
        return;
    const scene::Site& place = get_site();
    // Answers null when the kind is negative or no system could be created, which is why the
    // splashes below test the result before setting a height.
    auto attach = [&](script::EngineParticleSystem which, const core::Vec3& offset,
                      int32_t effect) -> scene::ParticleSystem* {
        const int32_t kind = script::engine_particle_system(which);
        if (kind < 0)
            return nullptr;
        std::unique_ptr<scene::ParticleSystem> system = scene::create_particle_system(kind, offset,
                                                                                      scene->particle_clock);
        if (!system)
            return nullptr;
        // Taken before the move, which leaves the unique_ptr empty.
        scene::ParticleSystem* made = system.get();
        agent.entity->attach_particle_system(std::move(system));
        agent.effects[static_cast<size_t>(effect)] = made;
        return made;
    };
    // Dust outdoors, by the ground's weather.
    if ((place.flags & kSiteInterior) == 0) {
        // The snow region is tested first, so rain there still raises snow dust. Elsewhere,
        // precipitation that is neither rain nor none gives no dust at all. Interiors skip only
        // this part and still get splashes.
        if (weather.region_type == kSnowRegion)
            attach(script::EngineParticleSystem::hoof_dust_snow, core::Vec3{0.0f, 0.0f, kSnowDustHeight}, 0);
        else if (weather.precipitation == scene::Weather::kPrecipitationRain)
            attach(script::EngineParticleSystem::hoof_dust_mud, core::Vec3{0.0f, 0.0f, kMudDustHeight}, 0);
        else if (weather.precipitation == scene::Weather::kPrecipitationNone)
            attach(script::EngineParticleSystem::hoof_dust, core::Vec3{0.0f, 0.0f, kDustHeight}, 0);
    }
    // Splashes, cut off at the water's height.
    const float forward = agent.is_human() ? 0.0f : kHorseSplashForward;
    // For a horse the first two splashes sit 0.65 ahead and the third 0.65 + 0.6 = 1.25 ahead; for
    // a human they sit at 0 and 0.6.
    if (scene::ParticleSystem* splash = attach(script::EngineParticleSystem::water_splash_1,
                                               core::Vec3{0.0f, forward, kSplashHeight}, 1))
        splash->base_height = water_level;
    // The second and third are cut off 0.05 and 0.06 above the water, so the three do not share
    // one height.
    if (scene::ParticleSystem* splash = attach(script::EngineParticleSystem::water_splash_2,
                                               core::Vec3{0.0f, forward, kSplashHeight}, 2))
        splash->base_height = water_level + kSecondSplashRise;
    if (scene::ParticleSystem* splash = attach(script::EngineParticleSystem::water_splash_3,
                                               core::Vec3{0.0f, forward + kThirdSplashForward, kSplashHeight}, 3))
        splash->base_height = water_level + kThirdSplashRise;
}

}  // namespace zyn::mission
