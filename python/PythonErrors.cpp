/*
 * Creates the module's exception classes once per process and keeps them in a shared Errors. Raise
 * sets a Python error and throws error_already_set, which pybind11 passes on to Python unchanged.
 * PythonDialogs collects the messages the libraries would show, and raises them as one exception
 * text.
 */
#include "PythonErrors.h"

namespace py = pybind11;

namespace tracelet::python {

namespace {

// A function-local static: every call returns the same Errors, and its class objects stay alive
// for the life of the process.
Errors& TheErrors() {
    static Errors errors;
    return errors;
}

// The dotted name gives each class the module tracelet in its name. PyErr_NewExceptionWithDoc
// returns a new reference, hence reinterpret_steal. On null, a Python error is already pending,
// and error_already_set carries it.
py::object MakeClass(py::module_& module, const char* name, py::tuple bases, const char* doc) {
    const std::string qualified = std::string("tracelet.") + name;
    py::object type = py::reinterpret_steal<py::object>(
        PyErr_NewExceptionWithDoc(qualified.c_str(), doc, bases.ptr(), nullptr));
    if (!type) {
        throw py::error_already_set();
    }
    module.attr(name) = type;
    return type;
}

}  // namespace

void AddErrors(py::module_& module) {
    Errors& e = TheErrors();
    const py::object builtins = py::module_::import("builtins");
    // Error is made first because every other class lists it as a base. The second base lets a
    // plain except OSError, TimeoutError or ValueError catch them too.
    e.Error = MakeClass(module, "Error", py::make_tuple(builtins.attr("RuntimeError")),
                        "Base of every error of the tracelet module.");
    e.PortError =
        MakeClass(module, "PortError", py::make_tuple(e.Error, builtins.attr("OSError")),
                  "The port cannot be opened (missing, busy, no permission) or went away.");
    e.FileError = MakeClass(module, "FileError", py::make_tuple(e.Error, builtins.attr("OSError")),
                            "A file cannot be read or written.");
    e.LinkTimeout =
        MakeClass(module, "LinkTimeout", py::make_tuple(e.Error, builtins.attr("TimeoutError")),
                  "No data, reply or burst came in time.");
    e.UsageError =
        MakeClass(module, "UsageError", py::make_tuple(e.Error, builtins.attr("ValueError")),
                  "An argument the command line would refuse too, or a variable name the ELF file "
                  "does not have (the text names the closest ones).");
    e.TargetError = MakeClass(module, "TargetError", py::make_tuple(e.Error),
                              "The target refused a request, or its firmware lacks the "
                              "extension it needs.");
}

const Errors& ModuleErrors() {
    return TheErrors();
}

void Raise(const py::object& type, const QString& text) {
    PyErr_SetString(type.ptr(), text.toUtf8().constData());
    throw py::error_already_set();
}

// The buttons are ignored. A title is put before the text, as in "Title: text".
void PythonDialogs::ShowMessage(const QString& text, const QString& title, MessageButtons) {
    messages_.append(title.isEmpty() ? text : title + QStringLiteral(": ") + text);
}

void PythonDialogs::ShowUsageError(const QString& text) {
    usageError_ = true;
    messages_.append(text);
}

// A recorded usage error turns any requested type into UsageError. Messages are joined by
// newlines, and fallback is used only when none was collected.
void PythonDialogs::Raise(const py::object& type, const QString& fallback) const {
    python::Raise(usageError_ ? ModuleErrors().UsageError : type,
                  messages_.isEmpty() ? fallback : messages_.join(u'\n'));
}

}  // namespace tracelet::python
