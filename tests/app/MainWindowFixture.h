/*
 * Test fixture that builds the whole program against a temporary settings folder and a
 * RecordingDialogs object that captures its message boxes and file requests instead of showing
 * them. Start creates the Program, shows its main window and waits until that window is active;
 * CloseProgram closes the window and then destroys the Program. Each test reaches widgets and
 * actions by object name through Find and its typed wrappers, and a failed lookup is reported with
 * the name. The remaining helpers type like a user, start a run on the demo device, wait for
 * samples and read or write the files in the folder.
 */
#pragma once

#include "app/Program.h"
#include "common/RecordingDialogs.h"
#include "files/SettingsLocation.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tracelet {

// Written into the edits Edit1 to Edit4 by StartDemoRun, one per channel in order.
inline const QString kDemoAddresses[] = {"20000000", "20000002", "20000004", "20000006"};
// The status panel summary for built-in port settings, compared whenever no settings file was read
// or nothing changed the port.
inline const QString kBuiltInSummary = "|COM1|Baud = 9600|Data Length = 8|NOPARITY  |ONESTOPBIT  ";

// The whole program with its own settings folder and recorded dialogs, the main window shown.
class MainWindowTest : public ::testing::Test {
  protected:
    // Every settings, ini and capture path is built inside this folder, so nothing can run without
    // it.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    void TearDown() override {
        // Tests that end with the program still open get the same close path as CloseProgram, so
        // settings are still written at teardown.
        if (program) {
            CloseProgram();
        }
    }

    void Start() {
        // The dialogs object is passed in so every message and file request the program makes
        // lands in the recorder the test reads.
        program = std::make_unique<Program>(folder.path(), dialogs, MeasureSettingsPath());
        program->form1.show();
        program->form1.activateWindow();
        // Focus-dependent helpers such as TypeInto rely on the window being active before the test
        // goes on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&program->form1));
    }
    void CloseProgram() {
        // The window is closed while the Program still exists, so work done on close, such as
        // writing the settings file, can run before the objects it uses are destroyed.
        program->form1.close();
        program.reset();
    }
    TForm1& Window() { return program->form1; }

    template <typename T>
    T* Find(const QString& name) {
        T* found = Window().findChild<T*>(name);
        // A missing child is recorded as a failure naming it, and nullptr is returned.
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QLineEdit* Edit(const QString& name) { return Find<QLineEdit>(name); }
    QCheckBox* Box(int channel) {
        return Find<QCheckBox>(QStringLiteral("CheckBox%1").arg(channel));
    }
    QAction* Action(const QString& name) { return Find<QAction>(name); }
    QPushButton* Button(const QString& name) { return Find<QPushButton>(name); }

    // Derived channel k as an expression, as the Derived Channels dialog leaves it.
    void DefineExpression(std::size_t k, const QString& expression, const QString& title) {
        // The whole derived set is copied, one entry changed and handed back through SetDerived,
        // so the other entries stay as they were.
        DerivedChannels derived = program->measurement.Settings().Derived;
        derived[k].Kind = DerivedKind::Expression;
        derived[k].Expression = expression;
        derived[k].Title = title;
        program->measurement.SetDerived(derived);
    }

    // Types into an edit and leaves it, as a user does.
    void TypeInto(const QString& name, const QString& text) {
        QLineEdit* edit = Edit(name);
        edit->setFocus(Qt::TabFocusReason);
        edit->selectAll();
        // Select-all followed by Backspace clears the edit through key events, as a user would,
        // rather than through setText.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        // Moving the focus to another edit makes the typed one lose focus, which is when the
        // window checks an address edit.
        Edit(QStringLiteral("Ch4DataEdit"))->setFocus(Qt::TabFocusReason);
    }

    QString SettingsPath() const { return SettingsFilePath(folder.path()); }
    QString MeasureSettingsPath() const { return folder.filePath("tracelet.ini"); }
    void WriteSettingsFile(const QByteArray& bytes) {
        QFile file(SettingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray ReadFile(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }

    void StartDemoRun() {
        program->portSettings.DevicePath = kDemoDevice;
        for (int channel = 0; channel < 4; ++channel) {
            Edit(QStringLiteral("Edit%1").arg(channel + 1))->setText(kDemoAddresses[channel]);
        }
        // click runs the Run handler at once, so IsRunning can be checked on the very next line
        // without waiting.
        Button("Run")->click();
        ASSERT_TRUE(program->run.IsRunning()) << dialogs.MessageTexts().join(", ").toStdString();
    }
    bool PointsArrive() {
        // The traces start with 50000 prepared points, so a count above 50020 means at least 21
        // new points arrived within the ten-second wait.
        return QTest::qWaitFor([&] { return program->traces.GetCount() > 50000 + 20; }, 10000);
    }
    void ExpectIdle() {
        EXPECT_FALSE(program->run.IsRunning());
        EXPECT_TRUE(Button("Run")->isEnabled());
        EXPECT_FALSE(Button("Stop")->isEnabled());
    }

    QTemporaryDir folder;
    RecordingDialogs dialogs;
    // Declared after folder and dialogs, so it is destroyed first; the Program can still use the
    // recorder and the folder while it is torn down.
    std::unique_ptr<Program> program;
};

}  // namespace tracelet
