#pragma once

#include "acquisition/ChannelConfig.h"
#include "measure/MeasureSettings.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>

class QCheckBox;
class QGroupBox;
class QMainWindow;

namespace tracelet {

class AddressEdit;
class DerivedTraces;
class Measurement;
class TitleEdit;
class UserDialogs;
class VariablesDock;
class VariablesFileWatch;
struct ChannelGroup;
struct ElfVariables;
struct WindowParts;

// Channels picked by name from the firmware's ELF file, kept out of the main window: the
// Setup menu's "Variables..." entry and its dock, assigning a variable to a channel (a button,
// a double click, a drag onto the channel's group) and following the file when it is rebuilt.
// Assigning types the address into the channel's edit and leaves it, so the address rules are
// the ones of a typed address; typing an address by hand makes the channel forget the name. A
// 4-byte value goes onto a pair of channels with a derived channel reading them together.
class VariablesControls : public QObject {
    Q_OBJECT
  public:
    struct Parts {
        Measurement& measurement;
        UserDialogs& dialogs;
        DerivedTraces& derived;
    };

    // The entry goes into the Setup menu, the dock below the plot; the channels' groups take
    // variables dropped on them.
    VariablesControls(const WindowParts& window, Parts parts);

    // Lists the file remembered in tracelet.ini if it still reads, quietly otherwise, and moves
    // the channels assigned by name to where the file puts their variables now.
    void OpenRemembered();

    // Assignments from elsewhere (a workspace): remembered, and followed as at start-up.
    void Follow(const VariableAssignments& assignments);

    // Asks for a file and lists it; a file that does not read leaves the listing as it was.
    void OpenClick();
    void Assign(std::uint32_t row, std::size_t channel);
    // The first channel that follows no variable and is unticked or reads address 00000000; a
    // message when there is none.
    void AssignToFree(std::uint32_t row);
    // A 4-byte integer or a float on CH(first + 1) and the channel after it, one word each, and
    // a derived word pair reading them as one value in the target's byte order; a message and
    // nothing changed for any other row, or when all four derived channels are in use.
    void AssignPair(std::uint32_t row, std::size_t first);

    VariablesDock* Dock() const { return dock_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void AttachChannel(std::size_t channel, const ChannelGroup& parts);
    void Open(const QString& path, const ElfVariables& listing);
    void Reloaded(const ElfVariables& listing);
    // Moves the channels assigned by name to their variables' addresses; a line for each change.
    QStringList Resolve();
    void SetAddress(std::size_t channel, std::uint64_t address);
    void Remember();
    void Note(const QString& text);
    QString FileName() const;

    QMainWindow& window_;
    Parts parts_;
    VariablesDock* dock_;
    VariablesFileWatch* watch_;
    std::array<QGroupBox*, kChannelCount> groups_{};
    std::array<AddressEdit*, kChannelCount> addresses_{};
    std::array<TitleEdit*, kChannelCount> titles_{};
    std::array<QCheckBox*, kChannelCount> boxes_{};
    VariableAssignments assignments_;
    bool bigEndian_ = false;  // the listed file's target
};

}  // namespace tracelet
