/*
 * Creates the Python module tracelet. Its initialisation runs once per import, in this order.
 */
#include "Bindings.h"
#include "MatWriterFolder.h"
#include "PythonErrors.h"
#include "PythonWait.h"

PYBIND11_MODULE(tracelet, module) {
    module.doc() =
        "Tracelet from Python: the variables of an ELF file, captures and recordings from a "
        "target on a serial line as NumPy arrays, writes to its memory, and the capture files.";
    // Comes first: the bound libraries are Qt event driven and need a QCoreApplication.
    tracelet::python::EnsureApplication();
    tracelet::python::FindMatWriter();
    tracelet::python::AddErrors(module);
    tracelet::python::BindSymbols(module);
    tracelet::python::BindFiles(module);
    tracelet::python::BindLink(module);
}
