/*
 * Checks how a ledger is held, saved and backed up, using real files in temporary folders. A run
 * makes a KeptFile, may take the hold, then saves through a FileReplacement by Write and Commit;
 * ReplaceFileBytes makes a whole save in one call, without the hold. Content, folder listings and
 * inode numbers together tell a ledger that was replaced from one written in place. Several tests
 * use further processes, because holds, leftovers and permissions matter between runs, and the
 * last group is skipped where its test users cannot be made.
 */
#include "platform/KeptFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/InOutError.h"
#include "platform/NativePath.h"
#include "platform/TextFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Gives the backslash CP932 form that KeptFile and the byte functions take. Errors report the path
// in this form too, so expected messages are built with it.
std::string Bytes(const fs::path& path) {
  return FromNativePath(path);
}

std::string Content(const fs::path& path) {
  return ReadNativeFileBytes(path);
}

void Put(const fs::path& path, const std::string& bytes) {
  WriteFileBytes(Bytes(path), bytes);
}

// The names in a folder, sorted.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Uses lstat, so a symbolic link reports itself and not its target; the check that a link is still
// a link depends on this. On failure the zeroed struct is returned and the test goes on, marked as
// failed.
struct stat StatOf(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) ADD_FAILURE() << "no file " << path;
  return info;
}

// One save of a kept file, as the close action makes it.
void Save(KeptFile& file, const std::string& bytes) {
  FileReplacement save(file);
  save.Write(bytes);
  // Where the ledger is replaced, it keeps its old bytes until this call: the test that kills a
  // save after Write still finds "old".
  save.Commit();
}

// "code message | path" for the file error that call raised; "" for none.
std::string ErrorOf(const std::function<void()>& call) {
  // Catches file errors only; an exception of another type passes through and fails the test.
  try {
    call();
  } catch (const EInOutError& e) {
    return std::to_string(e.ErrorCode()) + " " + e.what() + " | " + e.Path();
  }
  return "";
}

TEST(KeptFile, ASaveGoesThroughSymbolicLinksToTheirTargetAndTheLinksStay) {
  struct Case {
    const char* what;
    bool absolute;
    bool throughASecondLink;
    bool targetExists;
  };
  const Case cases[] = {
      {"an absolute link", true, false, true},
      {"a relative link", false, false, true},
      {"a link to a link", false, true, true},
      {"a link to a file not made yet", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder root;
    fs::create_directories(root.Path() / "docs");
    fs::create_directories(root.Path() / "shared");
    fs::path target = root.Path() / "shared" / "ledger.csv";
    if (c.targetExists) Put(target, "old");
    fs::path link = root.Path() / "docs" / "Dunvel.csv";
    // A relative link is resolved from the folder it lies in, so "../shared/ledger.csv" leads from
    // docs to shared. hop.csv lies in docs as well, so the same text works there.
    fs::path linkText = c.absolute ? target : fs::path("../shared/ledger.csv");
    if (c.throughASecondLink) {
      fs::create_symlink(linkText, root.Path() / "docs" / "hop.csv");
      fs::create_symlink("hop.csv", link);
    } else {
      fs::create_symlink(linkText, link);
    }

    ReplaceFileBytes(Bytes(link), "new");
    EXPECT_TRUE(S_ISLNK(StatOf(link).st_mode));
    // read_symlink follows a single step, so with two links the outer one must still say
    // "hop.csv".
    EXPECT_EQ(fs::read_symlink(link), c.throughASecondLink ? fs::path("hop.csv") : linkText);
    EXPECT_EQ(Content(target), "new");
    EXPECT_EQ(Content(link), "new");
    std::vector<std::string> shared = {"ledger.csv"};
    // There is a backup only when there was a file to copy. It goes in front because Names sorts
    // by byte and '-' (2D) comes before '.' (2E).
    if (c.targetExists) shared.insert(shared.begin(), "ledger-backup.csv");
    EXPECT_EQ(Names(root.Path() / "shared"), shared) << "the backup lies beside the target";
    if (c.targetExists) {
      EXPECT_EQ(Content(root.Path() / "shared" / "ledger-backup.csv"), "old");
    }
    std::vector<std::string> docs = {"Dunvel.csv"};
    if (c.throughASecondLink) docs.push_back("hop.csv");
    EXPECT_EQ(Names(root.Path() / "docs"), docs);
  }
}

// Renaming a new file over one name would give that name a new inode and leave the other name with
// the old bytes. Writing into the existing inode is what keeps the two together.
TEST(KeptFile, ALedgerOfTwoHardLinksIsWrittenInPlaceAndBothNamesGetTheNewBytes) {
  TempFolder root;
  fs::create_directories(root.Path() / "other");
  fs::path ledger = root.Path() / "Dunvel.csv";
  fs::path second = root.Path() / "other" / "copy.csv";
  Put(ledger, "old ledger");
  fs::create_hard_link(ledger, second);
  ino_t inode = StatOf(ledger).st_ino;

  ReplaceFileBytes(Bytes(ledger), "new");
  // The new text is shorter on purpose: writing "new" over "old ledger" without cutting the file
  // would leave "new ledger".
  EXPECT_EQ(Content(ledger), "new") << "cut to the new length";
  EXPECT_EQ(Content(second), "new");
  EXPECT_EQ(StatOf(ledger).st_ino, inode);
  EXPECT_EQ(StatOf(ledger).st_nlink, 2u);
  EXPECT_EQ(Content(root.Path() / "Dunvel-backup.csv"), "old ledger");
  EXPECT_EQ(Names(root.Path()),
            (std::vector<std::string>{"Dunvel-backup.csv", "Dunvel.csv", "other"}));
}

TEST(KeptFile, TheBackupHoldsTheLedgerAsTheRunFoundIt) {
  TempFolder root;
  fs::path ledger = root.Path() / "Dunvel.csv";
  fs::path backup = root.Path() / "Dunvel-backup.csv";
  Put(ledger, "as found");
  {
    // The block is the length of one run. Its end releases the hold, which the next KeptFile
    // needs, since a second holder is refused even within one process.
    KeptFile run(Bytes(ledger));
    run.Hold();
    Save(run, "first save");
    EXPECT_EQ(Content(backup), "as found");
    Save(run, "second save");
    EXPECT_EQ(Content(ledger), "second save");
    EXPECT_EQ(Content(backup), "as found") << "one backup a run, made at its first save";
  }
  {
    KeptFile next(Bytes(ledger));
    next.Hold();
    Save(next, "next run");
    // The backup of the earlier run is overwritten with what this run found, which is the last
    // save of the run before.
    EXPECT_EQ(Content(backup), "second save");
  }
  // A run that found no ledger has none to keep.
  fs::remove(ledger);
  fs::remove(backup);
  KeptFile fresh(Bytes(ledger));
  Save(fresh, "one");
  Save(fresh, "two");
  // The second save does find a file, holding "one", but this run wrote it itself, so no backup
  // appears.
  EXPECT_EQ(Names(root.Path()), std::vector<std::string>{"Dunvel.csv"});
}

// Whether a run in another process may hold the file: "held", or its error.
std::string HoldInAnotherProcess(const std::string& path) {
  // The KeptFile lives and dies in the child, so a probe that answers "held" leaves no hold behind
  // for the steps after it.
  return RunInChildProcess([&] {
    KeptFile file(path);
    std::string error = ErrorOf([&] { file.Hold(); });
    return error.empty() ? std::string("held") : error;
  });
}

TEST(KeptFile, OneRunAtATimeHoldsALedgerWhateverPathLeadsToIt) {
  TempFolder root;
  fs::create_directories(root.Path() / "docs");
  fs::create_directories(root.Path() / "elsewhere");
  const std::string path = Bytes(root.Path() / "Dunvel.csv");
  const std::string viaLink = Bytes(root.Path() / "docs" / "Dunvel.csv");
  fs::create_symlink(root.Path() / "Dunvel.csv", root.Path() / "docs" / "Dunvel.csv");
  Put(root.Path() / "Dunvel.csv", "ledger");
  const std::string refused = "32 I/O error 32 | ";
  {
    KeptFile first(path);
    first.Hold();
    EXPECT_EQ(HoldInAnotherProcess(path), refused + path);
    // The hold is found through the link's target, yet the error names the link, the path this
    // caller gave.
    EXPECT_EQ(HoldInAnotherProcess(viaLink), refused + viaLink);
    KeptFile second(path);
    // Needs a lock that also conflicts inside one process; fcntl record locks, which belong to the
    // whole process, would let this second hold through.
    EXPECT_EQ(ErrorOf([&] { second.Hold(); }), refused + path) << "in the same process too";
    EXPECT_EQ(HoldInAnotherProcess(Bytes(root.Path() / "elsewhere" / "Dunvel.csv")), "held");

    // A save that replaces the ledger puts a new inode under its name. A hold tied to the old
    // inode would no longer stop a run that opens the new one, hence the probe after two saves.
    Save(first, "saved");
    Save(first, "saved again");
    EXPECT_EQ(HoldInAnotherProcess(path), refused + path) << "the hold outlives the saves";
  }
  EXPECT_EQ(HoldInAnotherProcess(path), "held") << "a run that ended holds nothing";

  // No ledger yet: the folder is held all the same.
  fs::remove(root.Path() / "elsewhere" / "Dunvel.csv");
  KeptFile early(Bytes(root.Path() / "elsewhere" / "Dunvel.csv"));
  early.Hold();
  EXPECT_EQ(HoldInAnotherProcess(Bytes(root.Path() / "elsewhere" / "Dunvel.csv")),
            refused + Bytes(root.Path() / "elsewhere" / "Dunvel.csv"));
}

// The id of a process that has ended.
pid_t EndedProcess() {
  pid_t child = ::fork();
  // _exit skips the exit handlers and the flushing of stdio buffers that the child inherited from
  // the test program.
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  // The child has been waited for by now. Before that it would be a zombie, whose id still counts
  // as an existing process.
  return child;
}

TEST(KeptFile, TheFirstHeldSaveRemovesTheTemporaryFilesOfSavesWhoseProcessIsGone) {
  TempFolder root;
  fs::path folder = root.Path();
  Put(folder / "Dunvel.csv", "ledger");
  const std::string gone = std::to_string(EndedProcess());
  const std::string own = std::to_string(::getpid());
  // The names to be removed have the form dot, file name, dot, process id, dash, number, ".tmp",
  // for the ledger as well as for its backup.
  const std::vector<std::string> stale = {
      ".Dunvel.csv." + gone + "-0.tmp",
      ".Dunvel.csv." + gone + "-12.tmp",
      ".Dunvel-backup.csv." + gone + "-0.tmp",
  };
  // Each name misses one condition for removal: its process still runs, something follows ".tmp",
  // the dash or the number after it is absent, the id is not all digits or is beyond a 32-bit
  // process id, the file name is another one, or the leading dot is missing.
  const std::vector<std::string> kept = {
      ".Dunvel.csv.1-0.tmp",  // a process that runs
      ".Dunvel.csv." + own + "-7.tmp",
      ".Dunvel.csv." + gone + "-0.tmp.part",
      ".Dunvel.csv." + gone + ".tmp",
      ".Dunvel.csv.x" + gone + "-0.tmp",
      ".Dunvel.csv." + gone + "-.tmp",
      ".Dunvel.csv.99999999999-0.tmp",
      ".Other.csv." + gone + "-0.tmp",
      "Dunvel.csv." + gone + "-0.tmp",
      "notes.txt",
  };
  for (const auto& name : stale) Put(folder / name, "half");
  for (const auto& name : kept) Put(folder / name, "other");

  ReplaceFileBytes(Bytes(folder / "Dunvel.csv"), "a save of its own");
  for (const auto& name : stale) EXPECT_TRUE(fs::exists(folder / name)) << "no hold: " << name;

  KeptFile run(Bytes(folder / "Dunvel.csv"));
  run.Hold();
  Save(run, "held");
  for (const auto& name : stale) EXPECT_FALSE(fs::exists(folder / name)) << name;
  for (const auto& name : kept) EXPECT_EQ(Content(folder / name), "other") << name;
  EXPECT_EQ(Content(folder / "Dunvel.csv"), "held");
}

TEST(KeptFile, ASaveKilledHalfWayLeavesATemporaryFileThatTheNextRunRemoves) {
  TempFolder root;
  fs::path ledger = root.Path() / "Dunvel.csv";
  Put(ledger, "old");
  // The pipe tells the parent that Write has returned. Without it the kill could come before there
  // is any temporary file.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // SIGKILL runs no destructors, so neither file nor save can tidy up, just as in a real crash.
    KeptFile file(Bytes(ledger));
    file.Hold();
    FileReplacement save(file);
    save.Write("half of the new");
    (void)!::write(ready[1], "w", 1);
    ::pause();
    ::_exit(0);
  }
  char byte;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  const std::string left = ".Dunvel.csv." + std::to_string(child) + "-0.tmp";
  // The backup is there although Commit never ran, so it is made before the ledger is changed. The
  // listing starts with the temporary file because '.' sorts before letters.
  EXPECT_EQ(Names(root.Path()),
            (std::vector<std::string>{left, "Dunvel-backup.csv", "Dunvel.csv"}));
  EXPECT_EQ(Content(ledger), "old");

  KeptFile next(Bytes(ledger));
  next.Hold();
  Save(next, "new");
  EXPECT_EQ(Names(root.Path()), (std::vector<std::string>{"Dunvel-backup.csv", "Dunvel.csv"}));
}

TEST(KeptFile, ALongPathIsNeverCutAndOneLongerThanTheSystemTakesIsRefused) {
  TempFolder root;
  // A folder whose ledger path passes 259 bytes, and beside its parent an
  // unrelated file named as that path cut to 259 bytes.
  fs::path deep = root.Path() / std::string(200, 'd') / std::string(100, 'e');
  fs::create_directories(deep);
  const std::string path = Bytes(deep / "Dunvel.csv");
  // Guards the set-up: the part below the root alone is 1 + 200 + 1 + 100 + 11 = 313 bytes, so a
  // cut at 259 would really lose something.
  ASSERT_GT(path.size(), 259u);
  fs::path cut = fs::path(ToNativePath(path.substr(0, 259)));
  Put(cut, "unrelated");

  ReplaceFileBytes(path, "ledger");
  EXPECT_EQ(Content(deep / "Dunvel.csv"), "ledger");
  // Code that cut the path to 259 bytes would have written its ledger here.
  EXPECT_EQ(Content(cut), "unrelated");
  EXPECT_EQ(ReadFileBytes(path), "ledger");

  std::string tooLong = Bytes(root.Path()) + "\\" + std::string(4096, 'x') + "\\Dunvel.csv";
  EXPECT_EQ(ErrorOf([&] { ReplaceFileBytes(tooLong, "x"); }), "3 Invalid filename | " + tooLong);
  EXPECT_EQ(ErrorOf([&] { ReadFileBytes(tooLong); }), "3 Invalid filename | " + tooLong);
  // The single entry is the folder named with 200 d's; neither the refused save nor the refused
  // read added another.
  EXPECT_EQ(Names(root.Path()).size(), 1u) << "nothing made";
}

TEST(KeptFile, ErrorsNameTheFileAsTheUserWroteIt) {
  TempFolder root;
  fs::create_directories(root.Path() / "sub");
  const std::string base = Bytes(root.Path());
  // A missing folder gives code 3 and a missing file in an existing folder gives 2; a folder
  // standing where the file should be gives 5.
  EXPECT_EQ(ErrorOf([&] { ReplaceFileBytes(base + "\\no\\Dunvel.csv", "x"); }),
            "3 Invalid filename | " + base + "\\no\\Dunvel.csv");
  EXPECT_EQ(ErrorOf([&] { ReplaceFileBytes(base + "\\sub", "x"); }),
            "5 File access denied | " + base + "\\sub");
  EXPECT_EQ(ErrorOf([&] { ReadFileBytes(base + "\\none.csv"); }),
            "2 File not found | " + base + "\\none.csv");
  EXPECT_EQ(ErrorOf([&] { WriteFileBytes(base + "\\no\\x.csv", "x"); }),
            "3 Invalid filename | " + base + "\\no\\x.csv");
}

// The ACL of a file as getfacl shows it.
std::string AclOf(const fs::path& path) {
  // The error output is merged in, so a failing getfacl gives its message as the result instead of
  // an empty text.
  std::string command = "getfacl --omit-header --absolute-names '" + path.string() + "' 2>&1";
  std::string text;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return "no getfacl";
  char buffer[256];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
  ::pclose(pipe);
  return text;
}

void SetAcl(const fs::path& path, const std::string& entries) {
  std::string command = "setfacl -m " + entries + " '" + path.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// The stored value has no closing zero, so its length comes from getxattr. "none" stands for an
// absent attribute and for any other failure, a value over 256 bytes included.
std::string AttributeOf(const fs::path& path, const char* name) {
  char value[256];
  ssize_t n = ::getxattr(path.c_str(), name, value, sizeof value);
  return n < 0 ? "none" : std::string(value, static_cast<size_t>(n));
}

// Permissions as the users of a shared machine have them: the saver saves,
// the owner owns some of the ledgers; both are in the shared group.
class KeptFileAsAUser : public testing::Test {
 protected:
  void SetUp() override {
    saver_ = MakeTestUser("dunvel-saver");
    owner_ = MakeTestUser("dunvel-owner");
    // A skip in SetUp keeps the test body from running, so the tests may dereference saver_ and
    // owner_ without checking them.
    if (!saver_ || !owner_) GTEST_SKIP() << "not root: no other user to run as";
    // The users reach into the test's folder.
    ::chmod(root_.Path().c_str(), 0755);
  }

  // A save by the saver of the ledger in folder: "saved" or its error.
  std::string SaveAsSaver(const fs::path& folder, bool requireBackup = false) {
    std::string path = Bytes(folder / "Dunvel.csv");
    // Only this part runs with the saver's rights. The set-up before it and the checks after it
    // use the rights of the test program, so they can read files the saver could not.
    return RunAsUser(*saver_, [&] {
      KeptFile file(path);
      file.Hold();
      // Without this call a backup that cannot be made is passed over and the save goes on; with
      // it the save fails before the ledger is changed.
      if (requireBackup) file.RequireBackup();
      std::string error = ErrorOf([&] { Save(file, "new ledger"); });
      return error.empty() ? std::string("saved") : error;
    });
  }

  fs::path Folder(const std::string& name, uid_t owner, gid_t group, mode_t mode) {
    fs::path folder = root_.Path() / name;
    fs::create_directory(folder);
    EXPECT_EQ(::chown(folder.c_str(), owner, group), 0);
    // The mode is set on its own because the one given at creation is cut by the umask; the sticky
    // bit of 01777 and the set-group-ID bit of 02775 must arrive as well.
    EXPECT_EQ(::chmod(folder.c_str(), mode), 0);
    return folder;
  }

  fs::path Ledger(const fs::path& folder, uid_t owner, gid_t group, mode_t mode) {
    fs::path ledger = folder / "Dunvel.csv";
    Put(ledger, "old ledger");
    EXPECT_EQ(::chown(ledger.c_str(), owner, group), 0);
    EXPECT_EQ(::chmod(ledger.c_str(), mode), 0);
    return ledger;
  }

  TempFolder root_;
  std::optional<TestUser> saver_;
  std::optional<TestUser> owner_;
};

TEST_F(KeptFileAsAUser, AnOwnLedgerIsReplacedWithItsGroupModeAclAndAttributes) {
  fs::path folder = Folder("own", saver_->Uid, saver_->Gid, 0755);
  fs::path ledger = Ledger(folder, saver_->Uid, SharedGroupId(), 0640);
  SetAcl(ledger, "u:dunvel-owner:rw");
  ASSERT_EQ(::setxattr(ledger.c_str(), "user.origin", "bank", 4, 0), 0);
  const std::string acl = AclOf(ledger);
  // Makes sure that the text is a real ACL, as two equal error messages would also compare equal
  // later. The added rw- entry widens the mask to rw-, so the mode bits now show the mask in the
  // group's place (0660), while the group entry itself stays r--. That is why the ACL text is
  // compared and not the mode.
  ASSERT_NE(acl.find("mask::rw-"), std::string::npos) << acl;
  ino_t before = StatOf(ledger).st_ino;

  EXPECT_EQ(SaveAsSaver(folder), "saved");
  EXPECT_EQ(Content(ledger), "new ledger");
  EXPECT_NE(StatOf(ledger).st_ino, before) << "replaced whole";
  EXPECT_EQ(StatOf(ledger).st_uid, saver_->Uid);
  EXPECT_EQ(StatOf(ledger).st_gid, SharedGroupId());
  EXPECT_EQ(AclOf(ledger), acl) << "the group keeps r--, the mask rw-";
  EXPECT_EQ(AttributeOf(ledger, "user.origin"), "bank");
  EXPECT_EQ(Content(folder / "Dunvel-backup.csv"), "old ledger");
  EXPECT_EQ(AclOf(folder / "Dunvel-backup.csv"), acl);
}

TEST_F(KeptFileAsAUser, LedgersAReplacementWouldChangeAreWrittenInPlace) {
  struct Case {
    const char* what;
    uid_t folderOwner;
    mode_t folderMode;
    uid_t ledgerOwner;
    gid_t ledgerGroup;
    mode_t ledgerMode;
    const char* acl;  // entries set on the ledger, or none
    bool backup;      // the saver can make the backup beside it
  };
  const gid_t shared = SharedGroupId();
  // In each case a new file renamed into place would differ or be impossible. An ordinary user
  // cannot give a file to another owner, nor to a group he is not in; without write permission on
  // the folder he can neither create nor rename there; and in a sticky folder he may not replace a
  // file of another user. Creating a file in the sticky folder is still allowed, so the backup
  // works there.
  const Case cases[] = {
      {"another user's ledger the ACL lets the saver write", saver_->Uid, 0755, owner_->Uid,
       owner_->Gid, 0640, "u:dunvel-saver:rw", true},
      {"an own ledger of a group the saver is not in", saver_->Uid, 0755, saver_->Uid, 0, 0644,
       nullptr, true},
      {"a folder the saver may not write", 0, 0755, saver_->Uid, saver_->Gid, 0644, nullptr, false},
      {"a sticky shared folder and another user's group-writable ledger", 0, 01777, owner_->Uid,
       shared, 0664, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The index of the case names its folder, so no case sees the files of another.
    fs::path folder = Folder(std::to_string(&c - cases), c.folderOwner, 0, c.folderMode);
    fs::path ledger = Ledger(folder, c.ledgerOwner, c.ledgerGroup, c.ledgerMode);
    if (c.acl) SetAcl(ledger, c.acl);
    ASSERT_EQ(::setxattr(ledger.c_str(), "user.origin", "bank", 4, 0), 0);
    const std::string acl = AclOf(ledger);
    const struct stat before = StatOf(ledger);

    EXPECT_EQ(SaveAsSaver(folder), "saved");
    EXPECT_EQ(Content(ledger), "new ledger");
    const struct stat after = StatOf(ledger);
    EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(AclOf(ledger), acl);
    EXPECT_EQ(AttributeOf(ledger, "user.origin"), "bank");
    fs::path backup = folder / "Dunvel-backup.csv";
    std::vector<std::string> names = {"Dunvel.csv"};
    if (c.backup) names.insert(names.begin(), "Dunvel-backup.csv");
    EXPECT_EQ(Names(folder), names);
    if (!c.backup) continue;
    EXPECT_EQ(Content(backup), "old ledger");
    EXPECT_EQ(StatOf(backup).st_uid, saver_->Uid);
    // The saver's copy keeps what it may, else it is the saver's alone.
    mode_t mode = StatOf(backup).st_mode & 07777;
    EXPECT_TRUE(mode == (before.st_mode & 07777) || mode == 0600) << std::oct << mode;
  }
}

TEST_F(KeptFileAsAUser, ALedgerNotAllUnderstoodIsNotChangedWithoutItsBackup) {
  fs::path folder = Folder("read-only", 0, 0, 0755);
  fs::path ledger = Ledger(folder, saver_->Uid, saver_->Gid, 0644);
  // Folder and ledger have the same rights as in the case above that saves without a backup, so
  // only the demand for one makes this fail. The error names the backup, the file that could not
  // be made.
  EXPECT_EQ(SaveAsSaver(folder, true),
            "5 File access denied | " + Bytes(folder) + "\\Dunvel-backup.csv");
  EXPECT_EQ(Content(ledger), "old ledger");
  EXPECT_EQ(Names(folder), std::vector<std::string>{"Dunvel.csv"});
}

TEST_F(KeptFileAsAUser, ARunOfAnotherUserHoldsTheLedgerAgainstTheSaver) {
  // Group rights let the saver write both folder and ledger, so a refusal must come from the hold
  // (32) and not from permissions (5).
  fs::path folder = Folder("shared", 0, SharedGroupId(), 02775);
  Ledger(folder, owner_->Uid, SharedGroupId(), 0664);
  // The hold is taken by the test's own process; only the probe below changes user.
  KeptFile ownersRun(Bytes(folder / "Dunvel.csv"));
  ownersRun.Hold();
  EXPECT_EQ(RunAsUser(*saver_,
                      [&] {
                        KeptFile file(Bytes(folder / "Dunvel.csv"));
                        return ErrorOf([&] { file.Hold(); });
                      }),
            "32 I/O error 32 | " + Bytes(folder / "Dunvel.csv"));
}

}  // namespace
