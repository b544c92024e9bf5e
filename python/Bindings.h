#pragma once

#include <pybind11/pybind11.h>

namespace tracelet::python {

// Each part of the module adds its functions and classes.
void BindSymbols(pybind11::module_& module);
void BindFiles(pybind11::module_& module);
void BindLink(pybind11::module_& module);

}  // namespace tracelet::python
