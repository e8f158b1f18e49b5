/*
 * Converts a unit quaternion to an axis with an angle, or to the three axis rows of a frame.
 */
#include "core/math/quaternion.h"

#include <cmath>

#include "core/math/rotation.h"

namespace zyn::core {

AxisAngle Quaternion::to_axis_angle() const
{
    constexpr float kNearIdentity = 0.9999999f;
    // Leaving here also keeps acos within its domain when rounding has pushed |w| just above 1.
    if (w > kNearIdentity || w < -kNearIdentity)
        return {Vec3(1.0f, 0.0f, 0.0f), 0.0f};

    // For a unit quaternion q is the squared sine of the half angle. With w = 0.5, q is 0.75, the
    // divisor about 0.866 and the angle 2 * 60 = 120 degrees, in radians.
    const float q = 1.0f - w * w;
    float divisor = 1.0f;
    if (q > 0.00001f) {
        divisor = std::sqrt(q);
        if (divisor < 0.0001f)
            divisor = 1.0f;
    }
    AxisAngle result;
    result.axis = Vec3(x / divisor, y / divisor, z / divisor);
    result.angle = 2.0f * static_cast<float>(std::acos(static_cast<double>(w)));
    return result;
}

Rotation Quaternion::to_rotation() const
{
    Rotation r;
    r.s = {1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y), 0.0f};
    r.f = {2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x), 0.0f};
    r.u = {2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y), 0.0f};
    return r;
}

}  // namespace zyn::core
