#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>

namespace tracelet {

// The outcome of a save. On failure ErrorText reads "Can't write file <path>".
struct SaveResult {
    bool Ok = false;
    QString ErrorText;

    explicit operator bool() const { return Ok; }
};

// Writes through a temporary file in the target's folder and renames it over the target only
// when every write succeeded, so a failed save leaves the previous file as it was.
SaveResult SaveAtomically(const QString& path, const std::function<void(QIODevice&)>& writeBody);
SaveResult SaveAtomically(const QString& path, const QByteArray& contents);

}  // namespace tracelet
