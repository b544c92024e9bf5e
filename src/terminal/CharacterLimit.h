#pragma once

class QPlainTextEdit;

namespace tracelet {

// Keeps the edit at most maxCharacters long, as a line edit's maximum length does: what is typed
// or pasted beyond the limit is dropped at the caret. A line break counts as one character.
void LimitCharacters(QPlainTextEdit& edit, int maxCharacters);

}  // namespace tracelet
