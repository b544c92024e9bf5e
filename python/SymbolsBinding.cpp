/*
 * Registers the Symbol record type and the symbols function. symbols loads an ELF file's variables
 * through the CLI's loader, while a PythonDialogs collects any text the loader would show. On
 * failure it raises that text as FileError, or as UsageError after a usage error. Otherwise it
 * filters the names and returns one Symbol per match.
 */
#include "Bindings.h"
#include "PythonErrors.h"

#include "Commands.h"

#include "symbols/VariableFilter.h"

#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

namespace py = pybind11;

namespace tracelet::python {

void BindSymbols(py::module_& module) {
    // A small record per variable, as tracelet-cli symbols prints its columns.
    const py::object symbol = py::module_::import("collections")
                                  .attr("namedtuple")("Symbol", "name address size type source");
    // Setting __module__ lets pickle and help find the class as tracelet.Symbol, where the module
    // attribute below puts it.
    symbol.attr("__module__") = "tracelet";
    symbol.attr("__doc__") =
        "A variable of an ELF file: name, address, size in bytes, type as declared and "
        "source (\"file.c:12\", or empty).";
    module.attr("Symbol") = symbol;

    module.def(
        "symbols",
        [symbol](const std::filesystem::path& path, const std::optional<std::string>& filter) {
            PythonDialogs dialogs;
            const std::optional<ElfVariables> listing = cli::LoadVariables(path, dialogs);
            if (!listing) {
                // Raise never returns, so listing is only dereferenced below when it holds a
                // value.
                dialogs.Raise(ModuleErrors().FileError);
            }
            py::list result;
            const VariableFilter matching(listing->Variables);
            // A missing filter is passed to Matching as an empty string. The indices it returns
            // point into listing->Variables.
            for (const std::uint32_t index : matching.Matching(filter.value_or(""))) {
                const Variable& variable = listing->Variables[index];
                result.append(symbol(py::str(variable.Name), variable.Address, variable.Size,
                                     py::str(variable.TypeName), py::str(variable.Source)));
            }
            return result;
        },
        py::arg("path"), py::arg("filter") = py::none(),
        "The variables of an ELF file with a fixed address, as Symbol records in listing "
        "order; with filter, those whose name contains it (any letter case). Raises FileError "
        "with tracelet-cli's text for a file it cannot read.");
}

}  // namespace tracelet::python
