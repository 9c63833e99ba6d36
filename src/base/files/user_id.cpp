/*
 * Answers from geteuid(), which cannot fail, so callers need no error check.
 */
#include "base/files/user_id.h"

#include <unistd.h>

uid_t UserId::current() {
  return ::geteuid();
}
