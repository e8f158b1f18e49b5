// The GL device's vertex and index buffers (a GL buffer each, with their
// bytes kept for locks), vertex layouts bound as attribute pointers at each
// draw, instancing through attribute divisors, the draws, sampler states
// (a GL sampler object per stage) and state blocks. Their bookkeeping and
// its rules are the shared part's (device_bookkeeping.h).

#include <epoxy/gl.h>

#include "platform/gfx/gl/gl_device.h"
#include "platform/gfx/gl/gl_programs.h"

namespace zyn::platform {
namespace {

// The switch covers each enumerator; the return after it only serves a number cast to the type
// from outside the enum, which then draws as a triangle list.
GLenum primitive_mode(PrimitiveType type)
{
    switch (type) {
    case PrimitiveType::point_list:
        return GL_POINTS;
    case PrimitiveType::line_list:
        return GL_LINES;
    case PrimitiveType::line_strip:
        return GL_LINE_STRIP;
    case PrimitiveType::triangle_list:
        return GL_TRIANGLES;
    case PrimitiveType::triangle_strip:
        return GL_TRIANGLE_STRIP;
    case PrimitiveType::triangle_fan:
        return GL_TRIANGLE_FAN;
    }
    return GL_TRIANGLES;
}

// The values 2 and 5 share mirrored repeat. kAddressWrap has no case of its own: it takes the
// default, together with any value not listed.
GLint address_mode(uint32_t value)
{
    switch (value) {
    case 2:
        return GL_MIRRORED_REPEAT;
    case kAddressClamp:
        return GL_CLAMP_TO_EDGE;
    case kAddressBorder:
        return GL_CLAMP_TO_BORDER;
    case 5:
        return GL_MIRRORED_REPEAT;  // mirror once
    default:
        return GL_REPEAT;
    }
}

}  // namespace

// Both kinds of buffer are made here. The bookkeeping judges the request before any GL call, and
// out stays 0 on each failing path, so a caller never sees a stale id. The id handed out comes
// from the bookkeeping and is not the GL name, which stays inside the record.
GfxResult GlDevice::create_buffer(BufferKind kind, const BufferDesc& desc, uint32_t& out, const char* call)
{
    Use use(*this);
    out = 0;
    if (const GfxResult checked = m_book.check_new_buffer(kind, desc, call); checked != GfxResult::ok)
        return checked;
    if (!use.current())
        return GfxResult::device_lost;
    DeviceBuffer buffer;
    buffer.desc = desc;
    // The kept copy starts as zeros and has the full size from the start, because unlock_buffer
    // uploads out of it at the locked offset.
    buffer.bytes.assign(desc.size, 0);
    glGenBuffers(1, &buffer.name);
    // Index buffers are filled through GL_ARRAY_BUFFER as well. Binding one to
    // GL_ELEMENT_ARRAY_BUFFER would change the element binding of the current vertex array behind
    // the back of m_gl_element_buffer.
    glBindBuffer(GL_ARRAY_BUFFER, buffer.name);
    glBufferData(GL_ARRAY_BUFFER, desc.size, nullptr, (desc.usage & kUsageDynamic) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    // GL reports a failed allocation only through its error flag. The name is deleted before the
    // record reaches the bookkeeping, so a failure leaves nothing behind.
    if (glGetError() != GL_NO_ERROR) {
        glDeleteBuffers(1, &buffer.name);
        return GfxResult::out_of_memory;
    }
    out = m_book.add_buffer(kind, std::move(buffer));
    return GfxResult::ok;
}

// The bookkeeping gives back the record it removed, or nothing when there is none to release, and
// only then is the GL buffer deleted.
void GlDevice::release_buffer(BufferKind kind, uint32_t id, const char* call)
{
    Use use(*this);
    const std::optional<DeviceBuffer> gone = m_book.release_buffer(kind, id, call);
    if (!gone)
        return;
    // GL may hand out a deleted name again. If the old name stayed recorded here, a new index
    // buffer that got the same number would look already bound and draw would skip binding it.
    if (m_gl_element_buffer == gone->name)
        m_gl_element_buffer = 0;
    glDeleteBuffers(1, &gone->name);
    // The attribute pointers may still refer to the deleted buffer, so the next draw from streams
    // sets them up again.
    m_streams_dirty = true;
}

// Locking works on the bookkeeping alone and makes no GL call, which is why the context is not
// asked for here. The bytes reach GL when unlock_buffer runs.
GfxResult GlDevice::lock_buffer(BufferKind kind, uint32_t id, uint32_t offset, uint32_t size, uint32_t flags,
                                void*& out, const char* call)
{
    Use use(*this);
    out = nullptr;
    DeviceBuffer* buffer = nullptr;
    if (const GfxResult checked = m_book.check_lock(kind, id, offset, size, flags, buffer, call);
        checked != GfxResult::ok)
        return checked;
    out = m_book.lock_buffer_range(*buffer, offset, size, flags);
    return GfxResult::ok;
}

// Discard orphans the GL storage, so draws still reading the old bytes are
// not waited for; other locks write the locked range in place.
GfxResult GlDevice::unlock_buffer(BufferKind kind, uint32_t id, const char* call)
{
    Use use(*this);
    // The lock ends in the bookkeeping before the context is tested. With a lost device the buffer
    // is therefore no longer locked, but its bytes are not uploaded.
    DeviceBuffer* buffer = m_book.unlock_buffer(kind, id, call);
    if (!buffer)
        return GfxResult::invalid_call;
    if (!use.current())
        return GfxResult::device_lost;
    glBindBuffer(GL_ARRAY_BUFFER, buffer->name);
    // New storage starts without the old contents, so a discard has to send the whole kept copy
    // and not just the locked range. For a 1024-byte buffer locked at offset 256 for 128 bytes, a
    // discard sends all 1024 bytes; another lock sends 128 bytes, starting at 256.
    if (buffer->lock_flags & kLockDiscard) {
        glBufferData(GL_ARRAY_BUFFER, buffer->desc.size, buffer->bytes.data(),
                     (buffer->desc.usage & kUsageDynamic) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    } else {
        glBufferSubData(GL_ARRAY_BUFFER, buffer->lock_offset, buffer->lock_size,
                        buffer->bytes.data() + buffer->lock_offset);
    }
    return GfxResult::ok;
}

// The vertex and index calls from here on differ only in the buffer kind and in the call name they
// hand to the bookkeeping; the work is in the four shared methods above.
GfxResult GlDevice::create_vertex_buffer(const BufferDesc& desc, VertexBufferId& out)
{
    return create_buffer(BufferKind::vertex, desc, out, "create_vertex_buffer");
}

void GlDevice::release_vertex_buffer(VertexBufferId buffer)
{
    release_buffer(BufferKind::vertex, buffer, "release_vertex_buffer");
}

GfxResult GlDevice::lock_vertex_buffer(VertexBufferId buffer, uint32_t offset, uint32_t size, uint32_t flags,
                                       void*& out)
{
    return lock_buffer(BufferKind::vertex, buffer, offset, size, flags, out, "lock_vertex_buffer");
}

GfxResult GlDevice::unlock_vertex_buffer(VertexBufferId buffer)
{
    return unlock_buffer(BufferKind::vertex, buffer, "unlock_vertex_buffer");
}

GfxResult GlDevice::create_index_buffer(const BufferDesc& desc, IndexBufferId& out)
{
    return create_buffer(BufferKind::index, desc, out, "create_index_buffer");
}

void GlDevice::release_index_buffer(IndexBufferId buffer)
{
    release_buffer(BufferKind::index, buffer, "release_index_buffer");
}

GfxResult GlDevice::lock_index_buffer(IndexBufferId buffer, uint32_t offset, uint32_t size, uint32_t flags, void*& out)
{
    return lock_buffer(BufferKind::index, buffer, offset, size, flags, out, "lock_index_buffer");
}

GfxResult GlDevice::unlock_index_buffer(IndexBufferId buffer)
{
    return unlock_buffer(BufferKind::index, buffer, "unlock_index_buffer");
}

// A layout has no GL object. Its elements are kept by the bookkeeping and turned into attribute
// pointers by bind_vertex_streams when a draw needs them.
GfxResult GlDevice::create_vertex_declaration(const std::vector<VertexElement>& elements, VertexDeclarationId& out)
{
    Use use(*this);
    out = 0;
    if (const GfxResult checked = m_book.check_declaration(elements); checked != GfxResult::ok)
        return checked;
    out = m_book.add_declaration(elements);
    return GfxResult::ok;
}

void GlDevice::release_vertex_declaration(VertexDeclarationId declaration)
{
    Use use(*this);
    m_book.release_declaration(declaration);
    m_streams_dirty = true;
}

// The bound layout is compared before and after the call instead of trusting the result, so the
// streams are set up again only if the binding really moved.
GfxResult GlDevice::set_vertex_declaration(VertexDeclarationId declaration)
{
    Use use(*this);
    const VertexDeclarationId before = m_book.bound_declaration();
    const GfxResult result = m_book.set_declaration(declaration);
    if (m_book.bound_declaration() != before)
        m_streams_dirty = true;
    return result;
}

GfxResult GlDevice::set_stream_source(uint32_t stream, VertexBufferId buffer, uint32_t offset, uint32_t stride)
{
    Use use(*this);
    // The range test guards the array access; a stream number out of range falls through to the
    // bookkeeping, which gives the result. Setting the same buffer, offset and stride again
    // returns early, which keeps the streams clean and saves the next draw a full
    // bind_vertex_streams.
    if (stream < kStreams) {
        const DeviceStream& bound = m_book.streams()[stream];
        if (bound.buffer == buffer && bound.offset == offset && bound.stride == stride)
            return GfxResult::ok;
    }
    const GfxResult result = m_book.set_stream_source(stream, buffer, offset, stride);
    if (result == GfxResult::ok)
        m_streams_dirty = true;
    return result;
}

GfxResult GlDevice::set_stream_source_freq(uint32_t stream, uint32_t frequency)
{
    Use use(*this);
    // Works like set_stream_source: an unchanged frequency costs nothing. A changed one must mark
    // the streams, since both the divisors and m_instance_count are derived from it.
    if (stream < kStreams && m_book.streams()[stream].frequency == frequency)
        return GfxResult::ok;
    const GfxResult result = m_book.set_stream_frequency(stream, frequency);
    if (result == GfxResult::ok)
        m_streams_dirty = true;
    return result;
}

GfxResult GlDevice::set_indices(IndexBufferId buffer)
{
    Use use(*this);
    // The streams are not marked here, because draw compares the index buffer's name with
    // m_gl_element_buffer on its own.
    return m_book.set_indices(buffer);
}

// Each element of the layout becomes an attribute pointer into its
// stream's buffer. Streams marked as instance data advance once per
// instance; stream 0 marked as indexed data gives the instance count.
void GlDevice::bind_vertex_streams(uint32_t user_buffer, uint32_t user_stride, uint32_t& instance_count)
{
    // The one vertex array is reused for all layouts, so arrays enabled for the previous layout
    // are switched off first. Otherwise an attribute the new layout lacks would still be read from
    // an old buffer.
    glBindVertexArray(m_vertex_array);
    for (uint32_t location = 0; location < kGlAttributeCount; ++location)
        glDisableVertexAttribArray(location);
    // An attribute whose array is disabled takes these constants for every vertex: opaque white
    // for the colour, and +z for the normal.
    glVertexAttrib4f(kGlAttributeColor, 1.0f, 1.0f, 1.0f, 1.0f);
    glVertexAttrib4f(kGlAttributeNormal, 0.0f, 0.0f, 1.0f, 0.0f);
    // Without weights a skinned program leaves the vertex where it was made.
    glVertexAttrib4f(kGlAttributeBlendWeight, 0.0f, 0.0f, 0.0f, 0.0f);
    instance_count = 1;
    const std::array<DeviceStream, kStreams>& streams = m_book.streams();
    // The low 30 bits hold the count: kStreamIndexedData | 50 is 0x40000032, and the mask leaves
    // 50. A count of 0 is raised to 1. Draws from user memory ignore the frequencies and keep 1.
    if (user_buffer == 0 && (streams[0].frequency & kStreamIndexedData))
        instance_count = std::max<uint32_t>(streams[0].frequency & 0x3FFFFFFFu, 1);
    const std::vector<VertexElement>* declaration = m_book.declaration(m_book.bound_declaration());
    // Without a layout all arrays stay disabled and the draw sees only constant attributes.
    if (!declaration)
        return;
    for (const VertexElement& element : *declaration) {
        const int32_t location = gl_attribute_location(element.usage, element.usage_index);
        // A negative location means there is no attribute for this usage and index, so the element
        // is passed over.
        if (location < 0)
            continue;
        uint32_t name = 0;
        uint32_t offset = 0;
        uint32_t stride = 0;
        uint32_t divisor = 0;
        // User memory supplies a single stream, so elements of other streams are skipped and keep
        // their constants. Its offset and divisor stay 0.
        if (user_buffer != 0) {
            if (element.stream != 0)
                continue;
            name = user_buffer;
            stride = user_stride;
        } else {
            const DeviceStream& stream = streams[element.stream];
            const DeviceBuffer* buffer = m_book.stream_buffer(element.stream);
            // An element whose stream has no buffer is skipped too, and its attribute falls back
            // to the constant.
            if (!buffer)
                continue;
            name = buffer->name;
            offset = stream.offset;
            stride = stream.stride;
            divisor = (stream.frequency & kStreamInstanceData) ? 1 : 0;
        }
        // glVertexAttribPointer takes its source from the buffer bound to GL_ARRAY_BUFFER at that
        // moment, so this bind must come before it. The pointer argument is then a byte offset: a
        // stream offset of 64 and an element offset of 12 give 76.
        glBindBuffer(GL_ARRAY_BUFFER, name);
        const void* pointer = reinterpret_cast<const void*>(static_cast<uintptr_t>(offset + element.offset));
        const GLuint index = static_cast<GLuint>(location);
        // A packed ARGB value lies in little-endian memory as blue, green, red, alpha. GL_BGRA
        // puts the channels back in order, and normalising maps 0..255 to 0..1.
        if (element.type == VertexElementType::color) {
            glVertexAttribPointer(index, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, static_cast<GLsizei>(stride), pointer);
        } else {
            // The float types take 4 bytes per component, so float3 with its 12 bytes gives a size
            // of 3.
            const GLint size = static_cast<GLint>(vertex_element_size(element.type) / 4);
            glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride), pointer);
        }
        // The divisor is set even when it is 0, because the vertex array remembers the one from an
        // earlier instanced layout.
        glVertexAttribDivisor(index, divisor);
        glEnableVertexAttribArray(index);
    }
}

// The device's alpha test, fog and instancing reach the programs as
// uniforms; each program keeps what it last took, so only changes are sent.
void GlDevice::send_state_uniforms(const GlProgram& program, bool from_streams)
{
    // glUniform calls act on the program in use, so draw selects the program before it comes here.
    // The record of sent values belongs to the program, as uniforms do, and so stays right when
    // programs alternate.
    GlStateUniforms& sent = program.sent;
    // A negative location marks a uniform the program does not have; nothing is sent or recorded
    // for it.
    const auto send = [](int32_t location, int32_t& last, int32_t value) {
        if (location >= 0 && last != value) {
            glUniform1i(location, value);
            last = value;
        }
    };
    // The test's switch and its function share one uniform: 0 stands for no alpha test, whatever
    // function is set.
    send(program.alpha_func, sent.alpha_func, m_states.alpha_test != 0 ? static_cast<int32_t>(m_states.alpha_func) : 0);
    send(program.alpha_ref, sent.alpha_ref, static_cast<int32_t>(m_states.alpha_ref));
    send(program.fog_enable, sent.fog_enable, m_states.fog_enable != 0 ? 1 : 0);
    if (program.fog_color >= 0 && sent.fog_color != static_cast<int64_t>(m_states.fog_color)) {
        // The colour is packed ARGB while the uniform takes red, green, blue, alpha. For
        // 0xFF804000 the uniform gets about 0.502, 0.251, 0 and 1.
        const uint32_t c = m_states.fog_color;
        glUniform4f(program.fog_color, static_cast<float>((c >> 16) & 0xFF) / 255.0f,
                    static_cast<float>((c >> 8) & 0xFF) / 255.0f, static_cast<float>(c & 0xFF) / 255.0f,
                    static_cast<float>(c >> 24) / 255.0f);
        sent.fog_color = c;
    }
    // A draw from user memory is never instanced, even if stream 0 still carries the indexed-data
    // mark.
    send(program.instanced, sent.instanced,
         from_streams && (m_book.streams()[0].frequency & kStreamIndexedData) != 0 ? 1 : 0);
    send(program.stage0_texture, sent.stage0_texture, m_textures_bound[0] != 0 ? 1 : 0);
}

// Shared by the draw calls, which must have checked the arguments and made the context current
// first. An indexed draw relies on a bound index buffer, as indices is used below without a null
// test. Non-null user_vertices selects drawing from user memory.
GfxResult GlDevice::draw(PrimitiveType type, uint32_t primitive_count, bool indexed, int32_t base_vertex,
                         uint32_t start_index, const void* user_vertices, uint32_t user_stride, uint32_t min_index,
                         uint32_t vertex_count)
{
    const DeviceBuffer* indices = indexed ? m_book.bound_index_buffer() : nullptr;
    prepare_targets();
    const GlProgram* program = m_program;
    // With no program set, the draw uses the one for the fixed family, and is refused if that
    // cannot be had.
    if (!program) {
        std::string errors;
        program = m_programs->get(GlProgramFamily::fixed, errors);
        if (!program)
            return GfxResult::invalid_call;
    }
    if (m_gl_program != program->name) {
        glUseProgram(program->name);
        m_gl_program = program->name;
    }
    send_state_uniforms(*program, user_vertices == nullptr);
    if (m_textures_dirty) {
        for (uint32_t stage = 0; stage < kTextureStages; ++stage) {
            // A stage whose texture is no longer live gets name 0, which unbinds it.
            const TextureObject* texture = live_texture(m_textures_bound[stage]);
            const uint32_t name = texture ? texture->name : 0;
            const bool cube = texture && texture->desc.cube;
            if (m_gl_textures[stage] == name && m_gl_cube[stage] == cube)
                continue;
            glActiveTexture(GL_TEXTURE0 + stage);
            // A stage has a separate binding for each target. Both are set, so a stage that
            // changes from a flat to a cube texture does not keep the flat one bound as well.
            glBindTexture(GL_TEXTURE_2D, !cube ? name : 0);
            glBindTexture(GL_TEXTURE_CUBE_MAP, cube ? name : 0);
            m_gl_textures[stage] = name;
            m_gl_cube[stage] = cube;
        }
        m_textures_dirty = false;
    }
    // For an indexed draw this is the number of indices. Ten triangles need 30 in a list and 12 in
    // a strip or fan.
    const uint32_t vertices = primitive_vertex_count(type, primitive_count);
    uint32_t instances = 1;
    if (user_vertices) {
        glBindBuffer(GL_ARRAY_BUFFER, m_user_buffer);
        // The whole storage is given anew for each such draw, so earlier draws can go on reading
        // their own vertices.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices) * user_stride, user_vertices, GL_STREAM_DRAW);
        bind_vertex_streams(m_user_buffer, user_stride, instances);
        // The attribute pointers now lead into the user buffer, so the next draw from streams must
        // set them again.
        m_streams_dirty = true;
        glDrawArrays(primitive_mode(type), 0, static_cast<GLsizei>(vertices));
        return GfxResult::ok;
    }
    // m_instance_count is kept between draws, because bind_vertex_streams works it out only when
    // the streams have changed.
    if (m_streams_dirty) {
        bind_vertex_streams(0, 0, m_instance_count);
        m_streams_dirty = false;
    }
    instances = m_instance_count;
    if (!indexed) {
        // Without indices, base_vertex is simply the first vertex to read.
        glDrawArraysInstanced(primitive_mode(type), base_vertex, static_cast<GLsizei>(vertices),
                              static_cast<GLsizei>(instances));
        return GfxResult::ok;
    }
    const bool wide = indices->desc.format == PixelFormat::index32;
    // The element binding is part of the vertex array. Since bind_vertex_streams binds the same
    // m_vertex_array each time, one recorded name is enough.
    if (m_gl_element_buffer != indices->name) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices->name);
        m_gl_element_buffer = indices->name;
    }
    // GL takes the start as a byte offset: start index 6 becomes 12 with 16-bit indices and 24
    // with 32-bit ones. Widening before the multiplication keeps large starts from overflowing.
    const void* first = reinterpret_cast<const void*>(static_cast<uintptr_t>(start_index) * (wide ? 4 : 2));
    // The range used below is inclusive and counts before base_vertex is added: min_index 100 with
    // vertex_count 50 gives 100 to 149. A vertex_count of 0 would put the end before the start, so
    // that case takes the call without a range.
    const GLenum index_type = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    // The range the draw reads spares the driver a pass over the indices
    // (and, on a software driver, work over the whole vertex buffer).
    if (instances > 1)
        glDrawElementsInstancedBaseVertex(primitive_mode(type), static_cast<GLsizei>(vertices), index_type, first,
                                          static_cast<GLsizei>(instances), base_vertex);
    else if (vertex_count > 0)
        glDrawRangeElementsBaseVertex(primitive_mode(type), min_index, min_index + vertex_count - 1,
                                      static_cast<GLsizei>(vertices), index_type, first, base_vertex);
    else
        glDrawElementsBaseVertex(primitive_mode(type), static_cast<GLsizei>(vertices), index_type, first, base_vertex);
    return GfxResult::ok;
}

GfxResult GlDevice::draw_indexed_primitive(PrimitiveType type, int32_t base_vertex, uint32_t min_index,
                                           uint32_t vertex_count, uint32_t start_index, uint32_t primitive_count)
{
    Use use(*this);
    // The arguments are judged before the context is touched, so a wrong call is reported as such
    // even when the device is lost.
    if (const GfxResult checked = m_book.check_indexed_draw(type, base_vertex, min_index, vertex_count, start_index,
                                                            primitive_count);
        checked != GfxResult::ok)
        return checked;
    if (!use.current())
        return GfxResult::device_lost;
    return draw(type, primitive_count, true, base_vertex, start_index, nullptr, 0, min_index, vertex_count);
}

// The original device forgets stream 0 after a draw from user memory.
GfxResult GlDevice::draw_primitive_up(PrimitiveType type, uint32_t primitive_count, const void* vertices,
                                      uint32_t stride)
{
    Use use(*this);
    if (const GfxResult checked = m_book.check_draw("draw_primitive_up"); checked != GfxResult::ok)
        return checked;
    // GL would read a stride of 0 as tightly packed vertices, and the upload size would come out
    // as 0, so it is refused along with null vertices and an empty draw.
    if (!vertices || stride == 0 || primitive_count == 0) {
        m_book.misuse("draw_primitive_up without vertices");
        return GfxResult::invalid_call;
    }
    if (!use.current())
        return GfxResult::device_lost;
    const GfxResult result = draw(type, primitive_count, false, 0, 0, vertices, stride);
    // Stream 0 is forgotten only after a draw that went through. Since draw has marked the
    // streams, the next draw from them notices the change.
    if (result == GfxResult::ok)
        m_book.forget_stream_zero();
    return result;
}

GfxResult GlDevice::set_sampler_state(uint32_t sampler, SamplerState state, uint32_t value)
{
    Use use(*this);
    if (const GfxResult checked = m_book.check_sampler(sampler, "set_sampler_state"); checked != GfxResult::ok)
        return checked;
    // While a state block is being recorded, the value goes into the block only. The sampler stays
    // as it is until apply_state_block.
    if (m_book.recording()) {
        m_book.record_sampler_state(sampler, state, value);
        return GfxResult::ok;
    }
    apply_sampler_state(sampler, state, value);
    return GfxResult::ok;
}

void GlDevice::set_sampler_state_locked(uint32_t sampler, SamplerState state, uint32_t value)
{
    // Takes no Use of its own and acts at once, even while a state block is being recorded. A
    // sampler out of range is ignored without a result.
    if (sampler < kTextureStages)
        apply_sampler_state(sampler, state, value);
}

// Filters: the minifying and the mip filter make one GL filter together.
// A state set to the value it holds reaches GL no more.
void GlDevice::apply_sampler_state(uint32_t sampler, SamplerState state, uint32_t value)
{
    // The state's own number is the index into the kept values, so numbers beyond the array are
    // dropped here.
    const size_t index = static_cast<size_t>(state);
    if (index >= kSamplerStates)
        return;
    std::array<uint32_t, kSamplerStates>& values = m_sampler_values[sampler];
    if (values[index] == value)
        return;
    // The value must be stored before the switch, because the case for the minifying and mip
    // filters reads both from this array.
    values[index] = value;
    const GLuint name = m_samplers[sampler];
    switch (state) {
    case SamplerState::address_u:
        glSamplerParameteri(name, GL_TEXTURE_WRAP_S, address_mode(value));
        break;
    case SamplerState::address_v:
        glSamplerParameteri(name, GL_TEXTURE_WRAP_T, address_mode(value));
        break;
    case SamplerState::address_w:
        glSamplerParameteri(name, GL_TEXTURE_WRAP_R, address_mode(value));
        break;
    case SamplerState::border_color: {
        // Packed ARGB again, reordered for GL: 0x80FF0000 becomes red 1, green 0, blue 0 and alpha
        // about 0.502.
        const float color[4] = {static_cast<float>((value >> 16) & 0xFF) / 255.0f,
                                static_cast<float>((value >> 8) & 0xFF) / 255.0f,
                                static_cast<float>(value & 0xFF) / 255.0f, static_cast<float>(value >> 24) / 255.0f};
        glSamplerParameterfv(name, GL_TEXTURE_BORDER_COLOR, color);
        break;
    }
    case SamplerState::mag_filter:
        glSamplerParameteri(name, GL_TEXTURE_MAG_FILTER, value == kFilterPoint ? GL_NEAREST : GL_LINEAR);
        if (value == kFilterAnisotropic)
            glSamplerParameterf(name, GL_TEXTURE_MAX_ANISOTROPY_EXT, 8.0f);
        break;
    case SamplerState::min_filter:
    case SamplerState::mip_filter: {
        // Either of the two states may have changed, so the GL filter is worked out from both. A
        // linear min_filter (2) with a point mip_filter (1) picks row 1, column 1,
        // GL_LINEAR_MIPMAP_NEAREST. An anisotropic min_filter (3) counts as linear, and a
        // mip_filter of none picks column 0, which reads the base level only.
        const bool min_linear = values[static_cast<size_t>(SamplerState::min_filter)] >= kFilterLinear;
        const uint32_t mip_value = values[static_cast<size_t>(SamplerState::mip_filter)];
        const int mip = mip_value == kFilterNone ? 0 : (mip_value == kFilterPoint ? 1 : 2);  // none, point, linear
        static constexpr GLint kFilters[2][3] = {{GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST_MIPMAP_LINEAR},
                                                 {GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR}};
        glSamplerParameteri(name, GL_TEXTURE_MIN_FILTER, kFilters[min_linear ? 1 : 0][mip]);
        break;
    }
    case SamplerState::mip_map_lod_bias:
    case SamplerState::max_mip_level:
    case SamplerState::max_anisotropy:
        break;
    }
}

GfxResult GlDevice::begin_state_block()
{
    Use use(*this);
    return m_book.begin_state_block();
}

GfxResult GlDevice::end_state_block(StateBlockId& out)
{
    Use use(*this);
    out = 0;
    // The check comes first, so out is 0 unless a block was really finished.
    if (const GfxResult checked = m_book.check_end_state_block(); checked != GfxResult::ok)
        return checked;
    out = m_book.end_state_block();
    return GfxResult::ok;
}

GfxResult GlDevice::apply_state_block(StateBlockId block)
{
    Use use(*this);
    const DeviceStateBlock* found = m_book.block_to_apply(block);
    if (!found)
        return GfxResult::invalid_call;
    // The values go straight to the apply methods and not through the public setters. Sampler
    // values that already hold are filtered out there, so applying the same block twice sends its
    // sampler states to GL once.
    for (const auto& [state, value] : found->render_states)
        apply_render_state(state, value);
    for (const DeviceStateBlock::Sampler& sampler : found->sampler_states)
        apply_sampler_state(sampler.sampler, sampler.state, sampler.value);
    return GfxResult::ok;
}

void GlDevice::release_state_block(StateBlockId block)
{
    Use use(*this);
    // A block holds recorded values and no GL object, so nothing has to be deleted in GL and the
    // context is not needed.
    m_book.release_state_block(block);
}

}  // namespace zyn::platform
