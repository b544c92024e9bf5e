#pragma once

#include "symbols/ElfVariables.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

namespace tracelet {

// The listing of the ELF file at a path as the user named it.
ElfVariables ReadElfFile(const QString& path);

// Follows one ELF file on disk: a change (written in place, or replaced by a rename) is read
// again once the writes have stopped for a moment; a file that does not read yet (the linker
// still writing it) is tried a few more times before the failure is reported.
class VariablesFileWatch : public QObject {
    Q_OBJECT
  public:
    static constexpr int kQuietMilliseconds = 300;
    static constexpr int kAttempts = 5;

    explicit VariablesFileWatch(QObject* parent = nullptr);

    void Watch(const QString& path);

  signals:
    void Reloaded(const ElfVariables& listing);
    void ReloadFailed(const QString& error);

  private:
    void Changed();
    void Read();
    // A replaced file is a new file to the watcher: it is added again once it exists.
    void WatchFile();

    QString path_;
    QFileSystemWatcher watcher_;
    QTimer quiet_;
    int attemptsLeft_ = 0;
};

}  // namespace tracelet
