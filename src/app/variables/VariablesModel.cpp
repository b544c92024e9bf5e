/*
 * Serves the Variables table from a listing kept once in rows_, with two index vectors in front of
 * it: sorted_ holds every row in the chosen column's order and visible_ keeps the ones the filter
 * matches, in that same order. Every sort and every filter change rebuilds visible_ through
 * Refilter, which resets the whole model, so views must treat each change as a new table. Table
 * rows are mapped back through visible_ before any read of rows_, and a drag carries the
 * variable's name rather than its index.
 */
#include "VariablesModel.h"

#include <QBrush>
#include <QFont>
#include <QMimeData>
#include <QPalette>

#include <algorithm>
#include <numeric>

namespace tracelet {

namespace {

QString AddressText(std::uint64_t address) {
    // Example: 0x1A shows as 0000001A, and 0x100000000 needs more than 32 bits, so it shows as
    // 0000000100000000.
    const int digits = address > 0xFFFFFFFFu ? 16 : 8;
    return QStringLiteral("%1").arg(address, digits, 16, QLatin1Char('0')).toUpper();
}

// Ties keep the listing order. Names are compared by their lower-case forms, made once per sort.
bool Before(const Variable& a, const Variable& b, int column) {
    switch (column) {
        case VariablesModel::Address:
            return a.Address < b.Address;
        case VariablesModel::Size:
            return a.Size < b.Size;
        case VariablesModel::Type:
            return a.TypeName < b.TypeName;
        case VariablesModel::Source:
            return a.Source < b.Source;
        default:
            // Name is sorted apart from this function, and Reads is not sorted at all.
            return false;
    }
}

}  // namespace

VariablesModel::VariablesModel(QObject* parent) : QAbstractTableModel(parent) {}

VariablesModel::~VariablesModel() = default;

void VariablesModel::SetRows(VariableRows rows) {
    beginResetModel();
    rows_ = std::move(rows);
    // The filter is built over the new rows, replacing one that indexed the old listing.
    filter_ = std::make_unique<VariableFilter>(rows_.Rows);
    sorted_.resize(rows_.Rows.size());
    std::iota(sorted_.begin(), sorted_.end(), 0u);
    endResetModel();
    // A column chosen earlier is applied to the new listing; sort then re-filters, so both paths
    // end in Refilter.
    if (sortColumn_ >= 0) {
        sort(sortColumn_, sortOrder_);
    } else {
        Refilter();
    }
    emit RowsReplaced();
}

void VariablesModel::SetFilterText(const QString& text) {
    filterText_ = text;
    Refilter();
}

void VariablesModel::Refilter() {
    beginResetModel();
    visible_.clear();
    // Before the first listing there is no filter and the table stays empty.
    if (filter_) {
        // Marks matches by row so the walk below can keep sorted_'s order instead of the filter's.
        std::vector<char> matching(rows_.Rows.size(), 0);
        for (const std::uint32_t row : filter_->Matching(filterText_.toStdString())) {
            matching[row] = 1;
        }
        for (const std::uint32_t row : sorted_) {
            if (matching[row] != 0) {
                visible_.push_back(row);
            }
        }
    }
    endResetModel();
}

int VariablesModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has children.
    return parent.isValid() ? 0 : static_cast<int>(visible_.size());
}

int VariablesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant VariablesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const std::uint32_t row = RowAt(index.row());
    const Variable& variable = rows_.Rows[row];
    const RowRead& read = rows_.Reads[row];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
            case Name:
                return QString::fromStdString(variable.Name);
            case Address:
                return AddressText(variable.Address);
            case Size:
                return QVariant::fromValue(variable.Size);
            case Type:
                return QString::fromStdString(variable.TypeName);
            case Source:
                return QString::fromStdString(variable.Source);
            case Reads:
                return QString::fromStdString(WordReadText(variable, read));
            default:
                return {};
        }
    }
    if (role == Qt::ToolTipRole) {
        // A long nested name may be elided in its column: the tip shows it whole.
        if (index.column() == Name) {
            return QString::fromStdString(variable.Name);
        }
        // Other columns' tips show why a channel cannot read the row when there is a reason,
        // otherwise the same read text as the Reads column.
        const std::string refusal = RefusalText(variable, read);
        return QString::fromStdString(refusal.empty() ? WordReadText(variable, read) : refusal);
    }
    // Rows a channel cannot read are greyed; a byte read with its neighbour stands out.
    if (role == Qt::ForegroundRole && read.Read == WordRead::NotAWord) {
        return QPalette().brush(QPalette::Disabled, QPalette::Text);
    }
    if (role == Qt::FontRole && read.Read == WordRead::Byte && index.column() == Reads) {
        QFont font;
        font.setItalic(true);
        return font;
    }
    return {};
}

QVariant VariablesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // The titles must stay in the order of the Column enum, since section indexes them directly.
    static const char* const kTitles[] = {"Name", "Address", "Size", "Type", "Source", "Reads"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(kTitles[section])
                                                 : QVariant();
}

Qt::ItemFlags VariablesModel::flags(const QModelIndex& index) const {
    return QAbstractTableModel::flags(index) | Qt::ItemIsDragEnabled;
}

void VariablesModel::sort(int column, Qt::SortOrder order) {
    sortColumn_ = column;
    sortOrder_ = order;
    // Every sort starts again from listing order, so stable_sort leaves ties in listing order in
    // both directions.
    std::iota(sorted_.begin(), sorted_.end(), 0u);
    const auto& rows = rows_.Rows;
    if (column == Name) {
        std::vector<std::string> names(rows.size());
        std::transform(rows.begin(), rows.end(), names.begin(),
                       [](const Variable& row) { return LowerCase(row.Name); });
        std::stable_sort(sorted_.begin(), sorted_.end(), [&](std::uint32_t a, std::uint32_t b) {
            // Descending swaps the operands instead of negating the test, so equal names stay
            // equal and their order stable.
            return order == Qt::AscendingOrder ? names[a] < names[b] : names[b] < names[a];
        });
    } else if (column > Name && column < Reads) {
        std::stable_sort(sorted_.begin(), sorted_.end(), [&](std::uint32_t a, std::uint32_t b) {
            return order == Qt::AscendingOrder ? Before(rows[a], rows[b], column)
                                               : Before(rows[b], rows[a], column);
        });
    }
    Refilter();
}

QStringList VariablesModel::mimeTypes() const {
    return {QString::fromLatin1(kMimeType)};
}

QMimeData* VariablesModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty()) {
        return nullptr;
    }
    // A row selection gives one index per column of the same row, so the first index names the
    // variable.
    const QString name = QString::fromStdString(rows_.Rows[RowAt(indexes.front().row())].Name);
    auto* mime = new QMimeData;
    // The name goes under the tracelet type as UTF-8 and as plain text, so other widgets can
    // accept it as text; the caller takes the returned object.
    mime->setData(QString::fromLatin1(kMimeType), name.toUtf8());
    mime->setText(name);
    return mime;
}

}  // namespace tracelet
