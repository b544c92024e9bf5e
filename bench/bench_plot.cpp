#include "acquisition/ChannelTraces.h"
#include "measure/DerivedTraces.h"
#include "measure/Measurement.h"
#include "plot/PlotModel.h"
#include "plot/PlotRenderer.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace tracelet {
namespace {

constexpr QSize kFrameSize(1600, 600);

// Four traces holding `points` samples each of the demo target's kind (sine, square, sawtooth,
// noise), with the model following them on a 1600 x 600 plot, painted for a screen with `ratio`
// device pixels per logical pixel.
struct LivePlot {
    explicit LivePlot(std::int64_t points, int ratio = 1)
        : image(kFrameSize * ratio, QImage::Format_RGB32) {
        traces.SetRingBufferSize(ChannelTrace::kCapacity);
        model.SetPlotSize(kFrameSize);
        image.setDevicePixelRatio(ratio);
        Append(points);
    }

    void Append(std::int64_t count) {
        for (std::int64_t i = 0; i < count; ++i, ++next) {
            const SampleValues samples{
                static_cast<std::int16_t>(20000 * std::sin(next * 2 * M_PI / 1000)),
                static_cast<std::int16_t>((next / 200) % 2 == 0 ? 10000 : -10000),
                static_cast<std::int16_t>((next % 256) * 256 - 32768),
                static_cast<std::int16_t>((next * 2654435761u >> 7) % 10001 - 5000)};
            traces.AddPoint(static_cast<double>(next), samples);
        }
    }

    void Paint() {
        QPainter painter(&image);
        renderer.Paint(painter, model, std::nullopt);
    }

    ChannelTraces traces;
    PlotModel model{traces};
    PlotRenderer renderer;
    QImage image;
    std::int64_t next = 0;
};

enum View { kZoomAll = 0, kSpan50000 = 1, kSpan300Markers = 2 };

// One frame at a view (Zoom All, a 50,000-sample span, a 300-sample span with markers) of four
// traces of range(1) points each, at a device pixel ratio of range(2).
void BM_PlotFrame(benchmark::State& state) {
    auto plot = std::make_unique<LivePlot>(state.range(1), static_cast<int>(state.range(2)));
    PlotModel& model = plot->model;
    model.DisableAllTracking();
    const double newest = static_cast<double>(plot->next - 1);
    switch (state.range(0)) {
        case kZoomAll:
            model.ZoomToFit();
            break;
        case kSpan50000:
            model.SetXSpan(50000);
            model.SetXMin(newest - 50000);
            break;
        default:
            model.SetXSpan(300);
            model.SetXMin(newest - 300);
            model.SetMarkersVisible(true);
            break;
    }
    for (auto _ : state) {
        plot->Paint();
        benchmark::DoNotOptimize(plot->image.constBits());
    }
}
BENCHMARK(BM_PlotFrame)
    ->ArgNames({"view", "points", "ratio"})
    ->ArgsProduct({{kZoomAll, kSpan50000, kSpan300Markers}, {50'000, 1'500'000}, {1}})
    ->ArgsProduct({{kZoomAll}, {50'000, 1'500'000}, {2}})
    ->Unit(benchmark::kMillisecond);

// Following 7,000 samples/s at 60 frames/s: 117 new points per trace, then a frame.
void BM_PlotScroll(benchmark::State& state) {
    auto plot = std::make_unique<LivePlot>(ChannelTrace::kCapacity);
    for (auto _ : state) {
        plot->Append(117);
        plot->Paint();
        benchmark::DoNotOptimize(plot->image.constBits());
    }
}
BENCHMARK(BM_PlotScroll)->Unit(benchmark::kMillisecond);

// The Zoom All frame with the measuring labels on: an X axis in seconds and a Y axis in a scaled
// channel's engineering values.
void BM_PlotFrameTimeAxis(benchmark::State& state) {
    auto plot = std::make_unique<LivePlot>(ChannelTrace::kCapacity);
    Measurement measurement;
    ChannelScaling volts;
    volts.FractionBits = 15;
    volts.Gain = 3.3;
    volts.Unit = QStringLiteral("V");
    measurement.SetScaling(0, volts);
    measurement.SetUserPeriod(125e-6);
    measurement.SetTimeAxis(true);
    plot->model.SetMeasurement(&measurement);
    plot->model.DisableAllTracking();
    plot->model.ZoomToFit();
    for (auto _ : state) {
        plot->Paint();
        benchmark::DoNotOptimize(plot->image.constBits());
    }
}
BENCHMARK(BM_PlotFrameTimeAxis)->Unit(benchmark::kMillisecond);

// The Zoom All frame of range(0) points with two derived channels drawn over the traces, each
// against its own fitted axis: it must cost what the frame of the traces alone costs.
void BM_PlotFrameDerived(benchmark::State& state) {
    auto plot = std::make_unique<LivePlot>(state.range(0));
    Measurement measurement;
    DerivedTraces derived(plot->traces, measurement);
    DerivedChannels channels = DefaultDerivedChannels();
    channels[0].Kind = DerivedKind::Expression;
    channels[0].Expression = QStringLiteral("sqrt(CH1^2 + CH2^2)");
    channels[1].Kind = DerivedKind::WordPair;
    channels[1].FirstChannel = 2;
    derived.SetChannels(channels);
    plot->model.SetDerived(&derived);
    plot->model.DisableAllTracking();
    plot->model.ZoomToFit();
    for (auto _ : state) {
        plot->Paint();
        benchmark::DoNotOptimize(plot->image.constBits());
    }
}
BENCHMARK(BM_PlotFrameDerived)
    ->ArgNames({"points"})
    ->Arg(50'000)
    ->Arg(1'500'000)
    ->Unit(benchmark::kMillisecond);

// One append with envelope upkeep and axis tracking, into a full (wrapping) ring.
void BM_AddXYTracking(benchmark::State& state) {
    auto plot = std::make_unique<LivePlot>(ChannelTrace::kCapacity);
    ChannelTrace& trace = plot->traces[0];
    double x = static_cast<double>(plot->next);
    std::uint32_t y = 0;  // unsigned, so that a long run wraps instead of overflowing
    for (auto _ : state) {
        trace.AddXY(x, static_cast<double>(static_cast<std::int32_t>((y * 37) % 65536) - 32768));
        x += 1;
        ++y;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddXYTracking);

// The cursor values of all four full traces for a pointer that moves every time.
void BM_CursorValue(benchmark::State& state) {
    auto plot = std::make_unique<LivePlot>(ChannelTrace::kCapacity);
    plot->model.ZoomToFit();
    double pointer = 0;
    for (auto _ : state) {
        plot->model.SetCursorPointer(pointer);
        plot->model.ComputeCursorValues();
        benchmark::DoNotOptimize(plot->traces[3].CursorY());
        pointer = pointer >= 100 ? 0 : pointer + 0.37;
    }
}
BENCHMARK(BM_CursorValue);

}  // namespace
}  // namespace tracelet
