/*
 * Builds and applies the pipe access list. DefaultPeerAccess resolves the administrators' group
 * name to a gid when it is called, PeerAllowed tests a peer's credentials against the result, and
 * DescribeRefusal words the message for a refused peer.
 */
#include "platform/ipc/peer_access.h"

#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace marvo::platform {

namespace {
std::string AdminGroupName() {
  const char* name = std::getenv("MARVO_PRINT_ADMIN_GROUP");
  // An empty variable counts as unset, so the default name is used.
  return name && *name ? name : "lpadmin";
}
}  // namespace

PeerAccess DefaultPeerAccess() {
  PeerAccess access{::geteuid(), std::nullopt};
  // If the group does not exist, printAdminGroup stays empty and only root and the owner are
  // admitted.
  if (const group* g = ::getgrnam(AdminGroupName().c_str())) access.printAdminGroup = g->gr_gid;
  return access;
}

bool PeerAllowed(const PeerCredentials& peer, const PeerAccess& access) {
  // Root and the owner are admitted before any group test; a peer whose uid is unknown (-1)
  // matches neither.
  if (peer.uid == 0 || peer.uid == access.owner) return true;
  if (!access.printAdminGroup) return false;
  const gid_t admin = *access.printAdminGroup;
  // Either the peer's primary gid or one of its supplementary groups may carry the admin group.
  return peer.gid == admin || std::find(peer.groups.begin(), peer.groups.end(), admin) != peer.groups.end();
}

std::string DescribeRefusal(const PeerCredentials& peer, const PeerAccess& access) {
  return "refused a client (process " + std::to_string(peer.pid) + ", user " + std::to_string(peer.uid) +
         "): only root, user " + std::to_string(access.owner) + " and the group " + AdminGroupName() +
         (access.printAdminGroup ? "" : " (which does not exist here)") + " may use this pipe";
}

}  // namespace marvo::platform
