#include "lm/monitor/os_class.h"

#include <unistd.h>

#include <cstdlib>

namespace marvo::lm {

int DetectOsClass() {
  const char* session = std::getenv("XDG_SESSION_ID");
  const bool inSession = session && *session && geteuid() != 0;
  return inSession ? 1 : 2;
}

}  // namespace marvo::lm
