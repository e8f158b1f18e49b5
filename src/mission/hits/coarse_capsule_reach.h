#pragma once
// The first look at a human near a blade, before his coarse capsule is
// made from his bones: from the pose his animator holds, how far his hips
// and head can lie from one point, so that a blade far beyond that reach
// is known to miss him without composing those bones' frames.

namespace zyn::resources {
class CapsuleBody;
}  // namespace zyn::resources

namespace zyn::mission {

class Agent;

// Whether the coarse capsule get_coarse_capsule makes of the human surely
// misses `wide`: true only when his pose bounds where the capsule can lie
// and that bound stays clear of `wide` by far more than rounding. False
// when it may touch, or when the pose cannot tell without composing (the
// frames are composed already, or written from outside); then make the
// capsule and test it. Reads the pose, changes nothing.
[[nodiscard]] bool coarse_capsule_surely_misses(const Agent& human, const resources::CapsuleBody& wide);

}  // namespace zyn::mission
