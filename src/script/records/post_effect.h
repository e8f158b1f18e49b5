#pragma once
// Post-effect settings: the module's records of postfx.txt, one of which is
// current at a time and drives the post-effect shaders (its tone-map
// operator and three parameter sets become the shaders' macros). A record's
// id begins with pfx_; scripts refer to records by index.
//
// postfx.txt (optional): a header (two words, the version), then <count>,
// then per record 15 tokens:
//   <id> <flags> <tonemap op> <params 1 x4> <params 2 x4> <params 3 x4>
// Without the file the table holds the one record "pfx_default".

#include <array>
#include <cstdint>
#include <vector>

#include "core/text/engine_string.h"

namespace zyn::core {
class TextFileReader;
}

namespace zyn::script {

using PostEffectParams = std::array<float, 4>;

struct PostEffect {
    core::EngineString id;
    int32_t flags = 0;
    int32_t tonemap_op = 0;                          // the macro postfxTonemapOp
    PostEffectParams params_1{64, 1, 1, 1};          // postfxParams1
    PostEffectParams params_2{1, 1.2f, 1.1f, 0.5f};  // postfxParams2
    PostEffectParams params_3{1, 1, 1, 1};           // postfxParams3

    void read(core::TextFileReader& reader);
    // False only when every field (floats compared exactly) and the id equal
    // the current post effect's.
    [[nodiscard]] bool differs_from_current() const;
    // When it differs from the current one: it becomes current and the
    // post-effect shaders are rebuilt (through the render thread's queue
    // when it runs, else at once). Whether anything changed.
    bool apply() const;
};

// The record a module without postfx.txt gets.
[[nodiscard]] PostEffect default_post_effect();

// The count and the records, replacing the table.
void load_post_effects(core::TextFileReader& reader);
// The table becomes the one default record.
void set_default_post_effects();
[[nodiscard]] std::vector<PostEffect>& post_effects();
[[nodiscard]] int32_t post_effect_count();
// Null outside 0 .. count - 1.
[[nodiscard]] const PostEffect* find_post_effect(int32_t index);

[[nodiscard]] const PostEffect& current_post_effect();
void set_current_post_effect(const PostEffect& effect);
// Applies the record with that id (the last of several; an empty name
// matches an empty id), or the first record when none has it. The table
// itself is left as it is. False when nothing changed or the table is empty.
bool apply_post_effect(const core::EngineString& name);

}  // namespace zyn::script
