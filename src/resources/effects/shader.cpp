/*
 * Moves a shader record between memory and a resource file through one transfer template,
 * instantiated for the reader and the writer so that both directions keep the same field order. On
 * reading, the flag word is then corrected from the first state record and for a clash of
 * instancing with skinning. vertex_kind derives its number from those flags, so it is meaningful
 * once they are final.
 */
#include "resources/effects/shader.h"

#include "core/log/log.h"
#include "resources/files/resource_file_reader.h"
#include "resources/files/resource_file_writer.h"

namespace zyn::resources {

namespace {

constexpr uint32_t kStateRecordBytes = 16;
constexpr uint32_t kFirstStateMask = 0x1F;
constexpr uint32_t kFirstStateValue = 0x18;

}  // namespace

template <class Io>
void Shader::transfer(Io& io)
{
    io.string(name);
    io.u32(flags);
    io.u32(requirements);
    io.string(technique_name);
    if (!io.count(alternative_count, 4))
        return;
    // The array has three places, so a count of four fails the stream before any alternative name
    // is stored.
    if (alternative_count > kMaxShaderAlternatives) {
        io.fail(core::EngineString::format("Number of alternatives exceeds %d for shader %s", kMaxShaderAlternatives,
                                           name.c_str()));
        return;
    }
    for (int32_t i = 0; i < alternative_count && i < kMaxShaderAlternatives; ++i)
        io.string(alternatives[static_cast<size_t>(i)]);
    // Only the first state record carries anything: the writer keeps that one.
    int32_t states = 1;
    if (!io.count(states, kStateRecordBytes))
        return;
    for (int32_t i = 0; i < states; ++i) {
        int32_t first = 0;
        // For writing, value is rebuilt from the flag, 0x18 or 0, so that reading the file back
        // gives the same flag.
        uint32_t value = (flags & kShaderFirstStateFlag) ? kFirstStateValue : 0, third = 0, fourth = 0;
        io.i32(first);
        io.u32(value);
        io.u32(third);
        io.u32(fourth);
        if (Io::kReading && i == 0) {
            // Bits above the low five are ignored: 0x38 sets the flag, 0x19 clears it.
            if ((value & kFirstStateMask) == kFirstStateValue)
                flags |= kShaderFirstStateFlag;
            else
                flags &= ~kShaderFirstStateFlag;
        }
    }
    if constexpr (Io::kReading) {
        if ((flags & kShaderInstanced) && (flags & kShaderSkinning)) {
            core::log_warning_once("Instancing is not compatible with skinning and will be disabled for shader %s",
                                   name.c_str());
            flags &= ~kShaderInstanced;
        }
    }
}
template void Shader::transfer(ResourceFileReader&);
template void Shader::transfer(ResourceFileWriter&);

int32_t Shader::vertex_kind() const
{
    if (flags & kShaderSpecialLayout)
        return 4;
    if (flags & kShaderNormalMapped)
        return (flags & kShaderSkinning) ? 3 : 1;
    return (flags & kShaderSkinning) ? 2 : 0;
}

}  // namespace zyn::resources
