/*
 * Creates OpenGL 3.3 core contexts that need no window or surface, on one EGL display shared by
 * the whole process. The first request opens the display, and its outcome, good or bad, is kept
 * for later requests. A thread-local pointer records the context current on each thread, which
 * lets make_current skip EGL when nothing changes; this holds only while context switches also
 * update that pointer. egl_available runs the whole path once and remembers the answer with its
 * reason.
 */
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <mutex>

#include "platform/gfx/gl/gl_context.h"

namespace zyn::platform {
namespace {

// The EGL display of the process. It is initialised once and never
// terminated: terminating a display ends every context on it, and devices
// come and go while other ones live.
struct EglDisplay {
    EGLDisplay display = EGL_NO_DISPLAY;
    // Filled whenever display ends as EGL_NO_DISPLAY; create_egl_context passes it to its caller.
    std::string error;
};

// Returns a display that is already initialised, or EGL_NO_DISPLAY if any step fails, so the
// caller can simply go on to its next choice.
EGLDisplay try_platform_display(EGLenum platform, void* native)
{
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_platform_base"))
        return EGL_NO_DISPLAY;
    EGLDisplay display = eglGetPlatformDisplayEXT(platform, native, nullptr);
    if (display == EGL_NO_DISPLAY)
        return EGL_NO_DISPLAY;
    EGLint major = 0;
    EGLint minor = 0;
    return eglInitialize(display, &major, &minor) ? display : EGL_NO_DISPLAY;
}

// Tries the displays that need no window system first, then the first EGL device, and the default
// display last.
EGLDisplay open_display()
{
    if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
        if (EGLDisplay display = try_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY))
            return display;
    }
    if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_platform_device")) {
        EGLDeviceEXT devices[4];
        EGLint count = 0;
        if (eglQueryDevicesEXT(4, devices, &count) && count > 0) {
            if (EGLDisplay display = try_platform_display(EGL_PLATFORM_DEVICE_EXT, devices[0]))
                return display;
        }
    }
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0;
    EGLint minor = 0;
    if (display != EGL_NO_DISPLAY && eglInitialize(display, &major, &minor))
        return display;
    return EGL_NO_DISPLAY;
}

const EglDisplay& egl_display()
{
    static EglDisplay instance;
    static std::once_flag once;
    std::call_once(once, [] {
        instance.display = open_display();
        if (instance.display == EGL_NO_DISPLAY) {
            instance.error = "no EGL display could be initialised";
            return;
        }
        // make_current binds no surface and create_egl_context names no config, so both extensions
        // are required. Clearing the display lets callers test that one field.
        if (!epoxy_has_egl_extension(instance.display, "EGL_KHR_surfaceless_context") ||
            !epoxy_has_egl_extension(instance.display, "EGL_KHR_no_config_context")) {
            instance.error = "the EGL display offers no surfaceless context";
            instance.display = EGL_NO_DISPLAY;
        }
    });
    return instance;
}

class EglContext final : public GlContext {
public:
    EglContext(EGLDisplay display, EGLContext context) : m_display(display), m_context(context) {}
    ~EglContext() override
    {
        // A context still current is only marked for deletion by EGL, so it is unbound first. Only
        // this thread's record is cleared.
        if (eglGetCurrentContext() == m_context)
            eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (current_gl_context() == this)
            current_gl_context() = nullptr;
        eglDestroyContext(m_display, m_context);
    }

    bool make_current() override
    {
        if (current_gl_context() == this)
            return true;
        if (eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context) != EGL_TRUE)
            return false;
        current_gl_context() = this;
        return true;
    }

    void release_current() override
    {
        if (current_gl_context() != this)
            return;
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        current_gl_context() = nullptr;
    }

    bool show(uint32_t, uint32_t, uint32_t) override
    {
        // There is nothing to present, so the sizes are ignored and the pending commands are just
        // sent on.
        glFlush();
        return true;
    }

    void drawable_size(uint32_t& width, uint32_t& height) const override
    {
        width = 0;
        height = 0;
    }

    bool has_window() const override { return false; }

private:
    EGLDisplay m_display;
    EGLContext m_context;
};

}  // namespace

// Asking EGL or SDL costs a system call per device call (the dispatch
// library checks for a fork each time), so our contexts keep count themselves.
const GlContext*& current_gl_context()
{
    // Returned by reference, so the contexts assign to it directly; each thread starts with null.
    thread_local const GlContext* current = nullptr;
    return current;
}

std::unique_ptr<GlContext> create_egl_context(std::string& error)
{
    const EglDisplay& shared = egl_display();
    if (shared.display == EGL_NO_DISPLAY) {
        error = shared.error;
        return nullptr;
    }
    // The bound API is per-thread EGL state and starts as OpenGL ES, so it is set before each
    // creation.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error = "the EGL display does not offer desktop OpenGL";
        return nullptr;
    }
    // Sampler objects and attribute divisors, which the GL device uses, are core from version 3.3.
    const EGLint attributes[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(shared.display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        error = "no OpenGL 3.3 core context on the EGL display (error " + std::to_string(eglGetError()) + ")";
        return nullptr;
    }
    return std::make_unique<EglContext>(shared.display, context);
}

bool egl_available(std::string& error)
{
    static std::string reason;
    static bool available = false;
    static std::once_flag once;
    std::call_once(once, [] {
        // A failed creation fills reason itself; an empty reason with available false therefore
        // means make_current failed. The trial context is destroyed when the lambda ends.
        std::unique_ptr<GlContext> context = create_egl_context(reason);
        available = context && context->make_current();
        if (context)
            context->release_current();
        if (!available && reason.empty())
            reason = "the EGL context could not be made current";
    });
    error = reason;
    return available;
}

}  // namespace zyn::platform
