#pragma once

#include <QString>

#include <optional>

namespace tracelet {

// A device the system would not let this process read and write, and what the user can do about
// it. On Linux serial adapters belong to a group (dialout, uucp) whose members may open them.
struct DeniedDevice {
    enum class Membership {
        None,       // the user is not in the device's group
        NextLogin,  // the account was added, but this session started before that
        Active,     // this session has the group, and the system refuses all the same
    };

    QString path;
    // As the system names them; empty when an id has no name.
    QString owner;
    QString group;
    // The mode lets the group read and write, so joining the group gives access.
    bool groupMayReadWrite = false;
    Membership membership = Membership::None;
};

// What the system says about `path` when this process may not open it for reading and writing;
// nothing when it may, or when the device is missing (the failed open then had another cause,
// such as a device in use). Never opens the device. Nothing outside POSIX.
std::optional<DeniedDevice> FindDeniedDevice(const QString& path);

// The explanation that follows a failed open: the device, the group that owns it, and the command
// that adds the user to that group (text to run by hand; the group name is its only part taken
// from the system, and only when it is a plain account name), then that a new group applies from
// the next login. Only a group meant for serial devices (dialout, uucp, lock, plugdev) is ever
// advised; a device of another group (tty, disk) gets the advice of a udev rule instead.
QString PermissionAdvice(const DeniedDevice& device);

}  // namespace tracelet
