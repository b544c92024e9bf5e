#pragma once

#include "acquisition/ChannelConfig.h"

#include <QDockWidget>

#include <array>
#include <cstdint>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tracelet {

class VariablesModel;

// The Variables view: the ELF file's name and an "Open ELF..." button, a filter box, the table
// of variables and one button per channel. It only shows and asks; the controls act.
class VariablesDock : public QDockWidget {
    Q_OBJECT
  public:
    explicit VariablesDock(QWidget* parent = nullptr);

    VariablesModel& Model() const { return *model_; }
    void ShowFileName(const QString& name);
    // An entry of the table's context menu, acting on the selected row.
    void AddRowAction(QAction& action);
    // The selected row as an index into the model's rows.
    std::optional<std::uint32_t> SelectedRow() const;

  signals:
    void OpenRequested();
    void AssignRequested(std::uint32_t row, std::size_t channel);
    void AssignToFreeRequested(std::uint32_t row);

  private:
    void EnableAssignButtons();
    // Wide enough for the longest name of a new listing, within a bound.
    void FitNameColumn();

    VariablesModel* model_;
    QLabel* fileName_;
    QLineEdit* filter_;
    QTableView* table_;
    std::array<QPushButton*, kChannelCount> assign_{};
};

}  // namespace tracelet
