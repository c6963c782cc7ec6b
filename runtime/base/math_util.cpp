/*
 * Since fmod keeps the angle's sign, one step brings the angle into -180..180 and a second folds
 * it by kind before the radian conversion.
 */
#include "runtime/base/math_util.h"

#include <cmath>
#include <numbers>

namespace zep::math {

double normalize_degrees(double angle, DegreeKind kind) {
    double a = std::fmod(angle, 360.0);
    if (a > 180.0 || a < -180.0) a += a >= 0.0 ? -360.0 : 360.0;
    if (a > 90.0 || a < -90.0) {
        switch (kind) {
        case DegreeKind::tangent:
            a += a >= 0.0 ? -180.0 : 180.0;
            break;
        case DegreeKind::sine:
            // For example, 150 folds to 30, which has the same sine.
            a = a >= 0.0 ? 180.0 - a : -180.0 - a;
            break;
        case DegreeKind::cosine:
            break;
        }
    }
    return a * std::numbers::pi / 180.0;
}

} // namespace zep::math
