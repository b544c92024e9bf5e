#pragma once

#include "measure/DerivedChannel.h"

#include <QDialog>

#include <array>
#include <optional>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace tracelet {

// The four derived channels, one tab each: what the channel is (off, a word pair, an
// expression), its title, unit and colour. An expression that does not compile shows muparser's
// message and position under it, and OK waits until every expression compiles.
class DerivedDialog : public QDialog {
    Q_OBJECT
  public:
    explicit DerivedDialog(QWidget* parent = nullptr);

    // Shows `current` and returns the new definitions when the user accepts.
    std::optional<DerivedChannels> Edit(const DerivedChannels& current);

    // The definitions the controls describe.
    DerivedChannels Channels() const;
    void Show(const DerivedChannels& channels);

  private:
    struct Row {
        QComboBox* kind;
        QStackedWidget* source;  // the pair's controls or the expression's
        QComboBox* pair;
        QComboBox* type;
        QComboBox* order;
        QLineEdit* expression;
        QLabel* error;
        QLineEdit* title;
        QLineEdit* unit;
        QPushButton* colour;
        std::uint32_t rgb;
    };

    QWidget* BuildRow(std::size_t k);
    void ShowColour(std::size_t k, std::uint32_t rgb);
    void PickColour(std::size_t k);
    // Checks every expression against the channels before it; OK only when all compile.
    void Update();

    std::array<Row, kDerivedCount> rows_{};
    QDialogButtonBox* buttons_;
};

}  // namespace tracelet
