#pragma once

namespace tracelet::cli {

// A reader that goes away (`tracelet-cli symbols fw.elf | head`) must not kill the tool halfway
// through its work with SIGPIPE: writes to it fail with EPIPE instead, as any failed write, and
// the tool says so when it ends. Called once at the start.
void TreatBrokenPipeAsWriteError();

// The exit status once standard output is flushed: when a write to it failed (its reader left,
// a full disk), a command that succeeded fails, with a message on standard error. Standard error
// itself is not judged: a summary or message that cannot be shown does not undo written files.
int FinishStandardOutput(int status);

}  // namespace tracelet::cli
