#pragma once
// Who may speak on a pipe: the safe form of the pipe's access list. Root, members of the print
// administrators' group and the session's own user are served; anyone else is refused.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace marvo::platform {

struct PeerCredentials {
  pid_t pid = 0;
  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<gid_t> groups;  // supplementary groups, when the system tells them
};

struct PeerAccess {
  uid_t owner = 0;                       // the session's user (the server's own user)
  std::optional<gid_t> printAdminGroup;  // nothing when the group does not exist here
};

// The server's access list: its own user, and the group named by $MARVO_PRINT_ADMIN_GROUP (default
// "lpadmin").
PeerAccess DefaultPeerAccess();
bool PeerAllowed(const PeerCredentials& peer, const PeerAccess& access);
// Why a peer was refused, for the server's message on stderr.
std::string DescribeRefusal(const PeerCredentials& peer, const PeerAccess& access);

}  // namespace marvo::platform
