// Users of the machine for the tests where permissions matter, and work run
// as one of them: the tests run as root in CI, where every permission check
// passes, so they make these users and drop to one in a child process,
// whose file calls the system then checks as it checks any user's.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

// The group the test users share.
inline constexpr const char* kSharedGroup = "dunvel-share";

struct TestUser {
  std::string Name;
  uid_t Uid = 0;
  gid_t Gid = 0;  // the user's own group; each test user is in kSharedGroup too
};

// The test user of this name, made (with kSharedGroup) when it is missing.
// Nothing when the test does not run as root, which cannot drop to another
// user: the caller then skips.
std::optional<TestUser> MakeTestUser(const std::string& name);

// The id of kSharedGroup, once a test user is made.
gid_t SharedGroupId();

// Runs work in a child process that runs as user, with the user's groups,
// and returns the text work returned ("exception: ..." when it threw).
std::string RunAsUser(const TestUser& user, const std::function<std::string()>& work);
