#pragma once
// The user's session, as the pipe's name and place need it: its id, and the user it belongs to.
#include <sys/types.h>

#include <optional>

namespace marvo::platform {

struct SessionInfo {
  int id = 0;
  std::optional<uid_t> uid;  // the session's user, when the login manager says
};

// $MARVO_SESSION_ID when set; else the first active session that logind lists (by id), or the first
// listed when none is active; else session 0. logind ids that are not plain numbers ("c1") use their
// trailing digits.
SessionInfo ActiveSession();

}  // namespace marvo::platform
