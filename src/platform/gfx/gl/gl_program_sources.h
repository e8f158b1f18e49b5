#pragma once
// The GLSL texts of the GL device's program families (gl_programs.h): each
// stage is a common part, a middle part and the family's own body, given
// to the compiler in that order.

#include "platform/gfx/gl/gl_programs.h"

namespace zyn::platform {

struct GlProgramSource {
    const char* vertex_common;  // attributes and the conversion to GL's clip space
    const char* model;          // how vertices are placed in the mesh's space
    const char* vertex;
    const char* fragment_common;  // alpha test, light and fog; or what the post-effect passes share
    const char* fragment_part;    // whether the sun reaches a fragment; or a pass's switches
    const char* fragment;
};

[[nodiscard]] GlProgramSource gl_program_source(GlProgramFamily family);
// The parts the depth pre-pass and the post-effect passes share with the
// families: the vertex stage's attributes and clip conversion, and the
// placing of rigid and skinned vertices.
[[nodiscard]] const char* gl_vertex_common_source();
[[nodiscard]] const char* gl_model_source(bool skinned);
// The depth pre-pass and the post-effect passes (gl_post_program_sources.cpp).
[[nodiscard]] GlProgramSource gl_post_program_source(GlProgramFamily family);

}  // namespace zyn::platform
