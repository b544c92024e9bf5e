#pragma once

#include <sys/types.h>

#include <vector>

namespace tracelet::testing {

// While it lives, the process acts as the user "nobody": effective ids and no supplementary
// groups, so the system checks access to files as for any unprivileged user. The real ids stay
// root's, which lets the destructor take root's identity back. Needs root; Active() tells
// whether the switch took place.
class ActAsNobody {
  public:
    ActAsNobody();
    ~ActAsNobody();
    ActAsNobody(const ActAsNobody&) = delete;
    ActAsNobody& operator=(const ActAsNobody&) = delete;

    bool Active() const { return active_; }

  private:
    void Restore();

    bool active_ = false;
    bool switching_ = false;
    gid_t group_ = 0;
    std::vector<gid_t> groups_;
};

}  // namespace tracelet::testing
