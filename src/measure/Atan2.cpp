#include "Atan2.h"

#include <array>
#include <cmath>
#include <numbers>

namespace tracelet {

namespace {

// atan(u) = u + u^3 * P(u^2) for |u| <= tan(pi/8): P fitted to Chebyshev nodes, error below
// 4e-17, highest power first.
constexpr std::array<double, 11> kAtanPolynomial{
    -0.01917688711906225898930345, 0.03923165829558719130282771,  -0.05085449737940259861323072,
    0.05858148912802209881645703,  -0.06664511447381948000097511, 0.0769218319082608656369342,
    -0.09090904578123901890479066, 0.111111110152563617274856,    -0.142857142846665429224931,
    0.1999999999999552067781613,   -0.3333333333333333015966267};
constexpr double kTanPiOver8 = 0.41421356237309504880;

}  // namespace

double Atan2(double y, double x) {
    const double ax = std::abs(x);
    const double ay = std::abs(y);
    if (!(ax > 0.0 && ay > 0.0 && std::isfinite(ax) && std::isfinite(ay))) {
        return std::atan2(y, x);
    }
    // The angle of (ax, ay) from its tangent t in 0..1, reduced once more past tan(pi/8) by
    // atan(t) = pi/4 + atan((t - 1) / (t + 1)).
    const bool steep = ay > ax;
    const double t = (steep ? ax : ay) / (steep ? ay : ax);
    const bool high = t > kTanPiOver8;
    const double u = high ? (t - 1.0) / (t + 1.0) : t;
    const double s = u * u;
    double p = kAtanPolynomial[0];
    for (std::size_t i = 1; i < kAtanPolynomial.size(); ++i) {
        p = p * s + kAtanPolynomial[i];
    }
    double angle = u + u * s * p + (high ? std::numbers::pi / 4 : 0.0);
    angle = steep ? std::numbers::pi / 2 - angle : angle;
    angle = x < 0.0 ? std::numbers::pi - angle : angle;
    return std::copysign(angle, y);
}

}  // namespace tracelet
