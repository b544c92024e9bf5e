/*
 * Shows the tool's messages on standard error, one line each, counting every ShowMessage call;
 * usage errors print UsageErrorText and are not counted.
 */
#include "StderrDialogs.h"

#include "CliOptions.h"

#include <cstdio>

namespace tracelet::cli {

void StderrDialogs::ShowMessage(const QString& text, const QString& title, MessageButtons) {
    ++count_;
    const QString line = title.isEmpty() ? text : title + QStringLiteral(": ") + text;
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

void StderrDialogs::ShowUsageError(const QString& text) {
    std::fputs(UsageErrorText(text).toLocal8Bit().constData(), stderr);
}

}  // namespace tracelet::cli
