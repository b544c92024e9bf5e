/*
 * Explains why a device could not be opened and what the user can do about it. FindDeniedDevice
 * asks the system, with the process's effective ids, whether the path may be read and written.
 * Only when access is refused does it collect the owner, the group, the group's mode bits and this
 * user's membership of that group, through the reentrant password and group look-ups.
 * PermissionAdvice turns that record into one of five texts. It checks whether the group can help
 * at all, then whether it is a serial-device group, then the membership. Without Q_OS_UNIX no
 * device is ever reported.
 */
#include "PortPermission.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace tracelet {

namespace {

// Names as useradd and groupadd accept them; anything else is not put into a command line.
bool SafeAccountName(const QString& name) {
    // "dialout" and "user$" match. An empty name (an id with no name), a name starting with a
    // digit, or one with blanks or shell characters does not match. At most 32 characters are
    // allowed before the optional $.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.-]{0,31}\\$?$"));
    return pattern.match(name).hasMatch();
}

// The groups that distributions give serial devices to. Any other group (tty, disk, kmem, root)
// opens far more than one adapter, so joining it is never advised.
bool SerialDeviceGroup(const QString& name) {
    static const QStringList groups{QStringLiteral("dialout"), QStringLiteral("uucp"),
                                    QStringLiteral("lock"), QStringLiteral("plugdev")};
    return groups.contains(name);
}

QString Quoted(const QString& name) {
    return QStringLiteral("\"%1\"").arg(name);
}

#ifdef Q_OS_UNIX

// The *_r look-ups report ERANGE until the buffer holds the whole entry.
template <typename Entry, typename Id, typename Lookup>
QString NameOf(Id id, Lookup lookup, char* Entry::*field) {
    // Grows from 4096 to 16384, 65536, 262144 and 1048576 bytes while the look-up reports ERANGE,
    // then stops. An entry still too large yields an empty name, as does an id with no entry.
    std::vector<char> buffer(4096);
    Entry entry{};
    Entry* found = nullptr;
    int error = 0;
    while ((error = lookup(id, &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < (1u << 20)) {
        buffer.resize(buffer.size() * 4);
    }
    if (error != 0 || found == nullptr) {
        return {};
    }
    return QString::fromLocal8Bit(found->*field);
}

bool SessionHasGroup(gid_t gid) {
    // The effective gid counts as part of the session, since getgroups need not list it.
    if (::getegid() == gid) {
        return true;
    }
    // With size 0, getgroups only returns the count. The second call fills the list, and only the
    // filled part is searched.
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) {
        return false;
    }
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int filled = ::getgroups(count, groups.data());
    return filled > 0 &&
           std::find(groups.begin(), groups.begin() + filled, gid) != groups.begin() + filled;
}

// Whether the group database lists the user, which takes effect at the next login.
bool AccountListedInGroup(gid_t gid) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr) {
        return false;
    }
    // getgrouplist returns -1 when 64 slots are too few and stores the needed count, so the retry
    // uses a vector of exactly that size. The list also contains the account's primary group,
    // pw_gid.
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<std::size_t>(count));
        if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) {
            return false;
        }
    }
    return std::find(groups.begin(), groups.begin() + count, gid) != groups.begin() + count;
}

#endif

}  // namespace

std::optional<DeniedDevice> FindDeniedDevice(const QString& path) {
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    // The effective ids decide what open() may do.
    if (::faccessat(AT_FDCWD, native.constData(), R_OK | W_OK, AT_EACCESS) == 0 ||
        errno != EACCES) {
        // Reached on success and on every error but EACCES, such as a missing device. None of
        // these is a permission problem.
        return std::nullopt;
    }
    struct stat info {};
    if (::stat(native.constData(), &info) != 0) {
        // A path that cannot be described is not reported either.
        return std::nullopt;
    }
    DeniedDevice device;
    device.path = path;
    device.owner = NameOf<passwd>(info.st_uid, ::getpwuid_r, &passwd::pw_name);
    device.group = NameOf<group>(info.st_gid, ::getgrgid_r, &group::gr_name);
    // Both bits are required: mode 0640 gives the group read only, so this is false.
    device.groupMayReadWrite = (info.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    // The session is checked first, so an account both listed and active counts as Active. Neither
    // case leaves None.
    if (SessionHasGroup(info.st_gid)) {
        device.membership = DeniedDevice::Membership::Active;
    } else if (AccountListedInGroup(info.st_gid)) {
        device.membership = DeniedDevice::Membership::NextLogin;
    }
    return device;
#else
    Q_UNUSED(path);
    return std::nullopt;
#endif
}

QString PermissionAdvice(const DeniedDevice& device) {
    // The multi-argument arg substitutes in one pass, so a "%2" inside the path is not replaced by
    // a later argument.
    const QString refused = QStringLiteral("Tracelet may not open %1").arg(device.path);
    // A group without read and write is no remedy, and a name that could be more than a name
    // never goes into the text.
    if (!SafeAccountName(device.group) || !device.groupMayReadWrite) {
        // An owner that is not a plain name is left out, which leaves "only its owner may read and
        // write it".
        const QString owner =
            SafeAccountName(device.owner) ? Quoted(device.owner) + u' ' : QString();
        return QStringLiteral(
                   "%1: only its owner %2may read and write it, and no group gives access.\n\n"
                   "Ask the administrator to give the device to a group such as dialout "
                   "(a udev rule), then join that group.")
            .arg(refused, owner);
    }
    // A non-serial group gets the udev advice unless this session already has it. In that case the
    // Active text below applies, because joining would change nothing.
    if (!SerialDeviceGroup(device.group) && device.membership != DeniedDevice::Membership::Active) {
        return QStringLiteral(
                   "%1: it belongs to the group %2, which is not a group for serial devices: "
                   "joining it would give this user far more than this device.\n\n"
                   "Ask the administrator for a udev rule that gives the device to the group "
                   "dialout (a file in /etc/udev/rules.d/ that sets GROUP=\"dialout\" and "
                   "MODE=\"0660\" for it), then join that group.")
            .arg(refused, Quoted(device.group));
    }
    switch (device.membership) {
        case DeniedDevice::Membership::NextLogin:
            return QStringLiteral(
                       "%1: it belongs to the group %2, and this user was added to it after "
                       "this session began.\n\nTo use it, log out and in again: a new group "
                       "takes effect at the next login.")
                .arg(refused, Quoted(device.group));
        case DeniedDevice::Membership::Active:
            return QStringLiteral(
                       "%1, although this session is in its group %2: the system refuses the "
                       "device by another rule.")
                .arg(refused, Quoted(device.group));
        case DeniedDevice::Membership::None:
            break;
    }
    // Only a plain-named serial group with membership None reaches here. Its name passed
    // SafeAccountName, so it goes unquoted into the command, e.g. "sudo usermod -aG dialout
    // $USER".
    return QStringLiteral(
               "%1: it belongs to the group %2, and this user is not a member.\n\n"
               "To join the group, run in a terminal:\n\n"
               "    sudo usermod -aG %3 $USER\n\n"
               "then log out and in again: a new group takes effect at the next login.")
        .arg(refused, Quoted(device.group), device.group);
}

}  // namespace tracelet
