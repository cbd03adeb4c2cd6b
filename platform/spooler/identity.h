#pragma once
// Who is calling the spooler and the registry, and whether that caller may administer printers.
// On Windows the spooler checks the client's token; here the caller is a Unix identity: root and
// members of the print-admin group ($MARVO_PRINT_ADMIN_GROUP, default "lpadmin") administer
// printers, everyone else may use them.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace marvo::platform {

struct Identity {
  uid_t uid = 0;
  std::vector<gid_t> groups;  // primary and supplementary groups
};

// The process's own identity (effective uid, effective gid and supplementary groups).
Identity ProcessIdentity();
// The identity the spooler and the registry act for: the process's own, unless a ScopedIdentity
// stands in for another caller (as the spooler impersonates its client).
Identity CallerIdentity();

// The print-admin group's name: $MARVO_PRINT_ADMIN_GROUP when set and not empty, else "lpadmin".
std::string PrintAdminGroupName();
// True for uid 0 and for a member of the print-admin group; a group that does not exist on this
// machine has no members.
bool IsPrintAdministrator(const Identity& identity);

// Makes the spooler and the registry act for another caller in this process while it lives
// (servers acting for a client, and tests that need a non-administrator while running as root).
class ScopedIdentity {
 public:
  explicit ScopedIdentity(Identity identity);
  ~ScopedIdentity();
  ScopedIdentity(const ScopedIdentity&) = delete;
  ScopedIdentity& operator=(const ScopedIdentity&) = delete;

 private:
  std::optional<Identity> previous_;
};

}  // namespace marvo::platform
