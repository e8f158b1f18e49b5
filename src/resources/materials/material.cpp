/*
 * One transfer routine both reads and writes a material, so the order of its calls is the record's
 * layout and the two directions cannot drift apart.
 */
#include "resources/materials/material.h"

#include "resources/files/resource_file_reader.h"
#include "resources/files/resource_file_writer.h"

namespace zyn::resources {

template <class Io>
void Material::transfer(Io& io)
{
    io.string(name);
    io.u32(flags);
    io.string(shader_name);
    for (core::EngineString& texture_name : texture_names)
        io.string(texture_name);
    io.f32(power);
    for (int i = 0; i < 3; ++i)
        io.f32(specular_colour[static_cast<size_t>(i)]);
}
// Instantiated here because the template's body is visible only in this file.
template void Material::transfer(ResourceFileReader&);
template void Material::transfer(ResourceFileWriter&);

}  // namespace zyn::resources
