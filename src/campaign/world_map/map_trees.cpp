// The trees of the world map's forests: one tree for each forest face, a
// mesh of its kind's list at a random point of the face, turned at random,
// merged into its chunk's one tree mesh.

#include <string>

#include "campaign/campaign_draws.h"
#include "campaign/world_map/map_terrain_build.h"
#include "core/math/math_constants.h"
#include "core/math/position.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"

namespace zyn::campaign {

namespace {

// The terrain codes whose faces carry trees. scatter_map_tree leaves any other code bare.
constexpr int32_t kSteppeForest = 10;
constexpr int32_t kPlainForest = 11;
constexpr int32_t kSnowForest = 12;
constexpr int32_t kDesertForest = 13;
// Added to each corner's random weight, so that no corner drops out and the weights' sum stays
// clear of zero.
constexpr float kCornerWeightFloor = 0.2f;
constexpr char kFirstTreeLetter = 'a';
constexpr char kLastTreeLetter = 'z';

// Collects prefix + "a", "b" and so on up to "z", stopping at the first name not found: with a, b
// and d present the list holds two meshes. The pointers are not owned here.
std::vector<resources::Mesh*> tree_list(const char* prefix)
{
    std::vector<resources::Mesh*> list;
    resources::ResourceManager& resources = resources::resource_manager();
    for (char letter = kFirstTreeLetter; letter <= kLastTreeLetter; ++letter) {
        const std::string name = std::string(prefix) + letter;
        resources::Mesh* mesh = resources.find_mesh(core::EngineString(name.c_str()));
        if (mesh == nullptr)
            break;
        list.push_back(mesh);
    }
    return list;
}

const std::vector<resources::Mesh*>* list_for_code(const MapTreeLists& lists, int32_t code)
{
    switch (code) {
    case kSteppeForest:
        return &lists.steppe;
    case kPlainForest:
        return &lists.map;
    case kSnowForest:
        return &lists.snow;
    case kDesertForest:
        return &lists.desert;
    default:
        // Null means no forest, unlike an empty list, which means a forest whose own meshes are
        // missing.
        return nullptr;
    }
}

}  // namespace

MapTreeLists find_map_tree_meshes()
{
    MapTreeLists lists;
    lists.map = tree_list("map_tree_");
    lists.snow = tree_list("snow_tree_");
    lists.steppe = tree_list("steppe_tree_");
    lists.desert = tree_list("desert_tree_");
    return lists;
}

void scatter_map_tree(resources::Mesh& trees, const MapTreeLists& lists, int32_t code, const core::Vec3& a,
                      const core::Vec3& b, const core::Vec3& c, float cx, float cy)
{
    const std::vector<resources::Mesh*>* list = list_for_code(lists, code);
    if (list == nullptr)
        return;
    resources::Mesh* tree = nullptr;
    // A list of one is used without calling crt_rand, so the length of the lists affects the
    // random sequence. A kind without meshes borrows the first plain tree, and if there is none
    // either, no tree is placed.
    if (!list->empty())
        tree = list->size() == 1 ? list->front() : (*list)[static_cast<size_t>(core::crt_rand()) % list->size()];
    else if (!lists.map.empty())
        tree = lists.map.front();
    if (tree == nullptr)
        return;
    core::Position frame;
    frame.set_identity();
    // The turn is drawn first, then the weights of a, b and c. Changing this order would move the
    // trees for the same sequence of draws.
    frame.rotate_z(core::kTwoPi * draw_campaign_fraction());
    const float wa = draw_campaign_fraction() + kCornerWeightFloor;
    const float wb = draw_campaign_fraction() + kCornerWeightFloor;
    const float wc = draw_campaign_fraction() + kCornerWeightFloor;
    // Dividing by the sum keeps the point inside the face. Draws of 0, 0 and 0.8 give weights 0.2,
    // 0.2 and 1.0, which puts the tree 1.0/1.4, or about 71%, of the way to c.
    const core::Vec3 at = (a * wa + b * wb + c * wc) * (1.0f / (wa + wb + wc));
    frame.origin = core::Vec4{at.x - cx, at.y - cy, at.z, 1.0f};
    // A chunk's trees beyond one mesh's vertex range are left out.
    (void)trees.append_mesh(*tree, frame, -1, 0xFFFFFFFFu, false);
}

}  // namespace zyn::campaign
