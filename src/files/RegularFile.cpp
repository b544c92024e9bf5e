#include "RegularFile.h"

#include <system_error>

#ifdef Q_OS_WIN
#include <cstdio>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>

namespace tracelet {

namespace {

const QString kNotRegularText = QStringLiteral("not a regular file");

#ifdef Q_OS_WIN

// Windows has no named pipes in the file system, so checking the name first is enough.
std::optional<OpenFailure> OpenRegular(const std::filesystem::path& path, const wchar_t* mode,
                                       QIODevice::OpenMode qtMode, QFile& file) {
    if (std::optional<QString> notRegular = WhyNotRegular(path)) {
        return OpenFailure{*notRegular};
    }
    std::FILE* handle = _wfopen(path.c_str(), mode);
    if (handle == nullptr) {
        const int error = errno;
        return OpenFailure{SystemErrorText(error), error == EEXIST};
    }
    if (!file.open(handle, qtMode, QFileDevice::AutoCloseHandle)) {
        std::fclose(handle);
        return OpenFailure{file.errorString()};
    }
    return std::nullopt;
}

#else

std::optional<OpenFailure> OpenRegular(const std::filesystem::path& path, int flags,
                                       QIODevice::OpenMode qtMode, QFile& file) {
    // Checked before the open too, so a pipe gets this reason rather than the open's ENXIO.
    if (std::optional<QString> notRegular = WhyNotRegular(path)) {
        return OpenFailure{*notRegular};
    }
    // Without O_NONBLOCK, opening a pipe waits for its other end. A regular file ignores the flag.
    const int descriptor = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        const int error = errno;
        return OpenFailure{SystemErrorText(error), error == EEXIST};
    }
    // The name may have changed hands since it was checked; the open file decides.
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return OpenFailure{kNotRegularText};
    }
    // Emptied only now that it is known to be a regular file.
    if ((flags & O_WRONLY) != 0 && (flags & O_EXCL) == 0 && ::ftruncate(descriptor, 0) != 0) {
        const int error = errno;
        ::close(descriptor);
        return OpenFailure{SystemErrorText(error)};
    }
    if (!file.open(descriptor, qtMode, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return OpenFailure{file.errorString()};
    }
    return std::nullopt;
}

#endif

}  // namespace

bool OpenRegularFileForReading(const std::filesystem::path& path, QFile& file, QString* whyNot) {
#ifdef Q_OS_WIN
    const std::optional<OpenFailure> failure = OpenRegular(path, L"rb", QIODevice::ReadOnly, file);
#else
    const std::optional<OpenFailure> failure =
        OpenRegular(path, O_RDONLY, QIODevice::ReadOnly, file);
#endif
    if (failure && whyNot != nullptr) {
        *whyNot = failure->Reason;
    }
    return !failure;
}

std::optional<OpenFailure> OpenRegularFileForWriting(const std::filesystem::path& path,
                                                     WriteOpen how, QFile& file) {
#ifdef Q_OS_WIN
    return OpenRegular(path, how == WriteOpen::CreateNew ? L"wbx" : L"wb", QIODevice::WriteOnly,
                       file);
#else
    return OpenRegular(path, O_WRONLY | O_CREAT | (how == WriteOpen::CreateNew ? O_EXCL : 0),
                       QIODevice::WriteOnly, file);
#endif
}

std::optional<QString> WhyNotRegular(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status) || std::filesystem::is_regular_file(status)) {
        return std::nullopt;
    }
    return std::filesystem::is_directory(status) ? SystemErrorText(EISDIR) : kNotRegularText;
}

QString SystemErrorText(int error) {
    return QString::fromLocal8Bit(std::generic_category().message(error));
}

}  // namespace tracelet
