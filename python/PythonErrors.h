#pragma once

#include "StderrDialogs.h"

#include <pybind11/pybind11.h>

#include <QStringList>

namespace tracelet::python {

// The module's exceptions, all under tracelet.Error, with the texts tracelet-cli prints.
struct Errors {
    pybind11::object Error;        // base of all
    pybind11::object PortError;    // the port cannot be opened or went away (also OSError)
    pybind11::object FileError;    // a file cannot be read or written (also OSError)
    pybind11::object LinkTimeout;  // no data, no reply or no burst in time (also TimeoutError)
    pybind11::object UsageError;   // a bad argument or an unknown name (also ValueError)
    pybind11::object TargetError;  // the target refused, or its firmware lacks the extension
};

// Makes the classes and adds them to the module.
void AddErrors(pybind11::module_& module);
const Errors& ModuleErrors();

// Raises `type` with the text.
[[noreturn]] void Raise(const pybind11::object& type, const QString& text);

// Collects what the libraries would show in a message box or print to stderr, so that a failure
// raises it as the exception's text.
class PythonDialogs : public cli::StderrDialogs {
  public:
    void ShowMessage(const QString& text, const QString& title = {},
                     MessageButtons buttons = MessageButtons::Ok) override;
    void ShowUsageError(const QString& text) override;

    bool HadUsageError() const { return usageError_; }
    bool Empty() const { return messages_.isEmpty(); }
    // Raises `type` (UsageError after a usage error) with every message so far, or
    // `fallback` when there was none.
    [[noreturn]] void Raise(const pybind11::object& type, const QString& fallback = {}) const;

  private:
    QStringList messages_;
    bool usageError_ = false;
};

}  // namespace tracelet::python
