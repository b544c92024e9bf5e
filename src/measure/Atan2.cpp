#include "Atan2.h"

#include "common/WideVectors.h"

#include <algorithm>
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

// True where the polynomial holds: both coordinates finite and not zero.
bool Ordinary(double y, double x) {
    const double ax = std::abs(x);
    const double ay = std::abs(y);
    return ax > 0.0 && ay > 0.0 && std::isfinite(ax) && std::isfinite(ay);
}

// The angle of an ordinary point without a branch, so that a loop of it vectorises: from the
// tangent t of its angle to the nearer axis (0..1), reduced once more past tan(pi/8) by
// atan(t) = pi/4 + atan((t - 1) / (t + 1)), then turned back into its quadrant.
inline double Angle(double y, double x) {
    const double ax = std::abs(x);
    const double ay = std::abs(y);
    const double t = std::min(ax, ay) / std::max(ax, ay);
    const double high = t > kTanPiOver8 ? 1.0 : 0.0;
    const double u = (t - high) / (1.0 + high * t);
    const double s = u * u;
    double p = kAtanPolynomial[0];
    for (std::size_t i = 1; i < kAtanPolynomial.size(); ++i) {
        p = p * s + kAtanPolynomial[i];
    }
    double angle = u + u * s * p + high * (std::numbers::pi / 4);
    // Each turn adds 0 or a multiple of pi/2 and flips the sign by a factor of exactly +-1.
    const double steep = ay > ax ? 1.0 : 0.0;
    angle = steep * (std::numbers::pi / 2) + (1.0 - 2.0 * steep) * angle;
    const double back = x < 0.0 ? 1.0 : 0.0;
    angle = back * std::numbers::pi + (1.0 - 2.0 * back) * angle;
    return std::copysign(angle, y);
}

TRACELET_WIDE_VECTORS void Angles(const double* __restrict y, const double* __restrict x,
                                  double* __restrict out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = Angle(y[i], x[i]);
    }
}

}  // namespace

double Atan2(double y, double x) {
    return Ordinary(y, x) ? Angle(y, x) : std::atan2(y, x);
}

void Atan2Columns(const double* y, const double* x, double* out, std::size_t count) {
    Angles(y, x, out, count);
    for (std::size_t i = 0; i < count; ++i) {
        if (!Ordinary(y[i], x[i])) {
            out[i] = std::atan2(y[i], x[i]);
        }
    }
}

}  // namespace tracelet
