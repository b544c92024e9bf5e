/*
 * An event filter on the send box turns plain Up and Down presses into history requests once the
 * caret is on the first or last line. The filter is a child of the edit, so it lives as long as
 * the edit.
 */
#include "SendBoxKeys.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace tracelet {

SendBoxKeys::SendBoxKeys(QPlainTextEdit& edit) : QObject(&edit), edit_(edit) {
    edit.installEventFilter(this);
}

bool SendBoxKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &edit_ || event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // Shift selects and Ctrl scrolls; only the plain keys browse.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    const bool up = key->key() == Qt::Key_Up;
    if (!up && key->key() != Qt::Key_Down) {
        return false;
    }
    QTextCursor probe = edit_.textCursor();
    // A copy of the cursor tests the move without touching the caret: true means the caret can
    // still go that way, so the key moves it as usual.
    if (probe.movePosition(up ? QTextCursor::Up : QTextCursor::Down)) {
        return false;
    }
    if (up) {
        emit OlderRequested();
    } else {
        emit NewerRequested();
    }
    // The key is consumed, so the edit never sees it.
    return true;
}

}  // namespace tracelet
