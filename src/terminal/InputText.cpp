/*
 * Reads the edit's raw text, whose line breaks are stored as Unicode separators rather than '\n',
 * and turns each separator into '\n'.
 */
#include "InputText.h"

#include <QPlainTextEdit>
#include <QTextDocument>

namespace tracelet {

QString FrameInputText(const QPlainTextEdit& edit) {
    QString text = edit.document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

}  // namespace tracelet
