/*
 * Computes the four derived channels from raw channel words. The constructor compiles each
 * expression once; a failed compile leaves that slot without a program, so the slot yields NaN.
 * EvaluateBlock works in passes of kBlock points. Each pass scales only the channels some program
 * reads into the scratch buffer columns_, then fills D1..D4 in order in the same buffer, so a
 * later expression reads earlier results, and copies each result out. Two calls on one evaluator
 * write the same buffer. Evaluate is the one-point case.
 */
#include "DerivedEvaluator.h"

#include "DerivedProgram.h"

#include <limits>

namespace tracelet {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::size_t kBlock = DerivedProgram::kBlock;

// The names channel k's expression may use: CH1..CH4 and the earlier derived channels in use.
DerivedProgram::VariableSet NamesFor(const DerivedChannels& channels, std::size_t k) {
    DerivedProgram::VariableSet names{};
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        names[c] = true;
    }
    for (std::size_t j = 0; j < k; ++j) {
        names[kChannelCount + j] = channels[j].Defined();
    }
    return names;
}

}  // namespace

// All slots off, with every channel read by the default scaling.
DerivedEvaluator::DerivedEvaluator() : DerivedEvaluator(DefaultDerivedChannels(), {}) {}

DerivedEvaluator::DerivedEvaluator(const DerivedChannels& channels, const ChannelScalings& scalings)
    : channels_(channels),
      scalings_(scalings),
      columns_(DerivedProgram::kVariableCount * kBlock, 0.0) {
    for (std::size_t k = 0; k < kDerivedCount; ++k) {
        if (channels[k].Kind == DerivedKind::Expression) {
            // The compile error is dropped here; ExpressionError compiles again to report it.
            QString error;
            programs_[k] =
                DerivedProgram::Compile(channels[k].Expression, NamesFor(channels, k), error);
        }
    }
}

DerivedEvaluator::~DerivedEvaluator() = default;
DerivedEvaluator::DerivedEvaluator(DerivedEvaluator&&) noexcept = default;
DerivedEvaluator& DerivedEvaluator::operator=(DerivedEvaluator&&) noexcept = default;

std::optional<QString> DerivedEvaluator::ExpressionError(const DerivedChannels& channels,
                                                         std::size_t k) {
    // Uses only its arguments, so it can check definitions that no evaluator holds yet.
    if (channels[k].Kind != DerivedKind::Expression) {
        return std::nullopt;
    }
    QString error;
    if (DerivedProgram::Compile(channels[k].Expression, NamesFor(channels, k), error)) {
        return std::nullopt;
    }
    return error;
}

std::array<double, kDerivedCount> DerivedEvaluator::Evaluate(const SampleValues& words) const {
    std::array<const std::int16_t*, kChannelCount> columns;
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        // Each column points at one word, and with a count of 1 only index 0 of each is read.
        columns[c] = &words[c];
    }
    std::array<double, kDerivedCount> values;
    std::array<double*, kDerivedCount> out;
    for (std::size_t k = 0; k < kDerivedCount; ++k) {
        out[k] = &values[k];
    }
    EvaluateBlock(columns, 1, out);
    return values;
}

void DerivedEvaluator::EvaluateBlock(const std::array<const std::int16_t*, kChannelCount>& words,
                                     std::size_t count,
                                     const std::array<double*, kDerivedCount>& out) const {
    // Word pairs read the raw words directly, so only the channels a program reads need scaled
    // columns; the others are skipped and never read.
    std::array<bool, kChannelCount> needed{};
    for (const auto& program : programs_) {
        if (program) {
            for (std::size_t c = 0; c < kChannelCount; ++c) {
                needed[c] = needed[c] || program->Reads()[c];
            }
        }
    }
    DerivedProgram::Columns variables;
    for (std::size_t v = 0; v < DerivedProgram::kVariableCount; ++v) {
        variables[v] = columns_.data() + v * kBlock;
    }
    // For count = 2 * kBlock + 5 there are three passes, the last with n = 5.
    for (std::size_t done = 0; done < count; done += kBlock) {
        const std::size_t n = std::min(kBlock, count - done);
        for (std::size_t c = 0; c < kChannelCount; ++c) {
            if (!needed[c]) {
                continue;
            }
            const ChannelScaling& scaling = scalings_[c];
            const WordReading reading = scaling.Reading();
            const double slope = scaling.Slope();
            const double offset = scaling.Offset;
            double* to = columns_.data() + c * kBlock;
            const std::int16_t* from = words[c] + done;
            for (std::size_t i = 0; i < n; ++i) {
                // This is ChannelScaling::Value, with the reading, slope and offset taken out of
                // the loop.
                to[i] = slope * reading.Value(from[i]) + offset;
            }
        }
        // The order matters: D(k) is in its column before D(k + 1) runs, so later expressions see
        // this pass's values.
        for (std::size_t k = 0; k < kDerivedCount; ++k) {
            const DerivedChannel& channel = channels_[k];
            double* to = columns_.data() + (kChannelCount + k) * kBlock;
            // A pair whose FirstChannel has no neighbour falls through. It has no program, so it
            // gets NaN.
            if (channel.Kind == DerivedKind::WordPair && IsPairStart(channel.FirstChannel)) {
                const auto first = static_cast<std::size_t>(channel.FirstChannel);
                const std::int16_t* a = words[first] + done;
                const std::int16_t* b = words[first + 1] + done;
                for (std::size_t i = 0; i < n; ++i) {
                    to[i] = WordPairValue(channel.Type, channel.HighWordFirst, a[i], b[i]);
                }
            } else if (programs_[k]) {
                programs_[k]->Run(variables, n, to);
            } else {
                // NaN fills the column of an Off slot or a failed expression, so a later
                // expression reading it gets NaN, not stale values.
                std::fill_n(to, n, kNaN);
            }
            // A null output skips only the copy; the column is still computed for the slots after
            // it.
            if (out[k] != nullptr) {
                std::copy_n(to, n, out[k] + done);
            }
        }
    }
}

}  // namespace tracelet
