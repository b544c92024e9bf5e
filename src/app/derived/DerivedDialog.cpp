/*
 * Builds one tab per derived channel, each with kind, source settings, title, unit and colour, and
 * converts between those widgets and a DerivedChannels value. Show fills the widgets, Channels
 * reads them back, and Update re-checks every expression, showing errors and enabling Ok only when
 * all pass. A row's colour lives in its rgb field, not in a widget, and changes only through the
 * colour picker. Edit runs the dialog modally from the given set and returns the edited set on Ok.
 */
#include "DerivedDialog.h"

#include "measure/DerivedEvaluator.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tracelet {

namespace {

// The kinds as the box lists them, in the order of DerivedKind.
const char* const kKindNames[] = {"Off", "Word pair", "Expression"};
// Index order matters: Channels casts the type box index straight to PairType, and index 1 of the
// order box means high word first.
const char* const kTypeNames[] = {"int32", "uint32", "float32"};
const char* const kOrderNames[] = {"Low word first", "High word first"};

// Numbers from 1: prefix "DerivedKind" with k = 0 gives "DerivedKind1".
QString Name(const char* prefix, std::size_t k) {
    return QLatin1String(prefix) + QString::number(k + 1);
}

QComboBox* Box(const QString& objectName, std::initializer_list<QString> items) {
    auto* box = new QComboBox;
    box->setObjectName(objectName);
    for (const QString& item : items) {
        box->addItem(item);
    }
    return box;
}

}  // namespace

DerivedDialog::DerivedDialog(QWidget* parent)
    : QDialog(parent),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel)) {
    setObjectName(QStringLiteral("DerivedDialog"));
    setWindowTitle(QStringLiteral("Derived Channels"));
    auto* tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("DerivedTabs"));
    for (std::size_t k = 0; k < kDerivedCount; ++k) {
        tabs->addTab(BuildRow(k), DerivedName(k));
    }
    auto* help = new QLabel(QStringLiteral(
        "Expressions use CH1..CH4 (their scaled values), earlier derived channels (D1 in D2), "
        "numbers, + - * / ^, comparisons and functions such as sqrt, abs, sin, atan2, min, max."));
    help->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(help);
    layout->addWidget(buttons_);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Gives every row a definite state before the first Edit.
    Show(DefaultDerivedChannels());
}

QWidget* DerivedDialog::BuildRow(std::size_t k) {
    Row& row = rows_[k];
    row.kind = Box(Name("DerivedKind", k), {kKindNames[0], kKindNames[1], kKindNames[2]});
    // The index is stored as FirstChannel, so index 0 is CH1+CH2.
    row.pair = Box(Name("DerivedPair", k), {QStringLiteral("CH1+CH2"), QStringLiteral("CH2+CH3"),
                                            QStringLiteral("CH3+CH4")});
    row.type = Box(Name("DerivedType", k), {kTypeNames[0], kTypeNames[1], kTypeNames[2]});
    row.order = Box(Name("DerivedOrder", k), {kOrderNames[0], kOrderNames[1]});
    row.expression = new QLineEdit;
    row.expression->setObjectName(Name("DerivedExpression", k));
    row.expression->setPlaceholderText(QStringLiteral("sqrt(CH1^2 + CH2^2)"));
    row.error = new QLabel;
    row.error->setObjectName(Name("DerivedError", k));
    row.error->setStyleSheet(QStringLiteral("color: #C00000"));
    row.error->setWordWrap(true);
    row.title = new QLineEdit;
    row.title->setObjectName(Name("DerivedTitle", k));
    row.title->setPlaceholderText(DerivedName(k));
    row.unit = new QLineEdit;
    row.unit->setObjectName(Name("DerivedUnit", k));
    row.unit->setMaxLength(16);
    row.colour = new QPushButton;
    row.colour->setObjectName(Name("DerivedColour", k));

    auto* pairPage = new QWidget;
    auto* pairForm = new QFormLayout(pairPage);
    pairForm->addRow(QStringLiteral("Channels"), row.pair);
    pairForm->addRow(QStringLiteral("Read as"), row.type);
    pairForm->addRow(QStringLiteral("Word order"), row.order);
    auto* expressionPage = new QWidget;
    auto* expressionForm = new QFormLayout(expressionPage);
    expressionForm->addRow(QStringLiteral("Expression"), row.expression);
    expressionForm->addRow(QString(), row.error);
    row.source = new QStackedWidget;
    // Page order matches the kind box, since Update picks the page by the kind's index: 0 off, 1
    // word pair, 2 expression.
    row.source->addWidget(new QWidget);  // off: nothing to choose
    row.source->addWidget(pairPage);
    row.source->addWidget(expressionPage);

    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("Kind"), row.kind);
    form->addRow(row.source);
    form->addRow(QStringLiteral("Title"), row.title);
    form->addRow(QStringLiteral("Unit"), row.unit);
    form->addRow(QStringLiteral("Colour"), row.colour);

    // Only kind and expression edits rerun Update; the other fields are read whenever Channels is
    // next called.
    connect(row.kind, &QComboBox::currentIndexChanged, this, &DerivedDialog::Update);
    connect(row.expression, &QLineEdit::textChanged, this, &DerivedDialog::Update);
    // k is captured by value, so each button opens the picker for its own row.
    connect(row.colour, &QPushButton::clicked, this, [this, k] { PickColour(k); });
    return page;
}

std::optional<DerivedChannels> DerivedDialog::Edit(const DerivedChannels& current) {
    Show(current);
    // Cancel, Escape or closing the window all end exec with Rejected, so nothing is returned and
    // the caller changes nothing.
    if (exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return Channels();
}

DerivedChannels DerivedDialog::Channels() const {
    DerivedChannels channels;
    for (std::size_t k = 0; k < kDerivedCount; ++k) {
        const Row& row = rows_[k];
        DerivedChannel& channel = channels[k];
        channel.Kind = static_cast<DerivedKind>(row.kind->currentIndex());
        channel.FirstChannel = row.pair->currentIndex();
        channel.Type = static_cast<PairType>(row.type->currentIndex());
        channel.HighWordFirst = row.order->currentIndex() == 1;
        // Leading and trailing spaces are cut from the expression; title and unit are kept as
        // typed.
        channel.Expression = row.expression->text().trimmed();
        channel.Title = row.title->text();
        channel.Unit = row.unit->text();
        channel.Rgb = row.rgb;
    }
    return channels;
}

void DerivedDialog::Show(const DerivedChannels& channels) {
    for (std::size_t k = 0; k < kDerivedCount; ++k) {
        const Row& row = rows_[k];
        const DerivedChannel& channel = channels[k];
        // Setting the kind and the expression fires Update while later rows still hold old values;
        // the closing Update leaves the errors and the Ok button right for the whole set, also
        // when no signal fired.
        row.kind->setCurrentIndex(static_cast<int>(channel.Kind));
        row.pair->setCurrentIndex(channel.FirstChannel);
        row.type->setCurrentIndex(static_cast<int>(channel.Type));
        row.order->setCurrentIndex(channel.HighWordFirst ? 1 : 0);
        row.expression->setText(channel.Expression);
        row.title->setText(channel.Title);
        row.unit->setText(channel.Unit);
        ShowColour(k, channel.Rgb);
    }
    Update();
}

void DerivedDialog::ShowColour(std::size_t k, std::uint32_t rgb) {
    Row& row = rows_[k];
    row.rgb = rgb;
    // name() gives "#rrggbb", shown upper case; the text is black on a colour lighter than 128,
    // else white: 0xFFFFFF (lightness 255) gets black, 0x000080 (lightness 64) white.
    const QString name = QColor::fromRgb(rgb).name();
    row.colour->setText(name.toUpper());
    row.colour->setStyleSheet(QStringLiteral("background-color: %1; color: %2")
                                  .arg(name, QColor::fromRgb(rgb).lightness() > 128
                                                 ? QStringLiteral("black")
                                                 : QStringLiteral("white")));
}

void DerivedDialog::PickColour(std::size_t k) {
    const QColor picked = QColorDialog::getColor(
        QColor::fromRgb(rows_[k].rgb), this, QStringLiteral("Colour of %1").arg(DerivedName(k)));
    // A cancelled picker returns an invalid colour and the row keeps its own; the mask drops the
    // alpha byte of the QRgb.
    if (picked.isValid()) {
        ShowColour(k, picked.rgb() & 0xFFFFFF);
    }
}

void DerivedDialog::Update() {
    const DerivedChannels channels = Channels();
    bool allCompile = true;
    for (std::size_t k = 0; k < kDerivedCount; ++k) {
        const Row& row = rows_[k];
        row.source->setCurrentIndex(row.kind->currentIndex());
        // Each check is given the whole edited set and the row's index, not that row alone.
        const std::optional<QString> error = DerivedEvaluator::ExpressionError(channels, k);
        row.error->setText(error.value_or(QString()));
        row.error->setVisible(error.has_value());
        allCompile = allCompile && !error;
    }
    // Ok is enabled only when no row reports an error, so an accepted dialog never returns an
    // expression that failed its check.
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(allCompile);
}

}  // namespace tracelet
