#include "ActAsNobody.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace tracelet::testing {

ActAsNobody::ActAsNobody() {
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || nobody == nullptr) {
        return;
    }
    const int count = ::getgroups(0, nullptr);
    groups_.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    if (count < 0 || ::getgroups(count, groups_.data()) != count) {
        return;
    }
    group_ = ::getegid();
    switching_ = true;
    // The group ids first: once the user id is nobody's, they can no longer be changed.
    if (::setgroups(0, nullptr) != 0 || ::setegid(nobody->pw_gid) != 0 ||
        ::seteuid(nobody->pw_uid) != 0) {
        Restore();
        return;
    }
    active_ = true;
}

ActAsNobody::~ActAsNobody() {
    Restore();
}

void ActAsNobody::Restore() {
    if (!switching_) {
        return;
    }
    switching_ = false;
    active_ = false;
    // A test that went on as nobody would pass or fail for the wrong reason.
    if (::seteuid(0) != 0 || ::setegid(group_) != 0 ||
        ::setgroups(groups_.size(), groups_.data()) != 0) {
        std::abort();
    }
}

}  // namespace tracelet::testing
