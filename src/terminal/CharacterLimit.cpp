#include "CharacterLimit.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace tracelet {

void LimitCharacters(QPlainTextEdit& edit, int maxCharacters) {
    QObject::connect(&edit, &QPlainTextEdit::textChanged, &edit, [&edit, maxCharacters] {
        // characterCount() includes the document's closing paragraph separator.
        const int excess = edit.document()->characterCount() - 1 - maxCharacters;
        if (excess <= 0) {
            return;
        }
        // Typing and pasting leave the caret after the new text; text set by the program may
        // leave it at the start, and then the tail goes.
        QTextCursor cursor = edit.textCursor();
        if (cursor.position() < excess) {
            cursor.movePosition(QTextCursor::End);
        }
        const int end = cursor.position();
        cursor.setPosition(end - excess);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        edit.setTextCursor(cursor);
    });
}

}  // namespace tracelet
