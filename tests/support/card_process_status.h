#pragma once
// Exit codes of a test's child process that sets up a card of its own (a
// small file system in a private mount namespace) and cannot.

// No private mount namespace may be made here.
constexpr int kNoNamespace = 77;
// A step of the set-up failed; the process says which.
constexpr int kSetUpFailed = 78;
