#include "acquisition/ChannelTraces.h"
#include "acquisition/FrameDecoder.h"
#include "acquisition/LinkProtocol.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace tracelet {
namespace {

// A long stream of valid frames with a stray byte now and then, as a noisy line delivers it.
std::vector<std::uint8_t> NoisyStream(LinkMode mode, std::size_t frames) {
    std::mt19937 random(1234);
    std::vector<std::uint8_t> stream;
    for (std::size_t i = 0; i < frames; ++i) {
        std::uint8_t frame[10];
        for (int b = 0; b < 8; ++b) {
            frame[b] = static_cast<std::uint8_t>(random());
        }
        const std::uint16_t crc = CRC_CHECK(frame, 8);
        frame[8] = IsCrc16(mode) ? static_cast<std::uint8_t>(crc) : Sum8(frame, 8);
        frame[9] = static_cast<std::uint8_t>(crc >> 8);
        stream.insert(stream.end(), frame, frame + SampleFrameLength(mode));
        if (random() % 100 == 0) {
            stream.push_back(static_cast<std::uint8_t>(random()));
        }
    }
    return stream;
}

void BM_DecodeByte(benchmark::State& state) {
    const auto mode = static_cast<LinkMode>(state.range(0));
    const auto stream = NoisyStream(mode, 100000);
    FrameDecoder decoder;
    // With the link extension in use, every failed candidate is tested once more.
    decoder.SetExtensionInUse(state.range(1) != 0);
    std::size_t frames = 0;
    for (auto _ : state) {
        for (const std::uint8_t byte : stream) {
            if (decoder.DecodeByte(byte, mode)) {
                ++frames;
            }
        }
    }
    benchmark::DoNotOptimize(frames);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_DecodeByte)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"crc16", "extension"});

// Appends to a full ring: the steady state of a long run.
void BM_AddXY(benchmark::State& state) {
    ChannelTrace trace;
    trace.SetRingBufferSize(ChannelTrace::kCapacity);
    double x = 0;
    for (; x < ChannelTrace::kCapacity; ++x) {
        trace.AddXY(x, 0);
    }
    for (auto _ : state) {
        trace.AddXY(x, static_cast<double>(static_cast<std::int16_t>(x)));
        x += 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddXY);

}  // namespace
}  // namespace tracelet
