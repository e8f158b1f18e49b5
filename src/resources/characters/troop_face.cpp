/*
 * Changes the age held in a troop's first face key by decoding the key, replacing that one value
 * and encoding it again.
 */
#include "resources/characters/troop_face.h"

#include <algorithm>

#include "resources/characters/face_key.h"
#include "resources/characters/face_params.h"
#include "script/records/troop.h"

namespace zyn::resources {

void set_troop_face_value(script::Troop& troop, float value)
{
    FaceParams& params = face_params();
    // The skin is set first, as decoding depends on it.
    params.set_skin(troop.get_skin());
    FaceKey key(troop.face_key_1);
    params.decode(key);
    params.age = std::clamp(value, 0.0f, 1.0f);
    params.encode(key);
    troop.face_key_1 = key.words;
}

}  // namespace zyn::resources
