#pragma once
// A resource test for the OpenGL device (EGL offscreen): skipped, with the
// reason, where no EGL context can be made. A derived SetUp returns at once
// when this one skipped or failed.

#include <string>

#include <gtest/gtest.h>

#include "platform/gfx/gl/gl_context.h"
#include "resources/resource_fixture.h"

namespace zyn::resources {

class GlResourceTest : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        if (HasFatalFailure())
            return;
        std::string reason;
        if (!platform::egl_available(reason))
            GTEST_SKIP() << "no EGL context can be made here: " << reason;
    }
    [[nodiscard]] bool set_up_stopped() const { return IsSkipped() || HasFatalFailure(); }
};

}  // namespace zyn::resources
