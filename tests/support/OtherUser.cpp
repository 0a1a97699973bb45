/*
 * Looks up or creates system accounts through groupadd and useradd, and runs work under such an
 * account in a forked child. The ids read from the user database travel in TestUser to that child,
 * which gives up root for good, while the parent keeps its own identity and can go on to make
 * further users.
 */
#include "tests/support/OtherUser.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "tests/support/ChildProcess.h"

namespace {

std::optional<TestUser> Lookup(const std::string& name) {
  const passwd* entry = ::getpwnam(name.c_str());
  // The entry lies in storage that a later lookup may overwrite, so the ids are copied out at
  // once.
  if (entry == nullptr) return std::nullopt;
  return TestUser{name, entry->pw_uid, entry->pw_gid};
}

}  // namespace

std::optional<TestUser> MakeTestUser(const std::string& name) {
  if (::geteuid() != 0) return std::nullopt;
  if (std::optional<TestUser> user = Lookup(name)) return user;
  // Another test process may make the same user at the same time: whatever
  // the commands answer, the user counts once it is there.
  std::string group = std::string("groupadd -f ") + kSharedGroup;
  std::string add = "useradd -M -s /usr/sbin/nologin -G " + std::string(kSharedGroup) + " " + name;
  (void)!std::system((group + " >/dev/null 2>&1").c_str());
  (void)!std::system((add + " >/dev/null 2>&1").c_str());
  if (std::optional<TestUser> user = Lookup(name)) return user;
  throw std::runtime_error("cannot make the test user " + name);
}

gid_t SharedGroupId() {
  const group* entry = ::getgrnam(kSharedGroup);
  if (entry == nullptr) throw std::runtime_error("no group " + std::string(kSharedGroup));
  return entry->gr_gid;
}

std::string RunAsUser(const TestUser& user, const std::function<std::string()>& work) {
  return RunInChildProcess([&] {
    // The order matters: groups and gid can only be changed while still root, so setuid comes
    // last. The first failure ends the chain, and work is then not run at all.
    if (::initgroups(user.Name.c_str(), user.Gid) != 0 || ::setgid(user.Gid) != 0 ||
        ::setuid(user.Uid) != 0 || ::geteuid() != user.Uid)
      return "cannot become " + user.Name;
    return work();
  });
}
