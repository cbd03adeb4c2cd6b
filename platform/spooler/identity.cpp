#include "platform/spooler/identity.h"

#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace marvo::platform {
namespace {

std::mutex g_mutex;
std::optional<Identity> g_standIn;  // set while a ScopedIdentity lives

}  // namespace

Identity ProcessIdentity() {
  Identity identity;
  identity.uid = geteuid();
  identity.groups.push_back(getegid());
  // getgroups with size 0 returns only the count. The second call may return fewer if membership
  // changed, so only the first got entries are kept, after the effective gid.
  const int count = getgroups(0, nullptr);
  if (count > 0) {
    std::vector<gid_t> supplementary(static_cast<size_t>(count));
    const int got = getgroups(count, supplementary.data());
    if (got > 0) identity.groups.insert(identity.groups.end(), supplementary.begin(), supplementary.begin() + got);
  }
  return identity;
}

Identity CallerIdentity() {
  std::lock_guard lock(g_mutex);
  return g_standIn ? *g_standIn : ProcessIdentity();
}

std::string PrintAdminGroupName() {
  const char* name = std::getenv("MARVO_PRINT_ADMIN_GROUP");
  return name && *name ? name : "lpadmin";
}

bool IsPrintAdministrator(const Identity& identity) {
  if (identity.uid == 0) return true;
  const std::string name = PrintAdminGroupName();
  group entry{};
  group* found = nullptr;
  std::vector<char> scratch(16384);
  // ERANGE means scratch was too small for the group entry, so it doubles from 16384 bytes until
  // the entry fits. Any other failure leaves found null, and the result is false.
  while (getgrnam_r(name.c_str(), &entry, scratch.data(), scratch.size(), &found) == ERANGE) {
    scratch.resize(scratch.size() * 2);
  }
  if (!found) return false;
  return std::find(identity.groups.begin(), identity.groups.end(), found->gr_gid) != identity.groups.end();
}

ScopedIdentity::ScopedIdentity(Identity identity) {
  std::lock_guard lock(g_mutex);
  previous_ = g_standIn;
  g_standIn = std::move(identity);
}

ScopedIdentity::~ScopedIdentity() {
  std::lock_guard lock(g_mutex);
  g_standIn = previous_;
}

}  // namespace marvo::platform
