#include "MatWriterFolder.h"

#include "files/MatWriterLibrary.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace tracelet::python {

void FindMatWriter() {
    // The writer lies beside the programs' files, not beside the interpreter that loaded us:
    // <build>/lib next to <build>/python in the build tree, <prefix>/lib/tracelet installed
    // (two folders up from <prefix>/lib/python3/dist-packages).
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&FindMatWriter), &info) == 0 || info.dli_fname == nullptr) {
        return;
    }
    const QDir here = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteDir();
    const QString built = QDir::cleanPath(here.filePath(QStringLiteral("../lib")));
    const QString installed = QDir::cleanPath(here.filePath(QStringLiteral("../../tracelet")));
    SetMatWriterFolder(
        QFileInfo::exists(QDir(built).filePath(QStringLiteral(TRACELET_MAT_WRITER_FILE)))
            ? built
            : installed);
}

}  // namespace tracelet::python
