#pragma once

#include <QString>

class QPlainTextEdit;

namespace tracelet {

// The display keeps about this many lines: one holding more is emptied before the next append.
inline constexpr int kMaxDisplayedLines = 101;

// Lines as the display shows them: every wrapped piece counts, an empty last line does not.
int DisplayedLineCount(const QPlainTextEdit& display);

// Empties the display when it holds more than kMaxDisplayedLines lines.
void ApplyClearingRule(QPlainTextEdit& display);

// The clearing rule, then the text at the very end whatever the caret, with no line break added.
// A display scrolled to its end follows the new text; one the user scrolled back stays put.
void AppendToDisplay(QPlainTextEdit& display, const QString& text);

}  // namespace tracelet
