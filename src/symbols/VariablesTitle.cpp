#include "VariablesTitle.h"

namespace tracelet {

QString FitTitle(const std::string& name, int length) {
    // After the last member dot or scope "::" (a half's single ":" stays with its name).
    const std::size_t dot = name.rfind('.');
    const std::size_t scope = name.rfind("::");
    std::size_t start = dot == std::string::npos ? 0 : dot + 1;
    if (scope != std::string::npos && scope + 2 > start) {
        start = scope + 2;
    }
    const QString last = QString::fromStdString(name.substr(start));
    if (last.size() <= length) {
        return last;
    }
    // The suffix tells elements and halves apart, so it stays whole when it leaves room.
    const qsizetype bracket = last.indexOf(QLatin1Char('['));
    const qsizetype colon = last.indexOf(QLatin1Char(':'));
    const qsizetype suffixStart = bracket >= 0 ? bracket : colon;
    const QString suffix = suffixStart > 0 ? last.mid(suffixStart) : QString();
    const qsizetype stem = length - 1 - suffix.size();
    if (stem < 2) {
        return last.left(length - 1) + QLatin1Char('~');
    }
    return last.left(stem) + QLatin1Char('~') + suffix;
}

}  // namespace tracelet
