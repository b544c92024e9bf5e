#pragma once

#include "matwriter/MatWriterApi.h"

#include <QString>

namespace tracelet {

// The MATLAB writer module, loaded the first time it is asked for and kept loaded. Either the
// writer, or why there is none: "the MATLAB writer <path> could not be loaded: <reason>", the
// reason a missing file, a file that is no loadable library, or a module of another build.
struct MatWriterModule {
    const TraceletMatWriter* Writer = nullptr;
    QString Error;
};
MatWriterModule LoadMatWriter();

// Where the module is looked for, only ever beside the program itself (never the current folder
// or a path from the environment: a library planted there would run): installed, in
// <prefix>/lib/tracelet; in the build tree, in <build>/lib, beside bin/ and tests/. Empty when
// the program's folder is not known.
QString MatWriterPath();

// Look for the module in `folder` instead: for a host that is not one of the programs (the Python
// module) and for tests. An empty folder goes back to the default.
void SetMatWriterFolder(const QString& folder);

}  // namespace tracelet
