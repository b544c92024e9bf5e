#include "TerminalDisplay.h"

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

namespace tracelet {

int DisplayedLineCount(const QPlainTextEdit& display) {
    const QTextDocument& document = *display.document();
    // Each block shows at least one line and only an empty last one is not counted, so a long
    // document is known to be over the limit without laying it out.
    if (document.blockCount() > kMaxDisplayedLines + 1) {
        return document.blockCount();
    }
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(document.documentLayout());
    int lines = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (layout != nullptr) {
            layout->ensureBlockLayout(block);
        }
        lines += std::max(1, block.lineCount());
    }
    if (document.lastBlock().length() <= 1 && document.blockCount() > 1) {
        --lines;
    }
    return lines;
}

void ApplyClearingRule(QPlainTextEdit& display) {
    if (DisplayedLineCount(display) > kMaxDisplayedLines) {
        display.clear();
    }
}

void AppendToDisplay(QPlainTextEdit& display, const QString& text) {
    ApplyClearingRule(display);
    QScrollBar* bar = display.verticalScrollBar();
    const bool following = bar->value() == bar->maximum();
    QTextCursor end(display.document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
    if (following) {
        bar->setValue(bar->maximum());
    }
}

}  // namespace tracelet
