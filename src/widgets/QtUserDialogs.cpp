/*
 * Implements UserDialogs with modal Qt dialogs. Each call builds its dialog on the stack, parents
 * it to whichever window is active and blocks in exec(). Both file questions go through
 * RunFileDialog, which reads and updates lastFolder_, so open and save dialogs share one starting
 * folder.
 */
#include "QtUserDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace tracelet {

namespace {

// With no active window this is null and the dialog opens without a parent.
QWidget* DialogParent() {
    return QApplication::activeWindow();
}

}  // namespace

std::optional<QString> QtUserDialogs::RunFileDialog(const FileDialogOptions& options, bool save) {
    QFileDialog dialog(DialogParent());
    // Every file dialog starts where the user last picked a file, whichever dialog that was.
    if (!lastFolder_.isEmpty()) {
        dialog.setDirectory(lastFolder_);
    }
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving allows a name that does not exist yet; opening requires an existing file.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(ToQtFilter(options.filter));
    dialog.setDefaultSuffix(options.defaultSuffix);
    // When options.confirmOverwrite is false, choosing an existing file for saving asks nothing.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.confirmOverwrite);
    dialog.setOption(QFileDialog::ReadOnly, false);
    // Cancelling leaves lastFolder_ unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    const QString chosen = dialog.selectedFiles().constFirst();
    lastFolder_ = QFileInfo(chosen).absolutePath();
    return chosen;
}

// The filter alternates label and patterns separated by '|', and a trailing unpaired part is
// dropped. "Data(*.dat)|*.dat|All|*.*" becomes "Data(*.dat);;All (*.*)".
QString ToQtFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& label = parts[i];
        const QString& patterns = parts[i + 1];
        // "Data(*.dat)" already shows its pattern, and the dialog reads it from there.
        const bool labelShowsPatterns = label.endsWith(u'(' + patterns + u')');
        filters << (labelShowsPatterns ? label : QStringLiteral("%1 (%2)").arg(label, patterns));
    }
    return filters.join(QStringLiteral(";;"));
}

void QtUserDialogs::ShowMessage(const QString& text, const QString& title, MessageButtons buttons) {
    QMessageBox box(DialogParent());
    // An empty title falls back to the application name.
    box.setWindowTitle(title.isEmpty() ? QStringLiteral("Tracelet") : title);
    // Messages carry file and device names; none of them may be taken for markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    // Any value other than OkCancel shows only Ok.
    box.setStandardButtons(buttons == MessageButtons::OkCancel
                               ? QMessageBox::Ok | QMessageBox::Cancel
                               : QMessageBox::Ok);
    box.exec();
}

bool QtUserDialogs::AskYesNo(const QString& text) {
    QMessageBox box(DialogParent());
    box.setWindowTitle(QStringLiteral("Tracelet"));
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // Enter answers No, and closing the box also returns false, since only Yes counts.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtUserDialogs::AskOpenFileName(const FileDialogOptions& options) {
    return RunFileDialog(options, false);
}

std::optional<QString> QtUserDialogs::AskSaveFileName(const FileDialogOptions& options) {
    return RunFileDialog(options, true);
}

}  // namespace tracelet
