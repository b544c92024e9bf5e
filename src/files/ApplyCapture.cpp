/*
 * Copies a parsed capture into the live traces and channel settings. All points go in first; the
 * settings and trace visibility are set after.
 */
#include "ApplyCapture.h"

namespace tracelet {

std::int32_t ApplyCaptureContents(const CaptureContents& contents, ChannelTraces& traces,
                                  ChannelConfigs& configs) {
    for (ChannelTrace& trace : traces) {
        trace.SetVisible(false);
    }
    traces.Clear();

    const auto pointCount = static_cast<std::int32_t>(contents.PointCount());
    for (std::int32_t i = 0; i < pointCount; ++i) {
        SampleValues samples;
        for (std::size_t c = 0; c < kChannelCount; ++c) {
            // Relies on every channel's vector having channel 0's length, as CaptureContents
            // requires.
            samples[c] = contents.Channels[c].Samples[static_cast<std::size_t>(i)];
        }
        traces.AddPoint(i, samples);
    }

    for (std::size_t c = 0; c < kChannelCount; ++c) {
        const CaptureChannel& stored = contents.Channels[c];
        const bool enabled = stored.Enabled != 0;
        configs[c].Title = stored.Title;
        configs[c].Address = stored.Address;
        // A stored 5 becomes 1, so after a load the flag is only ever 0 or 1.
        configs[c].Enabled = enabled ? 1 : 0;
        traces[c].SetVisible(enabled);
    }
    return pointCount;
}

}  // namespace tracelet
