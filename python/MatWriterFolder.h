#pragma once

namespace tracelet::python {

// Tells the files library where the MATLAB writer module is, from where this module lies.
void FindMatWriter();

}  // namespace tracelet::python
