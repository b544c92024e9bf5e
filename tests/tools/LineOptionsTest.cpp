#include "CliProcess.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace tracelet::cli {
namespace {

// The first line a tool wrote to standard error, without the tool's name.
QString FirstMessage(const QByteArray& err, const QString& tool) {
    const QString line = QString::fromLocal8Bit(err.left(err.indexOf('\n')));
    EXPECT_TRUE(line.startsWith(tool + QStringLiteral(": "))) << line.toStdString();
    return line.mid(tool.size() + 2);
}

// The simulated target and the CLI take the same line settings and refuse the same values with
// the same words: a script can pass one set of options to both.
TEST(LineOptionsTest, BothToolsRefuseTheSameValuesAlike) {
    const QStringList refused[] = {
        {"--baud", "0"},      {"--baud", "96OO"},   {"--baud", "2147483648"}, {"--data-bits", "5"},
        {"--data-bits", "9"}, {"--parity", "mark"}, {"--stop-bits", "3"},
    };
    for (const QStringList& option : refused) {
        SCOPED_TRACE(option.join(u' ').toStdString());
        QProcess target;
        target.start(Tool("tracelet-target"), option);
        ASSERT_TRUE(target.waitForFinished(60000));
        EXPECT_EQ(target.exitCode(), 2);
        const QString targetSays =
            FirstMessage(target.readAllStandardError(), QStringLiteral("tracelet-target"));

        const Outcome cli = RunCli(QStringList{"capture", "--port", "DEMO", "--addr", "1",
                                               "--frames", "1", "--out", "x.dat"} +
                                   option);
        EXPECT_EQ(cli.exitCode, 2);
        EXPECT_EQ(FirstMessage(cli.err, QStringLiteral("tracelet-cli")), targetSays);
    }
}

}  // namespace
}  // namespace tracelet::cli
