#pragma once

#include "PseudoTerminal.h"
#include "common/RecordingDialogs.h"
#include "serial/PortSettings.h"
#include "serial/SerialPort.h"
#include "terminal/MacroDialog.h"
#include "terminal/SendHistory.h"
#include "terminal/TSComAssistantForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <utility>
#include <vector>

// Readable failure output for Qt strings.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace tracelet {

// Runs the event loop until the condition holds; false after a generous timeout.
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > timeoutMs) {
            return false;
        }
        QTest::qWait(10);
    }
    return true;
}

// The terminal window on a pseudo-terminal whose far end the test plays, shown, with recorded
// dialogs.
class TerminalWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(peer.IsValid());
        settings.DevicePath = peer.SlavePath();
        settings.BaudRate = 115200;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    template <typename T>
    T* Child(const char* name) {
        T* child = form.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QString Text(const char* name) {
        if (auto* button = form.findChild<QPushButton*>(QString::fromLatin1(name))) {
            return button->text();
        }
        return Child<QLabel>(name)->text();
    }
    void Click(const char* name) { QTest::mouseClick(Child<QWidget>(name), Qt::LeftButton); }
    void Open() {
        Click("Button_OpenClose");
        ASSERT_TRUE(port.IsOpen());
    }
    QPlainTextEdit& Display() { return *Child<QPlainTextEdit>("Memo2"); }
    void SetInput(const QString& text, bool hex) {
        Child<QPlainTextEdit>("Memo1")->setPlainText(text);
        Child<QCheckBox>("CheckBox2")->setChecked(hex);
    }
    bool TimerActive(const char* name) { return Child<QTimer>(name)->isActive(); }
    // What the program wrote, once count bytes arrived or after a generous timeout. The event
    // loop runs meanwhile, as the port hands its output to the device from there.
    QByteArray Receive(qsizetype count, int timeoutMs = 5000) {
        QByteArray received;
        WaitFor(
            [&] {
                received += peer.ReceiveAvailable(std::chrono::milliseconds(0));
                return received.size() >= count;
            },
            timeoutMs);
        return received;
    }
    // Reads what the program wrote until the line is quiet and no write of ours is pending,
    // running the event loop so that pending writes can finish.
    QByteArray DrainPeer() {
        QByteArray received;
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < 300 || port.WritePending()) {
            const QByteArray more = peer.ReceiveAvailable(std::chrono::milliseconds(0));
            if (!more.isEmpty()) {
                received += more;
                quiet.restart();
            }
            QTest::qWait(10);
        }
        return received;
    }

    testing::PseudoTerminal peer;
    PortSettings settings;
    RecordingDialogs dialogs;
    SerialPort port{settings, dialogs};
    TSComAssistantForm form{port, dialogs};
};

// Helpers that drive the window as a user does: clicks, keys, the macro dialog.
struct MacroSetup {
    QString name;
    QString content;
    bool hex = true;
    bool crc = false;
    int periodMs = 0;
};

class TerminalAdditionsTest : public TerminalWindowTest {
  protected:
    void SetChecked(const char* name, bool checked) {
        auto* box = Child<QCheckBox>(name);
        if (box->isChecked() != checked) {
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        }
        ASSERT_EQ(box->isChecked(), checked) << name;
    }
    // Picks an entry of a drop-down with the keyboard, as a user tabbing through does.
    void Choose(const char* name, int index) {
        auto* box = Child<QComboBox>(name);
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < index; ++i) {
            QTest::keyClick(box, Qt::Key_Down);
        }
        ASSERT_EQ(box->currentIndex(), index) << name;
    }
    // Types into the send box after a click into it; a line break is the Return key.
    void Type(const QString& text, bool hex) {
        SetChecked("CheckBox2", hex);
        auto* input = Child<QPlainTextEdit>("Memo1");
        QTest::mouseClick(input->viewport(), Qt::LeftButton);
        QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(input, Qt::Key_Delete);
        TypeLines(input, text);
        ASSERT_EQ(input->toPlainText(), text);
    }
    // A line break is typed as the Return key.
    static void TypeLines(QWidget* widget, const QString& text) {
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                QTest::keyClick(widget, Qt::Key_Return);
            }
            QTest::keyClicks(widget, lines[i]);
        }
    }
    void PressInSendBox(Qt::Key key) {
        auto* input = Child<QPlainTextEdit>("Memo1");
        input->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(input, key);
    }
    SendInput Shown() {
        return {Child<QPlainTextEdit>("Memo1")->toPlainText(),
                Child<QCheckBox>("CheckBox2")->isChecked() ? SendFormat::Hex : SendFormat::Text,
                Child<QCheckBox>("CheckBoxAppendCrc")->isChecked()};
    }
    QPushButton* Macro(int number) {
        return Child<QPushButton>(QStringLiteral("MacroButton%1").arg(number).toLatin1());
    }
    bool MacroRunning(int number) {
        return Child<QTimer>(QStringLiteral("MacroTimer%1").arg(number).toLatin1())->isActive();
    }
    // Runs `fill` on the macro dialog once it shows; the caller then opens it.
    void WhenMacroDialogShows(std::function<void(MacroDialog&)> fill) {
        auto* poll = new QTimer(&form);
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, fill] {
            if (auto* dialog = qobject_cast<MacroDialog*>(QApplication::activeModalWidget())) {
                poll->stop();
                poll->deleteLater();
                fill(*dialog);
            }
        });
        poll->start();
    }
    static void FillMacroDialog(MacroDialog& dialog, const MacroSetup& setup) {
        auto* name = dialog.findChild<QLineEdit*>("MacroName");
        QTest::mouseClick(name, Qt::LeftButton);
        name->selectAll();
        QTest::keyClicks(name, setup.name);
        auto* content = dialog.findChild<QPlainTextEdit*>("MacroContent");
        QTest::mouseClick(content->viewport(), Qt::LeftButton);
        QTest::keyClick(content, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(content, Qt::Key_Delete);
        TypeLines(content, setup.content);
        const auto tick = [&dialog](const char* box, bool checked) {
            auto* check = dialog.findChild<QCheckBox*>(box);
            if (check->isChecked() != checked) {
                QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(5, check->height() / 2));
            }
        };
        tick("MacroHex", setup.hex);
        tick("MacroCrc", setup.crc);
        tick("MacroPeriodic", setup.periodMs > 0);
        if (setup.periodMs > 0) {
            auto* period = dialog.findChild<QSpinBox*>("MacroPeriod");
            period->setFocus(Qt::TabFocusReason);
            period->selectAll();
            QTest::keyClicks(period, QString::number(setup.periodMs));
        }
        QTest::mouseClick(dialog.findChild<QPushButton*>("MacroOk"), Qt::LeftButton);
    }
    // Sets up a macro the way a user does the first time: a click on its empty button.
    void DefineMacro(int number, const MacroSetup& setup) {
        ASSERT_EQ(Macro(number)->text(), QStringLiteral("M%1").arg(number));
        WhenMacroDialogShows([setup](MacroDialog& dialog) { FillMacroDialog(dialog, setup); });
        QTest::mouseClick(Macro(number), Qt::LeftButton);
        ASSERT_EQ(Macro(number)->text(), setup.name);
    }
    // QTest's mouse events go straight to the widget, so the context menu event that the window
    // system makes of a right click is delivered here as it would be, between press and release.
    static void RightClick(QWidget* widget) {
        const QPoint centre = widget->rect().center();
        QTest::mousePress(widget, Qt::RightButton, {}, centre);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, centre, widget->mapToGlobal(centre));
        QCoreApplication::sendEvent(widget, &menu);
        QTest::mouseRelease(widget, Qt::RightButton, {}, centre);
    }
    // What the program wrote, each piece with the time it arrived, until `ms` passed.
    std::vector<std::pair<qint64, QByteArray>> ReceiveTimed(int ms) {
        std::vector<std::pair<qint64, QByteArray>> pieces;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            QByteArray more = peer.ReceiveAvailable(std::chrono::milliseconds(0));
            if (!more.isEmpty()) {
                pieces.emplace_back(clock.elapsed(), std::move(more));
            }
            QTest::qWait(2);
        }
        return pieces;
    }
};

}  // namespace tracelet
