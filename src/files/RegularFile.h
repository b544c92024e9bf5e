#pragma once

#include <QFile>
#include <QString>

#include <filesystem>
#include <optional>

namespace tracelet {

// Every file the programs read or write is opened here, by its native name. Only a regular file
// is taken: a named pipe or a device could block the open until some other program turns up, and
// a write to a pipe whose reader left kills the program. The open itself never waits, so such a
// name is refused at once.

// An existing regular file, read-only, into `file`; false for anything else, with the reason in
// `whyNot` when given.
bool OpenRegularFileForReading(const std::filesystem::path& path, QFile& file,
                               QString* whyNot = nullptr);

enum class WriteOpen {
    CreateNew,  // fails when the name is taken, so no other file is ever overwritten
    Replace,    // creates the file or empties the one there
};

struct OpenFailure {
    QString Reason;          // as the system says it ("Permission denied"), or "not a regular file"
    bool NameTaken = false;  // CreateNew met an existing name
};

// A regular file for writing into `file`; nothing when it opened, else why not.
std::optional<OpenFailure> OpenRegularFileForWriting(const std::filesystem::path& path,
                                                     WriteOpen how, QFile& file);

// Why something that has the name is no regular file ("Is a directory", "not a regular file");
// nothing when it is one or nothing has the name.
std::optional<QString> WhyNotRegular(const std::filesystem::path& path);

// The system's text for an error number ("No space left on device").
QString SystemErrorText(int error);

}  // namespace tracelet
