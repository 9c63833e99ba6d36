#pragma once

#include <sys/types.h>

// Who "this user" is wherever Corvane asks: the effective user. The kernel checks every access
// against it, and the files and folders we make belong to it, so a check that a folder is ours,
// the account whose home we fall back to and the peers we accept all name this one id; mixing in
// the real user would let the two disagree in a process where they differ.
class UserId {
public:
  UserId() = delete;
  static uid_t current();
};
