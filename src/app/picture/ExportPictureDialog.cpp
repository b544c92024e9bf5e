/*
 * The Export Picture dialog. The constructor lays out two size spin boxes, the palette choice and
 * the docks check box. Edit loads a PictureChoice into them, runs the modal loop, and reads them
 * back only when OK is pressed. Palette index 0 means screen colours and 1 means print colours;
 * both directions of Edit rely on that order.
 */
#include "ExportPictureDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

namespace tracelet {

namespace {

// Upper bound for either side in pixels; the spin boxes allow 1 to 16000.
constexpr int kLargestSide = 16000;

}  // namespace

ExportPictureDialog::ExportPictureDialog(QWidget* parent)
    : QDialog(parent),
      width_(new QSpinBox),
      height_(new QSpinBox),
      palette_(new QComboBox),
      includeDocks_(new QCheckBox(QStringLiteral("Include open docks"))) {
    setObjectName(QStringLiteral("ExportPictureDialog"));
    setWindowTitle(QStringLiteral("Export Picture"));
    width_->setObjectName(QStringLiteral("PictureWidth"));
    height_->setObjectName(QStringLiteral("PictureHeight"));
    for (QSpinBox* side : {width_, height_}) {
        side->setRange(1, kLargestSide);
        side->setSuffix(QStringLiteral(" px"));
    }
    palette_->setObjectName(QStringLiteral("PicturePalette"));
    // The order matters: Edit maps `print` to index 1 and reads index 1 back as print.
    palette_->addItems(
        {QStringLiteral("Screen (black background)"), QStringLiteral("Print (white background)")});
    includeDocks_->setObjectName(QStringLiteral("PictureIncludeDocks"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Width"), width_);
    form->addRow(QStringLiteral("Height"), height_);
    form->addRow(QStringLiteral("Colours"), palette_);
    form->addRow(includeDocks_);
    form->addRow(buttons);
}

std::optional<PictureChoice> ExportPictureDialog::Edit(const PictureChoice& current) {
    // A side outside 1..16000 is clamped by the spin box, so the returned size can differ from
    // `current`.
    width_->setValue(current.size.width());
    height_->setValue(current.size.height());
    palette_->setCurrentIndex(current.print ? 1 : 0);
    includeDocks_->setChecked(current.includeDocks);
    // Cancelling returns nothing and leaves the caller's choice as it was.
    if (exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return PictureChoice{QSize(width_->value(), height_->value()), palette_->currentIndex() == 1,
                         includeDocks_->isChecked()};
}

}  // namespace tracelet
