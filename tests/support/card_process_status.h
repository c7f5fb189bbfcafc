#pragma once
// Exit codes of a test's child process that sets up a private mount
// namespace of its own (a card, the hand-held's stand-in devices) and cannot.

// No private mount namespace may be made here.
constexpr int kNoNamespace = 77;
// A step of the set-up failed; the process says which.
constexpr int kSetUpFailed = 78;
