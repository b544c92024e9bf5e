#pragma once

#include "measure/ChannelScaling.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace tracelet {

// A channel's word format, gain, offset and unit. OK is offered only while gain and offset are
// numbers; a line below shows what the largest word reads as, so the user sees the effect.
class ChannelScalingDialog : public QDialog {
    Q_OBJECT
  public:
    explicit ChannelScalingDialog(QWidget* parent = nullptr);

    // Shows `current` for the channel and returns the new scaling when the user accepts.
    std::optional<ChannelScaling> Edit(const QString& channelName, const ChannelScaling& current);

    // The scaling the controls describe, when valid.
    std::optional<ChannelScaling> Scaling() const;

  private:
    void Show(const ChannelScaling& scaling);
    void Update();

    QComboBox* format_;
    QCheckBox* signed_;
    QSpinBox* fractionBits_;
    QLineEdit* gain_;
    QLineEdit* offset_;
    QLineEdit* unit_;
    QLabel* preview_;
    QDialogButtonBox* buttons_;
    ChannelScaling edited_;  // what Edit started from: its bit-field stays
};

}  // namespace tracelet
