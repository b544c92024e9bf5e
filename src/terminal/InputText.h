#pragma once

#include <QString>

class QPlainTextEdit;

namespace tracelet {

// What the user typed into a frame input, character for character: a typed no-break space stays
// one, and the edit's line and paragraph separators are plain line breaks ('\n').
QString FrameInputText(const QPlainTextEdit& edit);

}  // namespace tracelet
