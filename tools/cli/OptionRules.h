#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>

namespace tracelet::cli {

// One option of a command, as the usage shows it and as it is read: every option takes a value.
template <typename Options>
struct OptionRule {
    std::string_view name;  // "--baud"
    // The option in the command's usage line, such as "[--baud N]"; empty when another option's
    // text shows it too.
    std::string_view usage;
    // Puts the value into the options; the text of a usage error when the value is wrong.
    std::optional<QString> (*apply)(const QByteArray& value, Options& options);
};

// How reading a command's arguments ended.
enum class ArgumentsRead { Done, HelpAsked, Failed };

// Reads a command's arguments against its options, in any order: an argument that starts with
// "--" names an option and the next one is its value; "-h" or "--help" asks for help; any other
// argument is an operand (a file name, in order). After "--" every argument is an operand, for a
// file whose name starts with "--".
template <typename Options>
ArgumentsRead ReadArguments(const QList<QByteArray>& args,
                            std::span<const OptionRule<Options>> rules, Options& options,
                            QList<QByteArray>& operands, QString& error) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QByteArray& argument = args[i];
        if (argument == "--") {
            operands += args.mid(i + 1);
            break;
        }
        if (argument == "-h" || argument == "--help") {
            return ArgumentsRead::HelpAsked;
        }
        if (!argument.startsWith("--")) {
            operands.append(argument);
            continue;
        }
        const QString name = QString::fromLocal8Bit(argument);
        const auto rule = std::find_if(rules.begin(), rules.end(), [&](const auto& candidate) {
            return std::string_view(argument.constData(), argument.size()) == candidate.name;
        });
        if (rule == rules.end()) {
            error = QStringLiteral("unknown option '%1'").arg(name);
            return ArgumentsRead::Failed;
        }
        if (i + 1 >= args.size()) {
            error = QStringLiteral("%1 needs a value").arg(name);
            return ArgumentsRead::Failed;
        }
        if (auto refused = rule->apply(args[++i], options)) {
            error = std::move(*refused);
            return ArgumentsRead::Failed;
        }
    }
    return ArgumentsRead::Done;
}

// "  tracelet-cli NAME OPERANDS" and the options' usage texts, wrapped into indented lines of at
// most 80 characters, each line ending in a line feed.
QString UsageLines(std::string_view command, std::string_view operands,
                   const QList<std::string_view>& optionTexts);

template <typename Options>
QString UsageLines(std::string_view command, std::string_view operands,
                   std::span<const OptionRule<Options>> rules) {
    QList<std::string_view> texts;
    for (const auto& rule : rules) {
        if (!rule.usage.empty()) {
            texts.append(rule.usage);
        }
    }
    return UsageLines(command, operands, texts);
}

}  // namespace tracelet::cli
