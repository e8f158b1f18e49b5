/*
 * Splits the faces of a manifold into numbered regions of connected faces, and notes for each link
 * face up to two regions it joins. compute_side_costs prices the step across each shared side, and
 * label_regions reads those costs through label_face, so the costs must be set first. Link faces
 * get a marker instead of a region number. find_region_through_links looks across chains of them
 * while labelling goes on, and record_link_regions walks them again once the numbers are final.
 */
#include <algorithm>
#include <utility>

#include "resources/bodies/manifold.h"

namespace zyn::resources {

namespace {

constexpr int32_t kImpassableKind = 1;

bool is_water(int32_t kind) { return (kind & 7) == 0; }

}  // namespace

// A depth-first walk over connected link faces. Each face is entered once
// per walk (its stamp), so a walk is linear in the faces it reaches.
struct Manifold::LinkWalk {
    std::vector<std::pair<int32_t, int32_t>> stack;  // face, next side to try
    std::vector<int32_t> seen;                       // per face: the stamp of the walk that entered it
    int32_t stamp = 0;

    void start(int32_t face, size_t face_count)
    {
        if (seen.size() != face_count)
            seen.assign(face_count, 0);
        // Marks of earlier walks hold lower stamps, so raising the stamp forgets them without
        // touching the array. The first walk uses 1, because 0 fills a fresh array.
        ++stamp;
        // A walk may end early with faces still stacked, as find_region_through_links does once it
        // has an answer.
        stack.clear();
        enter(face);
    }
    void enter(int32_t face)
    {
        // Marked on entry, so links that form a ring cannot push one another again.
        seen[static_cast<size_t>(face)] = stamp;
        stack.emplace_back(face, 0);
    }
    [[nodiscard]] bool entered(int32_t face) const { return seen[static_cast<size_t>(face)] == stamp; }
};

bool Manifold::is_link(int32_t face) const { return (faces[static_cast<size_t>(face)].kind & 7) == kLinkKind; }

void Manifold::compute_side_costs(int32_t link_kind, int32_t ship_kind)
{
    const int32_t L = link_kind;
    const int32_t S = ship_kind;
    for (ManifoldFace& face : faces) {
        for (int32_t i = 0; i < face.count; ++i) {
            const size_t side = static_cast<size_t>(i);
            const int32_t other = face.neighbour[side];
            if (other < 0)
                continue;
            const ManifoldFace& neighbour = faces[static_cast<size_t>(other)];
            const int32_t k = face.kind & 7;
            const int32_t m = neighbour.kind & 7;
            // With L = 3 and S = 2, a step from kind 0 to kind 4 is blocked, while 0 to 2 and 0 to
            // 3 are open. A step from 4 to 4 is open too, because the last group asks that one of
            // the faces be of kind 0 or S.
            const bool blocked = k == kImpassableKind || m == kImpassableKind ||
                                 (L != k && ((k != 0 && S != k) || (m != 0 && S != m && L != m)) &&
                                  (k == 0 || S == k || m == 0 || S == m));
            face.cost[side] = blocked ? kBlockedCost : (face.centre - neighbour.centre).length();
        }
    }
}

// Regions grow from each unlabelled face in index order through an explicit
// stack. A face meeting two regions merges them into the lower number and
// closes the gap above it, so region numbers stay dense.
void Manifold::label_regions()
{
    for (ManifoldFace& face : faces) {
        face.region = -1;
        face.link_region_a = -1;
        face.link_region_b = -1;
    }
    // The highest region number in use; -1 means none yet, so the first region becomes 0.
    int16_t last = -1;
    std::vector<int32_t> pending;
    LinkWalk walk;
    for (int32_t i = 0; i < face_count(); ++i) {
        pending.push_back(i);
        while (!pending.empty()) {
            const int32_t face = pending.back();
            pending.pop_back();
            // Several neighbours can push a face before its turn comes; the later copies find it
            // labelled and are dropped.
            if (faces[static_cast<size_t>(face)].region == -1)
                label_face(face, last, pending, walk);
        }
    }
    // Waits until the labelling is done, because a merge renumbers regions and would leave numbers
    // noted earlier stale.
    for (int32_t i = 0; i < face_count(); ++i) {
        if (is_link(i))
            record_link_regions(i, walk);
    }
}

void Manifold::label_face(int32_t index, int16_t& last, std::vector<int32_t>& pending, LinkWalk& walk)
{
    ManifoldFace& face = faces[static_cast<size_t>(index)];
    if (is_link(index)) {
        face.region = kLinkRegion;
        // Side costs are not asked here, so labelling carries on beyond the link.
        for (int32_t i = 0; i < face.count; ++i) {
            const int32_t other = face.neighbour[static_cast<size_t>(i)];
            if (other >= 0 && faces[static_cast<size_t>(other)].region == -1)
                pending.push_back(other);
        }
        return;
    }
    int16_t b = -1;
    for (int32_t i = 0; i < face.count; ++i) {
        const size_t side = static_cast<size_t>(i);
        const int32_t other = face.neighbour[side];
        if (other < 0)
            continue;
        const bool link = is_link(other);
        int16_t d = link ? find_region_through_links(other, index, walk) : int16_t{-1};
        // A blocked side neither joins regions nor queues the neighbour, which label_regions still
        // reaches by its index.
        if (face.cost[side] >= kBlockedCost && !link)
            continue;
        const ManifoldFace& neighbour = faces[static_cast<size_t>(other)];
        if (d < 0 && !link)
            d = neighbour.region;
        if (neighbour.region == -1)
            pending.push_back(other);
        if (b < 0) {
            b = d;
        } else if (d >= 0 && d != b) {
            // This face still has region -1, so the merge passes it over. The lower number
            // survives the merge unchanged, which keeps b valid.
            merge_regions(b, d, last);
            b = std::min(b, d);
        }
    }
    face.region = b >= 0 ? b : ++last;
}

void Manifold::merge_regions(int16_t a, int16_t b, int16_t& last)
{
    const int16_t lo = std::min(a, b);
    const int16_t hi = std::max(a, b);
    // Merging 1 and 3 with last at 4 turns 3 into 1 and 4 into 3, and last drops to 3. kLinkRegion
    // is a marker outside this sequence and must not shift.
    for (ManifoldFace& face : faces) {
        if (face.region == hi)
            face.region = lo;
        else if (face.region > hi && face.region != kLinkRegion)
            --face.region;
    }
    --last;
}

int16_t Manifold::find_region_through_links(int32_t link_face, int32_t start_face, LinkWalk& walk) const
{
    // A region counts only if the face reached agrees with the start face on being water, so links
    // do not fuse water with other kinds.
    const bool start_water = is_water(faces[static_cast<size_t>(start_face)].kind);
    walk.start(link_face, faces.size());
    while (!walk.stack.empty()) {
        auto& [current, next_side] = walk.stack.back();
        const ManifoldFace& face = faces[static_cast<size_t>(current)];
        if (next_side >= face.count) {
            walk.stack.pop_back();
            continue;
        }
        // The side index advances inside the stack entry before enter can move the stack, so the
        // walk resumes at the next side when it comes back to this face.
        const int32_t other = face.neighbour[static_cast<size_t>(next_side++)];
        if (other < 0)
            continue;
        if (is_link(other)) {
            if (!walk.entered(other))
                walk.enter(other);  // may move the stack: `current` is not used past here
            continue;
        }
        const ManifoldFace& reached = faces[static_cast<size_t>(other)];
        if (reached.region >= 0 && is_water(reached.kind) == start_water)
            return reached.region;
    }
    return -1;
}

void Manifold::record_link_regions(int32_t link_face, LinkWalk& walk)
{
    ManifoldFace& link = faces[static_cast<size_t>(link_face)];
    walk.start(link_face, faces.size());
    // Stops at the second distinct region. A link that reaches only one keeps link_region_b at -1.
    while (!walk.stack.empty() && link.link_region_b < 0) {
        auto& [current, next_side] = walk.stack.back();
        const ManifoldFace& face = faces[static_cast<size_t>(current)];
        if (next_side >= face.count) {
            walk.stack.pop_back();
            continue;
        }
        const int32_t other = face.neighbour[static_cast<size_t>(next_side++)];
        if (other < 0)
            continue;
        if (is_link(other)) {
            if (!walk.entered(other))
                walk.enter(other);
            continue;
        }
        const int16_t region = faces[static_cast<size_t>(other)].region;
        if (region < 0 || region == link.link_region_a)
            continue;
        if (link.link_region_a < 0)
            link.link_region_a = region;
        else
            link.link_region_b = region;
    }
}

}  // namespace zyn::resources
