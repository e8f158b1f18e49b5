#pragma once
// The surface bookkeeping every device keeps alike: its surface objects by
// number, the handles it handed out to them, and each object's count of
// handles and bindings. An object goes when its last reference does; what
// it held (storage, a texture's level) the device lets go of itself.

#include <cstdint>
#include <map>
#include <optional>

#include "platform/gfx/gfx_types.h"

namespace zyn::platform {

template <class Object>
class SurfaceTable {
public:
    // Numbers come from the device's own counter, shared with its other objects.
    explicit SurfaceTable(uint32_t& next_id) : m_next_id(next_id) {}

    // A new object without references; its number.
    uint32_t add(Object object)
    {
        const uint32_t id = ++m_next_id;
        objects.emplace(id, std::move(object));
        return id;
    }

    // A new handle to the object, which counts as one more reference.
    SurfaceId hand_out(uint32_t object)
    {
        const SurfaceId handle = ++m_next_id;
        handles[handle] = object;
        add_ref(object);
        return handle;
    }

    void add_ref(uint32_t object) { ++objects[object].refs; }

    // One reference less: the object, taken out, when that was its last one.
    std::optional<Object> drop_ref(uint32_t object)
    {
        const auto found = objects.find(object);
        if (found == objects.end() || --found->second.refs > 0)
            return std::nullopt;
        std::optional<Object> gone(std::move(found->second));
        objects.erase(found);
        return gone;
    }

    // The object a handle names; null for a handle not handed out.
    Object* find(SurfaceId handle)
    {
        const auto found = handles.find(handle);
        if (found == handles.end())
            return nullptr;
        const auto object = objects.find(found->second);
        return object == objects.end() ? nullptr : &object->second;
    }
    const Object* find(SurfaceId handle) const { return const_cast<SurfaceTable*>(this)->find(handle); }

    std::map<SurfaceId, uint32_t> handles;  // handle → object
    std::map<uint32_t, Object> objects;

private:
    uint32_t& m_next_id;
};

}  // namespace zyn::platform
