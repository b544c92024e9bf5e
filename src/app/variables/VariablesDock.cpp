/*
 * Builds the Variables dock and turns its clicks into requests. The Open button, a double click on
 * a row and the per-channel Assign buttons only emit signals, and each carries a row index into
 * the model's full listing rather than a table row, so receivers never see filter or sort
 * positions. The filter box feeds the model directly, and the table reads, sorts and drags through
 * that model. The Name column is re-fitted each time the model reports a new listing, and the
 * Assign buttons are enabled only while a row is selected.
 */
#include "VariablesDock.h"

#include "VariablesModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace tracelet {

namespace {

// Widest the Name column grows to fit its longest name, in average characters; longer names
// are elided in the middle, where nesting repeats least, and shown whole in their tooltip.
constexpr int kMaxNameCharacters = 64;

// Widens only the Name column's eliding to the middle; every other column keeps the table's left
// elision.
class MiddleElision : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        // The mode is set after the base call, which fills the option from the view and would
        // otherwise overwrite it.
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideMiddle;
    }
};

}  // namespace

VariablesDock::VariablesDock(QWidget* parent)
    : QDockWidget(QStringLiteral("Variables"), parent),
      model_(new VariablesModel(this)),
      fileName_(new QLabel(QStringLiteral("No ELF file open"))),
      filter_(new QLineEdit),
      table_(new QTableView) {
    setObjectName(QStringLiteral("VariablesDock"));
    auto* contents = new QWidget;
    auto* layout = new QVBoxLayout(contents);

    // Only emits OpenRequested; the dock never opens or reads a file itself.
    auto* open = new QPushButton(QStringLiteral("Open ELF..."));
    open->setObjectName(QStringLiteral("OpenElf"));
    open->setToolTip(QStringLiteral("List the variables of the firmware's ELF file"));
    connect(open, &QPushButton::clicked, this, &VariablesDock::OpenRequested);
    fileName_->setObjectName(QStringLiteral("ElfFileName"));
    auto* top = new QHBoxLayout;
    top->addWidget(open);
    top->addWidget(fileName_, 1);
    layout->addLayout(top);

    filter_->setObjectName(QStringLiteral("VariablesFilter"));
    filter_->setPlaceholderText(QStringLiteral("Filter names"));
    filter_->setClearButtonEnabled(true);
    // Each keystroke re-filters the whole listing through the model's reset.
    connect(filter_, &QLineEdit::textChanged, model_, &VariablesModel::SetFilterText);
    layout->addWidget(filter_);

    table_->setObjectName(QStringLiteral("VariablesTable"));
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setDragEnabled(true);
    table_->setDragDropMode(QAbstractItemView::DragOnly);
    // Listing order until a column header is clicked.
    table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // A sort request for column -1 matches none of the model's sort branches, so it keeps listing
    // order.
    table_->setSortingEnabled(true);
    // Fixed row heights keep a long listing from being measured row by row.
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The source (a path) gets the spare width; the other columns are short.
    table_->horizontalHeader()->setSectionResizeMode(VariablesModel::Source, QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(VariablesModel::Reads,
                                                     QHeaderView::ResizeToContents);
    table_->setWordWrap(false);
    // A source path keeps its file name and line, a name its start and end.
    table_->setTextElideMode(Qt::ElideLeft);
    table_->setItemDelegateForColumn(VariablesModel::Name, new MiddleElision(table_));
    // index.row() is a position in the filtered, sorted table; RowAt turns it into the row's index
    // in the full listing.
    connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        emit AssignToFreeRequested(model_->RowAt(index.row()));
    });
    layout->addWidget(table_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("Assign to")));
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        // c counts from 0 while labels count from 1, so button c is CH(c + 1) and emits channel
        // index c.
        assign_[c] = new QPushButton(QStringLiteral("CH%1").arg(c + 1));
        assign_[c]->setObjectName(QStringLiteral("AssignCh%1").arg(c + 1));
        connect(assign_[c], &QPushButton::clicked, this, [this, c] {
            // A click with no selection does nothing, although the button is disabled then anyway.
            if (const auto row = SelectedRow()) {
                emit AssignRequested(*row, c);
            }
        });
        buttons->addWidget(assign_[c]);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    setWidget(contents);

    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &VariablesDock::EnableAssignButtons);
    // A model reset comes with every filter, sort and new listing and clears the selection, so the
    // buttons are re-checked then too.
    connect(model_, &QAbstractItemModel::modelReset, this, &VariablesDock::EnableAssignButtons);
    connect(model_, &VariablesModel::RowsReplaced, this, &VariablesDock::FitNameColumn);
    // Starts with every Assign button disabled, since nothing is selected yet.
    EnableAssignButtons();
}

void VariablesDock::FitNameColumn() {
    const std::vector<Variable>& rows = model_->Rows().Rows;
    // Picks the longest name by its length in bytes, not its drawn width.
    const auto longest = std::max_element(
        rows.begin(), rows.end(),
        [](const Variable& a, const Variable& b) { return a.Name.size() < b.Name.size(); });
    // An empty listing leaves the column's width as it was.
    if (longest == rows.end()) {
        return;
    }
    const QFontMetrics metrics(table_->font());
    // Example: with a focus margin of 1 px the margin is 10 px, so a name drawn 300 px wide asks
    // for 310 px; with an average character of 7 px the cap is 448 px.
    const int margin = 2 * table_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
    const int width = metrics.horizontalAdvance(QString::fromStdString(longest->Name)) + margin;
    table_->setColumnWidth(VariablesModel::Name,
                           std::min(width, metrics.averageCharWidth() * kMaxNameCharacters));
}

void VariablesDock::ShowFileName(const QString& name) {
    fileName_->setText(name);
    fileName_->setToolTip(name);
}

void VariablesDock::AddRowAction(QAction& action) {
    // The table then shows its own actions as its right-click menu; the dock keeps only a pointer
    // to the action.
    table_->setContextMenuPolicy(Qt::ActionsContextMenu);
    table_->addAction(&action);
}

std::optional<std::uint32_t> VariablesDock::SelectedRow() const {
    // With single selection of whole rows this holds at most one index.
    const QModelIndexList rows = table_->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    return model_->RowAt(rows.front().row());
}

void VariablesDock::EnableAssignButtons() {
    const bool selected = SelectedRow().has_value();
    for (QPushButton* button : assign_) {
        button->setEnabled(selected);
    }
}

}  // namespace tracelet
