#include "plot/XyPicture.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace tracelet {
namespace {

// One XY frame of range(0) points on an 800 x 600 image: a slowly turning Lissajous figure with
// noise, so the lines run every way, and the afterglow over all of them.
void BM_XyFrame(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<double> x(count), y(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = 2.0 * std::numbers::pi * static_cast<double>(i) / 1000.0;
        x[i] = 20000.0 * std::sin(t) + static_cast<double>((i * 2654435761u >> 7) % 1001);
        y[i] = 20000.0 * std::cos(1.01 * t);
    }
    const XyFrame frame{x, y, QStringLiteral("Sine"), QStringLiteral("Cosine"), 0xFFFF00, true};
    QImage image(800, 600, QImage::Format_RGB32);
    XyPicture picture;
    for (auto _ : state) {
        QPainter painter(&image);
        picture.Paint(painter, image.size(), frame);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_XyFrame)->Arg(2000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tracelet
