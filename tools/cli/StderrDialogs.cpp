#include "StderrDialogs.h"

#include <cstdio>

namespace tracelet::cli {

void StderrDialogs::ShowMessage(const QString& text, const QString& title, MessageButtons) {
    ++count_;
    const QString line = title.isEmpty() ? text : title + QStringLiteral(": ") + text;
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

}  // namespace tracelet::cli
