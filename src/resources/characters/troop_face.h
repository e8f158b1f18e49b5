#pragma once
// The faces of module troops as the face code reads them: a troop keeps its
// face keys as plain words (the script records sit below the skins), and
// a change of one face value goes through the face of the troop's skin.

namespace zyn::script {
struct Troop;
}

namespace zyn::resources {

// Decodes the troop's first face key against its skin (clamped to the skin
// list), sets the face's age to `value` clamped to 0..1 and encodes the face
// back into the key. Like every encoding, what the skin does not hold (a
// hair beyond its hairs, the sixth value, morphs past its face keys) is not
// kept. Overwrites the current face.
void set_troop_face_value(script::Troop& troop, float value);

}  // namespace zyn::resources
