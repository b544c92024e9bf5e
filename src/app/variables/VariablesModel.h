#pragma once

#include "symbols/VariableFilter.h"
#include "symbols/WordRows.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <memory>
#include <vector>

namespace tracelet {

// The Variables view's table: the rows that match the filter text, in the order of the sorted
// column. Only indices are kept per view, so a listing of hundreds of thousands of rows filters
// and sorts without copying a row.
class VariablesModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { Name, Address, Size, Type, Source, Reads, ColumnCount };
    static constexpr char kMimeType[] = "application/x-tracelet-variable";

    explicit VariablesModel(QObject* parent = nullptr);
    ~VariablesModel() override;

    void SetRows(VariableRows rows);
    const VariableRows& Rows() const { return rows_; }
    void SetFilterText(const QString& text);
    // The index into Rows() of a table row.
    std::uint32_t RowAt(int tableRow) const { return visible_[static_cast<std::size_t>(tableRow)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

  signals:
    // A new listing replaced the rows (not emitted when only the filter or the order changes).
    void RowsReplaced();

  private:
    void Refilter();

    VariableRows rows_;
    std::unique_ptr<VariableFilter> filter_;
    QString filterText_;
    std::vector<std::uint32_t> sorted_;   // every row, in the sorted column's order
    std::vector<std::uint32_t> visible_;  // the matching ones among them
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

}  // namespace tracelet
