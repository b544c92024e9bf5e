#pragma once

#include "CliOptions.h"
#include "OptionRules.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace tracelet::cli {

// Values of options as the commands read them, and the end of reading a command's arguments.

// What an option's value makes of it: nothing when taken, else the usage error's text.
using Refusal = std::optional<QString>;

QString Text(const QByteArray& value);

std::optional<std::int64_t> ParseWhole(const QString& text);

// Seconds for a timer: more than 0 and at most what a single-shot timer can time.
Refusal ApplySeconds(const QByteArray& value, const char* option, double& seconds);

// The command's options and operands; the help request or usage error that ends it early.
template <typename Options>
std::optional<Command> Read(const QList<QByteArray>& args,
                            std::span<const OptionRule<Options>> rules, Options& options,
                            QList<QByteArray>& operands) {
    QString error;
    switch (ReadArguments(args, rules, options, operands, error)) {
        case ArgumentsRead::Done:
            return std::nullopt;
        case ArgumentsRead::HelpAsked:
            return HelpRequest{};
        case ArgumentsRead::Failed:
            break;
    }
    return UsageError{error};
}

}  // namespace tracelet::cli
