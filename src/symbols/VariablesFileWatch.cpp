/*
 * Watches the file's folder and the file itself. Each change restarts a single-shot quiet timer;
 * when the timer fires, Read parses the file and emits Reloaded on success. On failure it restarts
 * the timer and tries again, and after kAttempts failed reads in a row it emits ReloadFailed with
 * the last error; a new change resets the count.
 */
#include "VariablesFileWatch.h"

#include <QFile>
#include <QFileInfo>

namespace tracelet {

ElfVariables ReadElfFile(const QString& path) {
    // encodeName gives the path in the local filesystem encoding.
    return ReadElfVariables(QFile::encodeName(path).toStdString());
}

VariablesFileWatch::VariablesFileWatch(QObject* parent) : QObject(parent) {
    quiet_.setSingleShot(true);
    quiet_.setInterval(kQuietMilliseconds);
    connect(&quiet_, &QTimer::timeout, this, &VariablesFileWatch::Read);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &VariablesFileWatch::Changed);
    // A rename over the file shows as a change of its folder.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        // Acts only when the file is not watched but exists, which is what a replacement looks
        // like.
        if (!watcher_.files().contains(path_) && QFileInfo::exists(path_)) {
            Changed();
        }
    });
}

void VariablesFileWatch::Watch(const QString& path) {
    quiet_.stop();
    // Every earlier file and folder is dropped, so only one path is followed at a time.
    if (!watcher_.files().isEmpty()) {
        watcher_.removePaths(watcher_.files());
    }
    if (!watcher_.directories().isEmpty()) {
        watcher_.removePaths(watcher_.directories());
    }
    path_ = QFileInfo(path).absoluteFilePath();
    // The folder is watched even while the file does not exist yet, so its creation or a rename
    // onto it still arrives.
    watcher_.addPath(QFileInfo(path_).absolutePath());
    WatchFile();
}

void VariablesFileWatch::Changed() {
    WatchFile();
    // A burst of writes keeps restarting the timer, so the file is read once, 300 ms after the
    // last write.
    attemptsLeft_ = kAttempts;
    quiet_.start();
}

void VariablesFileWatch::Read() {
    // The file is added again before reading, in case it was replaced since the last change.
    WatchFile();
    ElfVariables listing = ReadElfFile(path_);
    if (listing.Error.empty()) {
        emit Reloaded(listing);
        return;
    }
    if (--attemptsLeft_ > 0) {
        quiet_.start();
        return;
    }
    emit ReloadFailed(QString::fromStdString(listing.Error));
}

void VariablesFileWatch::WatchFile() {
    if (!watcher_.files().contains(path_) && QFileInfo::exists(path_)) {
        watcher_.addPath(path_);
    }
}

}  // namespace tracelet
