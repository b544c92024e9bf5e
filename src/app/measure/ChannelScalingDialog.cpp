/*
 * Edits one channel's ChannelScaling. Edit loads the given scaling into the controls through Show
 * and runs the dialog modally. Every change to a control calls Update, which rebuilds the scaling
 * through Scaling, enables OK only when that succeeds, and writes either an error or the range of
 * values into the preview line. The combo's entries follow kFormats, so a combo index and a
 * kFormats index always name the same format. Only the custom format lets the user set signedness
 * and fraction bits; for the other formats, ApplyFormat sets both.
 */
#include "ChannelScalingDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace tracelet {

namespace {

// Room a title bar takes besides its text: the window icon and the close button, with margins.
constexpr int kTitleBarExtras = 120;

// Example: a caption 200 pixels wide in the bold font asks for 320 pixels, the extra 120 leaving
// room for the icon, the close button and the margins.
int CaptionWidth(const QString& caption) {
    QFont font = QApplication::font();
    font.setBold(true);  // many window managers draw the caption bold
    return QFontMetrics(font).horizontalAdvance(caption) + kTitleBarExtras;
}

constexpr WordFormat kFormats[] = {WordFormat::Signed16, WordFormat::Unsigned16, WordFormat::Q15,
                                   WordFormat::Q8_8, WordFormat::Custom};

}  // namespace

ChannelScalingDialog::ChannelScalingDialog(QWidget* parent)
    : QDialog(parent),
      format_(new QComboBox),
      signed_(new QCheckBox(QStringLiteral("Signed"))),
      fractionBits_(new QSpinBox),
      gain_(new QLineEdit),
      offset_(new QLineEdit),
      unit_(new QLineEdit),
      preview_(new QLabel),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel)) {
    setObjectName(QStringLiteral("ChannelScalingDialog"));
    format_->setObjectName(QStringLiteral("FormatBox"));
    signed_->setObjectName(QStringLiteral("SignedBox"));
    fractionBits_->setObjectName(QStringLiteral("FractionBitsBox"));
    gain_->setObjectName(QStringLiteral("GainEdit"));
    offset_->setObjectName(QStringLiteral("OffsetEdit"));
    unit_->setObjectName(QStringLiteral("UnitEdit"));
    preview_->setObjectName(QStringLiteral("PreviewLabel"));
    for (WordFormat format : kFormats) {
        format_->addItem(FormatName(format));
    }
    fractionBits_->setRange(0, ChannelScaling::kMaxFractionBits);
    unit_->setMaxLength(16);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Word format"), format_);
    form->addRow(QString(), signed_);
    form->addRow(QStringLiteral("Fraction bits"), fractionBits_);
    form->addRow(QStringLiteral("Gain"), gain_);
    form->addRow(QStringLiteral("Offset"), offset_);
    form->addRow(QStringLiteral("Unit"), unit_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(preview_);
    layout->addWidget(buttons_);

    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // activated fires only on a user's choice, not on the setCurrentIndex call in Show. The lambda
    // runs the chosen format over the current checkbox and spin box values and writes the result
    // back, so the disabled controls show what a named format implies.
    connect(format_, &QComboBox::activated, this, [this](int index) {
        ChannelScaling scaling;
        scaling.Signed = signed_->isChecked();
        scaling.FractionBits = fractionBits_->value();
        ApplyFormat(kFormats[index], scaling);
        signed_->setChecked(scaling.Signed);
        fractionBits_->setValue(scaling.FractionBits);
        Update();
    });
    for (QLineEdit* edit : {gain_, offset_, unit_}) {
        connect(edit, &QLineEdit::textChanged, this, &ChannelScalingDialog::Update);
    }
    connect(fractionBits_, &QSpinBox::valueChanged, this, &ChannelScalingDialog::Update);
    connect(signed_, &QCheckBox::toggled, this, &ChannelScalingDialog::Update);
}

std::optional<ChannelScaling> ChannelScalingDialog::Edit(const QString& channelName,
                                                         const ChannelScaling& current) {
    setWindowTitle(QStringLiteral("Scaling of %1").arg(channelName));
    // Wide enough for the whole caption: a title bar cuts what does not fit, and the channel's
    // title is the part that tells the dialogs of four channels apart.
    setMinimumWidth(CaptionWidth(windowTitle()));
    // Kept so that Scaling can copy the channel's bit shift and bit width into the result
    // unchanged.
    edited_ = current;
    Show(current);
    if (exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // The result is rebuilt from the controls, so it is the scaling the preview last described.
    return Scaling();
}

std::optional<ChannelScaling> ChannelScalingDialog::Scaling() const {
    const std::optional<double> gain = ParseDecimal(gain_->text());
    const std::optional<double> offset = ParseDecimal(offset_->text());
    // A gain of exactly zero is refused, as is text that does not parse; a negative gain passes.
    if (!gain || !offset || *gain == 0.0) {
        return std::nullopt;
    }
    // The named formats set signedness and fraction bits; a custom one takes both as shown. The
    // bit-field a variable gave the channel is not edited here and stays.
    ChannelScaling scaling;
    scaling.BitShift = edited_.BitShift;
    scaling.BitWidth = edited_.BitWidth;
    scaling.Signed = signed_->isChecked();
    scaling.FractionBits = fractionBits_->value();
    // The format is applied after the controls are read, so a named format overrides the checkbox
    // and spin box values.
    ApplyFormat(kFormats[format_->currentIndex()], scaling);
    scaling.Gain = *gain;
    scaling.Offset = *offset;
    scaling.Unit = unit_->text();
    return scaling;
}

void ChannelScalingDialog::Show(const ChannelScaling& scaling) {
    const WordFormat format = FormatOf(scaling);
    format_->setCurrentIndex(static_cast<int>(
        std::find(std::begin(kFormats), std::end(kFormats), format) - std::begin(kFormats)));
    signed_->setChecked(scaling.Signed);
    fractionBits_->setValue(scaling.FractionBits);
    // With 'g' and 17 significant digits, any double is written out in full precision rather than
    // rounded for display.
    gain_->setText(QString::number(scaling.Gain, 'g', 17));
    offset_->setText(QString::number(scaling.Offset, 'g', 17));
    unit_->setText(scaling.Unit);
    Update();
}

void ChannelScalingDialog::Update() {
    const bool custom = kFormats[format_->currentIndex()] == WordFormat::Custom;
    signed_->setEnabled(custom);
    fractionBits_->setEnabled(custom);
    const std::optional<ChannelScaling> scaling = Scaling();
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(scaling.has_value());
    if (!scaling) {
        preview_->setText(
            ParseDecimal(gain_->text()) == 0.0
                ? QStringLiteral("A gain of 0 would read every word as the offset.")
                : QStringLiteral("Gain and offset must be numbers, such as 0.001 or -2.5e3."));
        return;
    }
    // EndValues gives the scaled values at the two ends of the word range, each formatted with the
    // scaling's own Text.
    const auto [low, high] = scaling->EndValues();
    preview_->setText(
        QStringLiteral("Words read from %1 to %2.").arg(scaling->Text(low), scaling->Text(high)));
}

}  // namespace tracelet
