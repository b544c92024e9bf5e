#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// Running the built tracelet-cli and reading what it wrote, for the end-to-end tests.
namespace tracelet::cli {

QString Tool(const char* name);

struct Outcome {
    int exitCode;
    QByteArray out;
    QByteArray err;
};

// Runs the tool to its end and collects both streams.
Outcome RunCli(const QStringList& args, int timeoutMs = 60000);

// How a tool ended whose standard output or standard error (`brokenStream`: 1 or 2) is a pipe
// that nobody reads any more, as in `tool | head -c 10` once head has gone. SIGPIPE is at its
// default, as a shell leaves it; the other stream is collected.
struct PipeOutcome {
    int signalNumber = 0;  // the signal that killed the tool; 0 when it exited
    int exitCode = -1;
    QByteArray otherStream;
};
PipeOutcome RunWithReaderGone(const char* tool, const QStringList& args, int brokenStream);

// Every file in the folder, by name.
QStringList FilesIn(const QString& folder);

// Waits until a save's temporary file (*.part) shows in the folder. A capture makes it right
// after its signal handlers are in place, so from then on a signal ends the capture.
bool WaitForPartFile(const QString& folder, int timeoutMs = 20000);

// Channel 1's values in a .csv, .dat or .mdt file, oldest first. A .csv's X column must count
// 0, 1, 2, ...; a .csv cut short by a crash is read up to its last whole row.
std::vector<std::int16_t> ReadChannel1(const QString& path);

// Channel 1 on the simulated target's frame counter: every value is the previous one plus one.
// Frames have no header, so the first rows after joining a stream mid-frame may be a chance
// match across a frame boundary and are not judged.
void ExpectContinuousCounter(const std::vector<std::int16_t>& values);

}  // namespace tracelet::cli
