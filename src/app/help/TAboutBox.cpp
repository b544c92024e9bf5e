/*
 * Builds the modal About dialog: a sunken panel with the program emblem beside the product name
 * and version, and a centred OK button below it that accepts and closes the dialog. The dialog has
 * a fixed size and is centred on the screen once it is built.
 */
#include "TAboutBox.h"

#include "app/window/Icons.h"
#include "widgets/CentreOnScreen.h"

#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tracelet {

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(2);

    auto* programIcon = new QLabel;
    programIcon->setObjectName(QStringLiteral("ProgramIcon"));
    // The label is fixed a little larger than the emblem pixmap drawn for it, and with scaled
    // contents the pixmap is stretched to fill the label.
    programIcon->setFixedSize(65, 57);
    programIcon->setPixmap(MakeEmblem(61, 53));
    programIcon->setScaledContents(true);

    auto* productName = new QLabel(QStringLiteral("Tracelet"));
    productName->setObjectName(QStringLiteral("ProductName"));
    QFont nameFont = productName->font();
    // The name is 1.6 times the label's default point size, so a 9 pt default becomes 14.4 pt.
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.6);
    nameFont.setBold(true);
    productName->setFont(nameFont);
    auto* version = new QLabel(QStringLiteral("Version:V20090206"));
    version->setObjectName(QStringLiteral("Version"));

    auto* texts = new QVBoxLayout;
    texts->addWidget(productName);
    texts->addWidget(version);
    // The stretch keeps the name and version at the top of the panel.
    texts->addStretch();
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->addWidget(programIcon, 0, Qt::AlignTop);
    panelLayout->addSpacing(8);
    panelLayout->addLayout(texts, 1);

    auto* okButton = new QPushButton(QStringLiteral("OK"));
    okButton->setObjectName(QStringLiteral("OKButton"));
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addWidget(okButton, 0, Qt::AlignHCenter);
    setFixedSize(298, 169);
    CentreOnScreen(*this);
}

}  // namespace tracelet
