#pragma once

#include "AtomicSave.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <functional>

namespace tracelet {

// tracelet.ini has more than one writer (the main window's settings at program close, the
// terminal when its window closes), each owning some of its groups. A save replaces the groups
// for which `owns` (given the group name) is true by `groupsText`, whole groups in INI layout, put
// where the first owned group was (else at the end); every other group is kept byte for byte as
// it is on disk now, so no writer drops another's settings, whatever the order of the saves.
// Written by us rather than by QSettings, which takes a short write (a full disk) for success;
// the atomic save keeps the previous file then. Fails without writing when the file exists but
// cannot be read.
SaveResult SaveIniGroups(const QString& iniPath, const std::function<bool(QStringView)>& owns,
                         const QByteArray& groupsText);

// The name a QSettings reading an INI file is given: the file's, unless something other than a
// regular file has that name. QSettings would wait in the open of a pipe forever, so such a name
// reads as no file (empty).
QString IniPathToRead(const QString& iniPath);

}  // namespace tracelet
