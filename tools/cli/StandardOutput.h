#pragma once

namespace tracelet::cli {

// The exit status once standard output is flushed: when a write to it failed (its reader left,
// a full disk), a command that succeeded fails, with a message on standard error. Standard error
// itself is not judged: a summary or message that cannot be shown does not undo written files.
int FinishStandardOutput(int status);

}  // namespace tracelet::cli
