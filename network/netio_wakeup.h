// A wake-up call for a thread that waits in netio::WaitForActivity: any
// thread may give it at any time; a call given while nobody waits makes the
// next wait return at once. Needs no Startup().
#pragma once

namespace netio {

class Wakeup {
public:
    Wakeup();
    ~Wakeup();
    Wakeup(const Wakeup&) = delete;
    Wakeup& operator=(const Wakeup&) = delete;

    // Wakes the waiting thread, or makes its next wait return at once.
    void signal();

    // For the library's wait: the descriptor that is readable while a call
    // is given and not yet taken; -1 when the system gave none, and the wait
    // then lasts its whole time.
    int descriptor() const { return readEnd_; }

    // Takes every call given so far.
    void take();

private:
    int readEnd_ = -1;
    int writeEnd_ = -1;
};

}  // namespace netio
