/*
 * Adds picture export and copying to the window: File > "Export Picture..." and a new Edit menu
 * holding "Copy Picture". Both draw through one PlotPicture built on the plot and the series.
 * Export runs the dialog, keeps its palette and docks choices in print_ and includeDocks_, then
 * asks for a file and calls Write. Copy reuses those kept choices, at the plot's current size,
 * through Defaults. Write picks PNG or SVG by the file's extension and takes empty output to mean
 * the picture was too large. Each failure is reported with a message.
 */
#include "PictureControls.h"

#include "app/window/WindowParts.h"
#include "common/UserDialogs.h"
#include "files/AtomicSave.h"
#include "files/FileMessages.h"
#include "plot/PlotModel.h"

#include <QAction>
#include <QClipboard>
#include <QDockWidget>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace tracelet {

namespace {

// The save dialog offers PNG and SVG, with png as the default extension.
const FileDialogOptions kPictureDialog{QStringLiteral("PNG (*.png)|*.png|SVG (*.svg)|*.svg"),
                                       QStringLiteral("png"), true};

// An Edit menu right after File: the window has none of its own.
QMenu& AddEditMenu(QMainWindow& window, QMenu& file) {
    auto* edit = new QMenu(QStringLiteral("&Edit"), &window);
    edit->setObjectName(QStringLiteral("Edit1"));
    const QList<QAction*> entries = window.menuBar()->actions();
    // Looks up File's entry in the menu bar. The new menu goes before the entry that follows File,
    // or at the end when File is missing or last.
    const qsizetype after = entries.indexOf(file.menuAction());
    if (after >= 0 && after + 1 < entries.size()) {
        window.menuBar()->insertMenu(entries[after + 1], edit);
    } else {
        window.menuBar()->addMenu(edit);
    }
    return *edit;
}

QString TooLargeText(QSize size) {
    return QStringLiteral(
               "A picture of %1 x %2 pixels could not be made: not enough memory. "
               "Choose a smaller size.")
        .arg(size.width())
        .arg(size.height());
}

}  // namespace

PictureControls::PictureControls(const WindowParts& window, Parts parts)
    : QObject(&window.window),
      window_(window.window),
      parts_(parts),
      picture_(parts.plot, parts.series),
      dialog_(new ExportPictureDialog(&window.window)) {
    auto* exportPicture = new QAction(QStringLiteral("Export Picture..."), this);
    exportPicture->setObjectName(QStringLiteral("ExportPicture"));
    exportPicture->setStatusTip(QStringLiteral("Save the plot as a PNG or SVG picture"));
    connect(exportPicture, &QAction::triggered, this, &PictureControls::ExportPicture);
    // Inserted before the fileEntriesEnd marker, so the entry sits among the File menu's own
    // entries.
    window.file.insertAction(&window.fileEntriesEnd, exportPicture);

    auto* copyPicture = new QAction(QStringLiteral("Copy Picture"), this);
    copyPicture->setObjectName(QStringLiteral("CopyPicture"));
    copyPicture->setStatusTip(QStringLiteral("Put a picture of the plot on the clipboard"));
    connect(copyPicture, &QAction::triggered, this, &PictureControls::CopyPicture);
    AddEditMenu(window.window, window.file).addAction(copyPicture);
}

PictureChoice PictureControls::Defaults() const {
    // The size always comes from the plot as it is now; only the palette and the docks choice are
    // remembered from the last export.
    return {parts_.plot.PlotSize(), print_, includeDocks_};
}

std::vector<QWidget*> PictureControls::OpenDocks() const {
    std::vector<QWidget*> docks;
    // Only docks that are visible at this moment go into the picture.
    for (QDockWidget* dock : window_.findChildren<QDockWidget*>()) {
        if (dock->isVisible()) {
            docks.push_back(dock);
        }
    }
    return docks;
}

void PictureControls::ExportPicture() {
    const std::optional<PictureChoice> choice = dialog_->Edit(Defaults());
    if (!choice) {
        return;
    }
    // The choices are kept before the file dialog, so cancelling the file dialog still keeps them
    // for the next export or copy.
    print_ = choice->print;
    includeDocks_ = choice->includeDocks;
    if (const std::optional<QString> path = parts_.dialogs.AskSaveFileName(kPictureDialog)) {
        Write(*path, *choice);
    }
}

bool PictureControls::Write(const QString& path, const PictureChoice& choice) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The suffix is lower-cased, so "plot.PNG" is accepted; any other suffix, or none, is refused
    // before anything is drawn.
    if (suffix != u"png" && suffix != u"svg") {
        parts_.dialogs.ShowMessage(
            QStringLiteral("A picture is saved as .png or .svg; \"%1\" is neither.").arg(path),
            kFileErrorTitle);
        return false;
    }
    const PlotPalette palette = choice.print ? PlotPalette::Print() : PlotPalette::Screen();
    const std::vector<QWidget*> docks = choice.includeDocks ? OpenDocks() : std::vector<QWidget*>{};
    const QByteArray bytes = suffix == u"svg" ? picture_.Svg(choice.size, palette, docks)
                                              : picture_.Png(choice.size, palette, docks);
    if (bytes.isEmpty()) {
        // A picture too large for the memory at hand comes out empty; no file is better than an
        // empty one that looks saved.
        parts_.dialogs.ShowMessage(TooLargeText(choice.size), kFileErrorTitle);
        return false;
    }
    const SaveResult saved = SaveAtomically(path, bytes);
    // A failed save shows the text that SaveAtomically gives; the return value tells the caller
    // whether the file was written.
    if (!saved) {
        parts_.dialogs.ShowMessage(saved.ErrorText, kFileErrorTitle);
    }
    return saved.Ok;
}

void PictureControls::CopyPicture() {
    const PictureChoice choice = Defaults();
    // Draws with the same palette and docks rules as Write, but as an image instead of encoded
    // bytes.
    const QImage image =
        picture_.Image(choice.size, choice.print ? PlotPalette::Print() : PlotPalette::Screen(),
                       choice.includeDocks ? OpenDocks() : std::vector<QWidget*>{});
    // A null image is treated like empty bytes in Write; the message has no file error title,
    // since no file is involved.
    if (image.isNull()) {
        parts_.dialogs.ShowMessage(TooLargeText(choice.size));
        return;
    }
    QGuiApplication::clipboard()->setImage(image);
}

}  // namespace tracelet
