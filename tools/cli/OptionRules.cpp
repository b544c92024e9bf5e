/*
 * Builds a command's usage text by packing the command name, its operands and each option's usage
 * text into lines of at most 80 characters. Each continuation line starts with five spaces.
 */
#include "OptionRules.h"

namespace tracelet::cli {

namespace {

constexpr qsizetype kUsageWidth = 80;

QString Text(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString UsageLines(std::string_view command, std::string_view operands,
                   const QList<std::string_view>& optionTexts) {
    QString lines;
    QString line = QStringLiteral("  tracelet-cli ") + Text(command);
    QList<std::string_view> words = optionTexts;
    if (!operands.empty()) {
        words.prepend(operands);
    }
    for (const std::string_view word : words) {
        const QString next = Text(word);
        // A word that would pass the width ends the line: a 75-character line and a 10-character
        // word make 86, so the word starts a new line.
        if (line.size() + 1 + next.size() > kUsageWidth) {
            lines += line + u'\n';
            line = QStringLiteral("     ");
        }
        line += u' ' + next;
    }
    return lines + line + u'\n';
}

}  // namespace tracelet::cli
