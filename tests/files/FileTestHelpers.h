#pragma once

#include "acquisition/ChannelTraces.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace tracelet {

inline QByteArray ReadWholeFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

inline void WriteWholeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Four traces with the program's full ring capacity, as the main window sets it.
inline std::unique_ptr<ChannelTraces> MakeTraces() {
    auto traces = std::make_unique<ChannelTraces>();
    traces->SetRingBufferSize(ChannelTrace::kCapacity);
    return traces;
}

// Appends count points at X = firstX, firstX + 1, ... with the value function's samples.
template <typename ValueOf>
void FillTraces(ChannelTraces& traces, std::int64_t count, double firstX, ValueOf valueOf) {
    for (std::int64_t i = 0; i < count; ++i) {
        SampleValues samples;
        for (std::size_t c = 0; c < kChannelCount; ++c) {
            samples[c] = valueOf(i, c);
        }
        traces.AddPoint(firstX + static_cast<double>(i), samples);
    }
}

}  // namespace tracelet
