#include "lm/monitor/os_class.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace marvo::lm {

// The monitor runs inside whatever process despools the job. That process is in a user's session
// when the login manager gave it one, or when it has a controlling terminal (a user ran `marvo
// print` from a shell, root included); a service started by the system has neither.
int DetectOsClass() {
  const char* session = std::getenv("XDG_SESSION_ID");
  if (session && *session) return 1;
  const int tty = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (tty >= 0) {
    ::close(tty);
    return 1;
  }
  return 2;
}

}  // namespace marvo::lm
