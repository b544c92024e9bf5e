#pragma once

#include "acquisition/ChannelConfig.h"
#include "measure/WriteValue.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

class QAction;
class QLabel;

namespace tracelet {

class Measurement;
class TargetControls;
class UserDialogs;
class VariablesDock;
class WriteDialog;
struct Variable;
struct WindowParts;
struct WriteResult;

// Writes to the target's memory: "Write..." on a variable of the Variables dock and in each
// channel's DATA box menu. The value is typed in the channel's engineering units when the place
// is a scaled channel's word, else as an integer of the variable's type; a place the ELF file
// does not name, or a const variable, is asked about first. One write at a time, while a run
// speaks the extension; the value read back shows in the status bar.
class WriteControls : public QObject {
    Q_OBJECT
  public:
    struct Parts {
        TargetControls& target;
        VariablesDock& variables;
        const ChannelConfigs& configs;
        Measurement& measurement;
        UserDialogs& dialogs;
    };

    WriteControls(const WindowParts& window, Parts parts);

  private:
    // Where a write goes and what the user is told of it.
    struct Place {
        WriteTarget target;
        QString name;  // the variable's, empty when the ELF file names nothing there
        bool isConst = false;
    };

    void WriteRow();
    void WriteChannel(std::size_t channel);
    std::optional<Place> RowPlace(std::uint32_t row, QString& refusal) const;
    std::optional<Place> ChannelPlace(std::size_t channel, QString& refusal) const;
    std::optional<ChannelScaling> ScalingOfChannelNamed(const QString& name) const;
    void Write(const Place& place);
    void Finished(const WriteResult& result);
    void EnableEntries();

    Parts parts_;
    QAction* rowEntry_;
    std::array<QAction*, kChannelCount> channelEntries_{};
    WriteDialog* dialog_;
    QLabel* readBack_;
    std::optional<Place> pending_;
};

}  // namespace tracelet
