#pragma once

#include "acquisition/ChannelConfig.h"

#include <array>

class QAction;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QMainWindow;
class QMenu;
class QStatusBar;

namespace tracelet {

class AddressEdit;
class TitleEdit;

// One channel's group box and the controls in it.
struct ChannelGroup {
    QGroupBox& group;
    AddressEdit& address;
    QCheckBox& box;
    TitleEdit& title;
    QLineEdit& data;  // the DATA readout
};

// Where a feature's controls attach to the main window. The window builds these once and hands
// them to each feature's controls, which add their own entries, docks, bars and panels.
struct WindowParts {
    QMainWindow& window;
    QMenu& file;
    QAction& fileExports;     // the first export entry: entries for whole setups go before it
    QAction& fileEntriesEnd;  // a feature's File entries go before it, above Exit
    QMenu& setup;
    QMenu& view;
    QStatusBar& statusBar;
    std::array<ChannelGroup, kChannelCount> channels;
    QGridLayout& others;  // the grid of the "Others" group
};

}  // namespace tracelet
