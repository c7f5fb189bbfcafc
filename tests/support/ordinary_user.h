// While it lives, the process acts as an ordinary user (nobody) when it runs
// as the superuser, who may write any file; `dropped` tells whether it acts
// as someone other than the superuser.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>

class OrdinaryUser {
public:
    static constexpr uid_t kNobody = 65534;

    OrdinaryUser() {
        if (::geteuid() != 0) return;
        if (::setegid(kNobody) != 0) return;
        if (::seteuid(kNobody) != 0) {
            restoreGroup();
            return;
        }
        switched_ = true;
    }
    ~OrdinaryUser() {
        if (!switched_) return;
        if (::seteuid(0) != 0) std::abort();
        restoreGroup();
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

    bool dropped() const { return ::geteuid() != 0; }

private:
    static void restoreGroup() {
        if (::setegid(0) != 0) std::abort();
    }
    bool switched_ = false;
};
