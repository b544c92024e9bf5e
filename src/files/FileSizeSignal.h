#pragma once

namespace tracelet {

// By default a write past the process's file-size limit kills the program (SIGXFSZ) and leaves
// the save's temporary file behind. Ignoring the signal turns it into a failed write, which the
// save reports like a full disk. Called once at the start of each program.
void TreatFileSizeLimitAsWriteError();

}  // namespace tracelet
