/*
 * Lets the user edit one macro in a form and hands back a result only through accept, which
 * validates it. The constructor fills the controls from the macro passed in and also copies it
 * into result_, so a cancelled dialog leaves Result as it was. Edited reads the controls back into
 * a fresh Macro, and accept keeps it only when MacroProblem finds nothing. Clear bypasses that
 * check and accepts an empty Macro, which IsDefined reports as undefined.
 */
#include "MacroDialog.h"

#include "InputText.h"
#include "common/UserDialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tracelet {

namespace {

constexpr int kMaxNameLength = 16;
constexpr int kDefaultPeriodMs = 1000;

}  // namespace

MacroDialog::MacroDialog(const Macro& macro, std::size_t index, UserDialogs& dialogs,
                         QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), result_(macro) {
    setObjectName(QStringLiteral("MacroDialog"));
    setWindowTitle(QStringLiteral("Macro M%1").arg(index + 1));

    nameEdit_ = new QLineEdit(macro.name, this);
    nameEdit_->setObjectName(QStringLiteral("MacroName"));
    // Typing stops at 16 characters.
    nameEdit_->setMaxLength(kMaxNameLength);
    // The placeholder shows the caption an unnamed macro gets, counted from 1 as MacroCaption
    // does.
    nameEdit_->setPlaceholderText(QStringLiteral("M%1").arg(index + 1));

    contentEdit_ = new QPlainTextEdit(macro.content, this);
    contentEdit_->setObjectName(QStringLiteral("MacroContent"));
    contentEdit_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Tab moves focus to the next control instead of being typed into the frame.
    contentEdit_->setTabChangesFocus(true);
    contentEdit_->setFixedHeight(80);
    contentEdit_->setToolTip(
        QStringLiteral("Hexadecimal bytes separated by spaces, or text; a line break in text is "
                       "sent as the terminal's line break choice"));

    hexBox_ = new QCheckBox(QStringLiteral("HEX"), this);
    hexBox_->setObjectName(QStringLiteral("MacroHex"));
    hexBox_->setChecked(macro.format == SendFormat::Hex);
    crcBox_ = new QCheckBox(QStringLiteral("Append CRC16"), this);
    crcBox_->setObjectName(QStringLiteral("MacroCrc"));
    crcBox_->setChecked(macro.crc);

    periodicBox_ = new QCheckBox(QStringLiteral("Repeat every"), this);
    periodicBox_->setObjectName(QStringLiteral("MacroPeriodic"));
    periodicBox_->setChecked(macro.IsPeriodic());
    periodSpin_ = new QSpinBox(this);
    periodSpin_->setObjectName(QStringLiteral("MacroPeriod"));
    periodSpin_->setRange(Macro::kMinPeriodMs, Macro::kMaxPeriodMs);
    periodSpin_->setSuffix(QStringLiteral(" ms"));
    // A one-off macro has period 0, below the spin box's range, so the box starts at 1000 ms in
    // case repeating is switched on.
    periodSpin_->setValue(macro.IsPeriodic() ? macro.periodMs : kDefaultPeriodMs);
    periodSpin_->setEnabled(macro.IsPeriodic());
    // The spin box is enabled only while repeating is ticked, and Edited reads its value only
    // then.
    connect(periodicBox_, &QCheckBox::toggled, periodSpin_, &QSpinBox::setEnabled);

    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(hexBox_);
    formatRow->addWidget(crcBox_);
    formatRow->addStretch();
    auto* periodRow = new QHBoxLayout;
    periodRow->addWidget(periodicBox_);
    periodRow->addWidget(periodSpin_);
    periodRow->addStretch();

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name:"), nameEdit_);
    form->addRow(QStringLiteral("Send:"), contentEdit_);
    form->addRow(QString(), formatRow);
    form->addRow(QString(), periodRow);

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("MacroOk"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("MacroCancel"));
    QPushButton* clear = buttons->addButton(QStringLiteral("Clear"), QDialogButtonBox::ResetRole);
    clear->setObjectName(QStringLiteral("MacroClear"));
    connect(buttons, &QDialogButtonBox::accepted, this, &MacroDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &MacroDialog::reject);
    connect(clear, &QPushButton::clicked, this, [this] {
        // Calls QDialog::accept directly, skipping the override's check, so an empty macro is
        // accepted here.
        result_ = Macro{};
        QDialog::accept();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    contentEdit_->setFocus();
}

Macro MacroDialog::Edited() const {
    Macro macro;
    // Leading and trailing spaces are dropped, so a name of spaces alone becomes empty and the
    // button shows "M<n>".
    macro.name = nameEdit_->text().trimmed();
    // The content is taken exactly as typed, with no trimming.
    macro.content = FrameInputText(*contentEdit_);
    macro.format = hexBox_->isChecked() ? SendFormat::Hex : SendFormat::Text;
    macro.crc = crcBox_->isChecked();
    // With repeating unticked the period is 0, whatever the spin box holds.
    macro.periodMs = periodicBox_->isChecked() ? periodSpin_->value() : 0;
    return macro;
}

void MacroDialog::accept() {
    const Macro macro = Edited();
    if (const QString problem = MacroProblem(macro); !problem.isEmpty()) {
        // The dialog stays open so the macro can be corrected, and result_ keeps its earlier
        // value.
        dialogs_.ShowMessage(problem);
        return;
    }
    result_ = macro;
    QDialog::accept();
}

}  // namespace tracelet
