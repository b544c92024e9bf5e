#include "MainWindowFixture.h"
#include "app/variables/VariablesDock.h"
#include "app/variables/VariablesModel.h"
#include "files/MeasureSettingsFile.h"
#include "symbols/VariablesFileWatch.h"

#include <QApplication>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QTableView>

namespace tracelet {
namespace {

QString Fixture(const char* name) {
    return QStringLiteral(TRACELET_SYMBOL_FIXTURES "/") + QLatin1String(name);
}

class VariablesTest : public MainWindowTest {
  protected:
    QTableView* Table() { return Find<QTableView>("VariablesTable"); }
    VariablesModel& Model() { return Find<VariablesDock>("VariablesDock")->Model(); }

    void OpenElf(const QString& path) {
        Action("ShowVariables")->trigger();
        ASSERT_TRUE(Find<QDockWidget>("VariablesDock")->isVisible());
        dialogs.QueueFileAnswer(path);
        QTest::mouseClick(Button("OpenElf"), Qt::LeftButton);
    }
    // Types the filter as a user does; the table then holds the matching rows.
    void Filter(const QString& text) {
        QLineEdit* filter = Edit("VariablesFilter");
        filter->clear();
        QTest::keyClicks(filter, text);
    }
    QStringList ShownNames() {
        QStringList names;
        for (int row = 0; row < Model().rowCount(); ++row) {
            names << Model().index(row, VariablesModel::Name).data().toString();
        }
        return names;
    }
    QPoint RowCentre(int row) {
        return Table()->visualRect(Model().index(row, VariablesModel::Name)).center();
    }
    void SelectRow(int row) {
        QTest::mouseClick(Table()->viewport(), Qt::LeftButton, {}, RowCentre(row));
    }
    // The press of a double click's first click is what the view matches the second against.
    void DoubleClickRow(int row) {
        QTest::mousePress(Table()->viewport(), Qt::LeftButton, {}, RowCentre(row));
        QTest::mouseRelease(Table()->viewport(), Qt::LeftButton, {}, RowCentre(row));
        QTest::mouseDClick(Table()->viewport(), Qt::LeftButton, {}, RowCentre(row));
    }
    // Filters down to one variable and picks it with the channel's button.
    void AssignWithButton(const QString& name, int channel) {
        Filter(name);
        const int row = static_cast<int>(ShownNames().indexOf(name));
        ASSERT_GE(row, 0) << name.toStdString();
        SelectRow(row);
        QTest::mouseClick(Button(QStringLiteral("AssignCh%1").arg(channel)), Qt::LeftButton);
    }
    QString Title(int channel) { return Edit(QStringLiteral("Ch%1Title").arg(channel))->text(); }
    QString Address(int channel) { return Edit(QStringLiteral("Edit%1").arg(channel))->text(); }
};

// The dock is hidden until asked for, so the window shows its specified layout.
TEST_F(VariablesTest, DockOpensFromTheSetupMenuOnly) {
    Start();
    auto* dock = Find<QDockWidget>("VariablesDock");
    EXPECT_FALSE(dock->isVisible());
    Action("ShowVariables")->trigger();
    EXPECT_TRUE(dock->isVisible());
}

// Open, filter, double click: the first free channel (following no variable, and unticked or
// at address 00000000) gets the address as if typed and the name as
// its title; the next double click takes the next channel, the buttons and a drop pick theirs.
TEST_F(VariablesTest, DoubleClickButtonsAndDropAssignVariables) {
    Start();
    OpenElf(Fixture("demo_map"));
    EXPECT_TRUE(dialogs.MessageTexts().isEmpty())
        << dialogs.MessageTexts().join(", ").toStdString();
    EXPECT_TRUE(Find<QLabel>("ElfFileName")->text().endsWith("demo_map"));

    Filter("SAW");
    ASSERT_EQ(ShownNames(), QStringList{"sawtooth"});
    DoubleClickRow(0);
    EXPECT_EQ(Address(1), "20000004");
    EXPECT_EQ(program->channelConfigs[0].Address, 0x20000004u) << "the exit handler ran";
    EXPECT_EQ(Title(1), "sawtooth");
    EXPECT_TRUE(Box(1)->isChecked()) << "the tick stays as it was";
    EXPECT_TRUE(Box(2)->isChecked());

    Filter("counter");
    DoubleClickRow(0);
    EXPECT_EQ(Address(2), "20000008") << "CH1 follows sawtooth, so CH2 is the next free channel";
    EXPECT_FALSE(program->measurement.Scaling(1).Signed) << "counter is a uint16_t";

    TypeInto("Edit3", "1000");
    Filter("noise");
    DoubleClickRow(0);
    EXPECT_EQ(Address(4), "20000006") << "a ticked channel with an address is not free";

    AssignWithButton("sine", 3);
    EXPECT_EQ(Address(3), "20000000");
    EXPECT_EQ(Title(3), "sine");
    EXPECT_TRUE(program->measurement.Scaling(2).Signed);

    // A drop of a row's mime data on CH2's group.
    Filter("square");
    std::unique_ptr<QMimeData> mime(Model().mimeData({Model().index(0, 0)}));
    auto* group = Find<QGroupBox>("GroupBox3");
    const auto accepted = [group](QDropEvent&& event) {
        event.ignore();
        QApplication::sendEvent(group, &event);
        return event.isAccepted();
    };
    QMimeData text;
    text.setText("square");
    EXPECT_FALSE(accepted(QDragEnterEvent(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, {})))
        << "only rows of the table";
    EXPECT_TRUE(
        accepted(QDragEnterEvent(QPoint(5, 5), Qt::CopyAction, mime.get(), Qt::LeftButton, {})));
    EXPECT_TRUE(
        accepted(QDropEvent(QPointF(5, 5), Qt::CopyAction, mime.get(), Qt::LeftButton, {})));
    EXPECT_EQ(Address(2), "20000002");
    EXPECT_EQ(Title(2), "square");

    // Every channel is ticked or taken now.
    DoubleClickRow(0);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_TRUE(dialogs.MessageTexts().front().contains("No channel is free"));
}

// Words are 16 bits: a byte reads with its neighbour, a 4-byte value offers both halves at the
// little-endian target's addresses, a float is listed but refused with a message.
TEST_F(VariablesTest, RowsSayHowAWordReadsThemAndAFloatIsRefused) {
    Start();
    OpenElf(Fixture("variables"));
    const auto reads = [this](const QString& name) {
        const int row = static_cast<int>(ShownNames().indexOf(name));
        EXPECT_GE(row, 0) << name.toStdString();
        return std::pair{Model().index(row, VariablesModel::Address).data().toString(),
                         Model().index(row, VariablesModel::Reads).data().toString()};
    };
    Filter("position");
    EXPECT_EQ(reads("position:lo"), std::pair(QString("00404068"), QString("low 16 bits")));
    EXPECT_EQ(reads("position:hi"), std::pair(QString("0040406A"), QString("high 16 bits")));
    Filter("temperature");
    EXPECT_EQ(reads("temperature").second, "16-bit word");
    Filter("flags");
    EXPECT_EQ(reads("flags").second, "byte + next byte");
    Filter("voltage");
    EXPECT_EQ(reads("voltage").second, "float: not a 16-bit word");

    Edit("Edit1")->setText("00001234");
    AssignWithButton("voltage", 1);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_TRUE(dialogs.MessageTexts().front().contains("voltage is a float"));
    EXPECT_EQ(Address(1), "00001234") << "a refused variable changes nothing";
    EXPECT_EQ(Title(1), "CH1");

    AssignWithButton("position:hi", 1);
    EXPECT_EQ(Address(1), "0040406A");
    EXPECT_EQ(Title(1), "positi~:hi");
    EXPECT_TRUE(program->measurement.Scaling(0).Signed) << "the high half carries the sign";
    AssignWithButton("position:lo", 1);
    EXPECT_FALSE(program->measurement.Scaling(0).Signed) << "the low half has no sign of its own";
}

// A 4-byte integer (either of its halves) or a float goes onto a channel pair in one action:
// both addresses in the target's byte order and a derived word pair of its type reading them;
// the same pair again replaces its derived channel, anything else is refused and changes nothing.
TEST_F(VariablesTest, AFourByteValueGoesOntoAChannelPair) {
    Start();
    OpenElf(Fixture("variables"));
    // The row's address as the table shows it.
    const auto assignPair = [this](const QString& name, int first) {
        Filter(name);
        const int row = static_cast<int>(ShownNames().indexOf(name));
        EXPECT_GE(row, 0) << name.toStdString();
        SelectRow(row);
        Action(QStringLiteral("AssignPairCh%1").arg(first))->trigger();
        return Model().index(row, VariablesModel::Address).data().toString();
    };
    assignPair("position:hi", 1);
    EXPECT_EQ(Address(1), "00404068") << "the low half, at the lower address";
    EXPECT_EQ(Address(2), "0040406A");
    EXPECT_EQ(Title(2), "positi~:hi");
    EXPECT_TRUE(program->measurement.Scaling(1).Signed) << "the high half carries the sign";
    DerivedChannel position = DefaultDerivedChannels()[0];
    position.Kind = DerivedKind::WordPair;
    position.FirstChannel = 0;
    position.Type = PairType::Int32;
    position.Title = "position";
    EXPECT_EQ(program->derived.Channels()[0], position);
    EXPECT_EQ(program->measurement.Settings().Variables.ChannelNames[0], "position:lo")
        << "followed by name when the file is rebuilt";

    const QString voltage = assignPair("voltage", 3);
    EXPECT_EQ(Address(3), voltage);
    EXPECT_EQ(Address(4).toUInt(nullptr, 16), voltage.toUInt(nullptr, 16) + 2);
    EXPECT_EQ(program->derived.Channels()[1].Type, PairType::Float32);
    EXPECT_EQ(program->derived.Channels()[1].FirstChannel, 2);
    EXPECT_FALSE(program->derived.Channels()[1].HighWordFirst);

    assignPair("position:lo", 3);
    EXPECT_EQ(Address(3), "00404068");
    EXPECT_EQ(program->derived.Channels()[1].Type, PairType::Int32) << "D2 read CH3+CH4";
    EXPECT_FALSE(program->derived.Defined(2));

    ASSERT_TRUE(dialogs.Messages().empty()) << dialogs.MessageTexts().join(", ").toStdString();
    const DerivedChannels before = program->derived.Channels();
    assignPair("temperature", 2);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.MessageTexts().front(),
              "A channel pair takes a 4-byte integer or a float; temperature is neither.");
    EXPECT_EQ(Address(2), "0040406A");
    EXPECT_EQ(program->derived.Channels(), before);
}

// Sorting by a column header click orders the whole listing; the filter keeps that order.
TEST_F(VariablesTest, HeaderClickSortsAndTheFilterKeepsTheOrder) {
    Start();
    OpenElf(Fixture("demo_map"));
    const QStringList demo{"sine", "square", "sawtooth", "noise", "counter"};
    const auto shownDemo = [&] {
        QStringList names = ShownNames();
        names.removeIf([&](const QString& name) { return !demo.contains(name); });
        return names;
    };
    QHeaderView* header = Table()->horizontalHeader();
    const QPoint address(header->sectionViewportPosition(VariablesModel::Address) + 5,
                         header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, address);
    EXPECT_EQ(shownDemo(), demo) << "by address";
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, address);
    QStringList descending = shownDemo();
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(descending, demo);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, address);
    Filter("S");
    EXPECT_EQ(shownDemo(), (QStringList{"sine", "square", "sawtooth", "noise"}));
}

// A file that is not an ELF file shows the reader's message and leaves the listing as it was.
TEST_F(VariablesTest, BadFileShowsTheMessageAndKeepsTheListing) {
    Start();
    OpenElf(Fixture("demo_map"));
    const QStringList before = ShownNames();
    const QString bad = folder.filePath("notes.elf");
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an ELF file at all\n");
    file.close();
    OpenElf(bad);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_FALSE(dialogs.MessageTexts().front().isEmpty());
    EXPECT_EQ(ShownNames(), before);
    EXPECT_TRUE(Find<QLabel>("ElfFileName")->text().endsWith("demo_map"));
}

// The file and the names come back at the next start; typing an address drops the channel's name.
TEST_F(VariablesTest, FileAndNamesAreRememberedAndTypingDropsTheName) {
    Start();
    OpenElf(Fixture("demo_map"));
    AssignWithButton("sawtooth", 1);
    AssignWithButton("counter", 2);
    TypeInto("Edit2", "1234");
    CloseProgram();
    const VariableAssignments saved = LoadMeasureSettings(MeasureSettingsPath()).Variables;
    EXPECT_EQ(saved.ElfPath, QFileInfo(Fixture("demo_map")).absoluteFilePath());
    EXPECT_EQ(saved.ChannelNames[0], "sawtooth");
    EXPECT_EQ(saved.ChannelNames[1], "") << "typed by hand";

    Start();
    EXPECT_FALSE(Find<QDockWidget>("VariablesDock")->isVisible());
    Filter("sawtooth");
    EXPECT_EQ(ShownNames(), QStringList{"sawtooth"});
    EXPECT_EQ(Address(1), "20000004");
    EXPECT_EQ(Address(2), "00001234");
    EXPECT_EQ(Title(1), "sawtooth");
}

// A rebuilt file is read again: a moved variable takes its channel along, a vanished one is
// reported and its channel keeps the address.
TEST_F(VariablesTest, RebuildMovesChannelsAndReportsVanishedVariables) {
    Start();
    const QString path = folder.filePath("firmware.elf");
    ASSERT_TRUE(QFile::copy(Fixture("variables"), path));
    OpenElf(path);
    AssignWithButton("gain", 1);
    AssignWithButton("temperature", 2);
    EXPECT_EQ(Address(1), "0040406C");

    // Replaced by a rename, as a linker or a copy tool does.
    const QString next = folder.filePath("firmware.elf.new");
    ASSERT_TRUE(QFile::copy(Fixture("layout32"), next));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(next, path));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Address(1) == "0804C000"; }, 5000));
    EXPECT_EQ(program->channelConfigs[0].Address, 0x0804C000u);
    EXPECT_EQ(Address(2), "00404018");
    const QString note = Window().StatusPanelText(0);
    EXPECT_TRUE(note.contains("CH1: gain moved to 0804C000")) << note.toStdString();
    EXPECT_TRUE(note.contains("CH2: temperature is gone")) << note.toStdString();

    // Written in place, half at first: the reader fails until the whole file is there.
    const QByteArray whole = ReadFile(Fixture("variables"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(whole.left(100));
    file.flush();
    QTest::qWait(VariablesFileWatch::kQuietMilliseconds * 2);
    file.write(whole.mid(100));
    file.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Address(1) == "0040406C"; }, 5000));
    EXPECT_TRUE(dialogs.MessageTexts().isEmpty());
}

// A channel given a bit-field reads the aligned word that holds it and extracts the field's
// bits, signed where the field is: the values come out of the compiler's own layout (the
// fixture prints its memory after setting the fields). A field across two words is refused.
TEST_F(VariablesTest, ABitFieldGivesItsWordAndTheBitsOfIt) {
    QProcess fixture;
    fixture.start(Fixture("hard_cases"), {});
    ASSERT_TRUE(fixture.waitForFinished(10000));
    const QStringList printed = QString::fromLatin1(fixture.readAllStandardOutput()).split(u' ');
    ASSERT_EQ(printed.size(), 5) << printed.join(u' ').toStdString();
    bool ok = false;
    const std::uint64_t bf = printed[0].toULongLong(&ok, 16);
    ASSERT_TRUE(ok);
    const auto word = [&](std::uint64_t address) {
        const qsizetype at = static_cast<qsizetype>(address - bf) + 1;
        return static_cast<std::int16_t>(printed[at].toUInt(nullptr, 16) |
                                         printed[at + 1].toUInt(nullptr, 16) << 8);
    };

    Start();
    OpenElf(Fixture("hard_cases"));
    const struct {
        const char* name;
        std::int32_t value;
        bool isSigned;
    } cases[] = {
        {"bf.a", 5, false}, {"bf.b", 17, false}, {"bf.c", -3, true}, {"bf.full", 0xBEEF, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AssignWithButton(c.name, 1);
        const std::uint64_t address = Address(1).toULongLong(nullptr, 16);
        EXPECT_EQ(address % 2, 0u) << "an aligned word";
        ASSERT_GE(address, bf);
        ASSERT_LE(address, bf + 2);
        const ChannelScaling scaling = program->measurement.Scaling(0);
        EXPECT_EQ(scaling.Signed, c.isSigned);
        EXPECT_EQ(scaling.WordValue(word(address)), c.value);
    }
    EXPECT_TRUE(dialogs.MessageTexts().isEmpty())
        << dialogs.MessageTexts().join(", ").toStdString();

    AssignWithButton("bf.c", 1);
    Filter("bf.c");
    EXPECT_EQ(Model().index(0, VariablesModel::Type).data().toString(), "int:8 at bit 0");
    EXPECT_TRUE(Model()
                    .index(0, VariablesModel::Reads)
                    .data()
                    .toString()
                    .startsWith("bits 8..15 of the word at "));
    Edit("Edit2")->setText("00001234");
    AssignWithButton("across.high", 2);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_TRUE(
        dialogs.MessageTexts().front().contains("crosses the boundary of the 16-bit words"));
    EXPECT_EQ(Address(2), "00001234");

    // Kept in tracelet.ini; typing an address reads the whole word again.
    CloseProgram();
    const ChannelScaling saved = LoadMeasureSettings(MeasureSettingsPath()).Scalings[0];
    EXPECT_EQ(std::pair(saved.BitShift, saved.BitWidth), std::pair(8, 8));
    Start();
    EXPECT_TRUE(program->measurement.Scaling(0).IsBitField());
    TypeInto("Edit1", "2000");
    EXPECT_FALSE(program->measurement.Scaling(0).IsBitField());
}

// Nested names are shown whole: the Name column fits the longest one, and its tooltip holds it.
TEST_F(VariablesTest, NestedNamesShowWhole) {
    Start();
    OpenElf(Fixture("cpp_names"));
    const QString name = "(anonymous namespace)::hidden";
    Filter(name);
    ASSERT_EQ(ShownNames(), QStringList{name});
    const QModelIndex cell = Model().index(0, VariablesModel::Name);
    EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), name);
    EXPECT_GE(Table()->columnWidth(VariablesModel::Name),
              Table()->fontMetrics().horizontalAdvance(name));
    AssignWithButton("motor::speed", 1);
    EXPECT_EQ(Title(1), "speed");
}

}  // namespace
}  // namespace tracelet
