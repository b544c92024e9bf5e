#pragma once

#include "serial/PortSettings.h"
#include "serial/SystemPorts.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

class QComboBox;
class QPushButton;

namespace tracelet {

class SerialPort;
class UserDialogs;

// The port settings dialog "Comm Set". It has no copy of the settings: every pick writes the
// shared PortSettings at once, so "Exit" keeps the changes too; "OK" also reopens the port.
// Showing it fills the lists from the settings without writing any of them back.
class TCommForm : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kNamedComPorts = 12;

    TCommForm(PortSettings& settings, SerialPort& port, UserDialogs& dialogs,
              QWidget* parent = nullptr);

    // The status bar text of the current settings, rebuilt each time the dialog closes.
    const QString& PortSummary() const { return portSummary_; }

    // What the "Comm No." box does with a typed text: "COMn" (any case, n >= 1) selects the
    // port number and clears the device path; any other non-empty text becomes the device path.
    static void ApplyTypedPort(const QString& text, PortSettings& settings);

    // Where each showing takes the system's ports from (ListSystemPorts unless replaced).
    using PortLister = std::function<std::vector<SystemPortInfo>()>;
    void SetPortLister(PortLister lister);

  signals:
    // "OK" ran the open sequence; `opened` tells whether the port is now open.
    void PortReopened(bool opened);

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  public slots:
    void done(int result) override;

  private:
    void FormShow();
    void ComboBox1Change(int index);
    void ComboBox2Change(int index);
    void ComboBox3Change(int index);
    void ComboBox4Change(int index);
    void ComboBox5Change(int index);
    void ComboBox2Exit();
    void BitBtn5Click();
    void Button1Click();
    void ExitClick();
    void FormClose();
    void ListSystemPortsInBox();

    PortSettings& settings_;
    SerialPort& port_;
    UserDialogs& dialogs_;
    QString portSummary_;
    PortLister listPorts_ = ListSystemPorts;

    QComboBox* comboBox1_;
    QComboBox* comboBox2_;
    QComboBox* comboBox3_;
    QComboBox* comboBox4_;
    QComboBox* comboBox5_;
};

}  // namespace tracelet
