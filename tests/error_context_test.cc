// Every failure the Env reports says which call failed on which path, then why, in one form on
// every system: the real Env's own failures on the real file system, and the fault double's
// injected ones (which the conversion tests lean on).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/status.h"
#include "tests/support/fault_env.h"
#include "tests/support/temp_folder.h"

namespace kestrune {
namespace {

using testing::TempFolder;
using testing::WriteText;

// No Env and no file is needed here: the statuses are built by hand, to pin the form that
// ExpectedContext and ExpectNamed rely on below, which is the context, then ": ", then reason().
TEST(StatusContextTest, NamesTheCallAndItsPathsBeforeTheReason) {
  const Status one = Status::OnPath(Status::Code::kAccessDenied, "remove", "/a/b", "Denied");
  EXPECT_EQ(one.message(), "remove /a/b: Denied");
  EXPECT_EQ(one.reason(), "Denied");
  EXPECT_EQ(one.code(), Status::Code::kAccessDenied);

  // The two-path form puts " -> " between the paths, and reason() leaves out both of them just as
  // it leaves out one.
  const Status two = Status::OnPaths(Status::Code::kOther, "rename", "a", "b", "Busy");
  EXPECT_EQ(two.message(), "rename a -> b: Busy");
  EXPECT_EQ(two.reason(), "Busy");

  // A failure given its call once more names the new call only, never both.
  const Status again = one.On("open", "/c");
  // On() builds from reason(), not from message(). `one` reads "remove /a/b: Denied", so carrying
  // its message over would give "open /c: remove /a/b: Denied" here.
  EXPECT_EQ(again.message(), "open /c: Denied");
  EXPECT_EQ(again.code(), Status::Code::kAccessDenied);

  // The caller's own words are their own reason; an ok status stays ok.
  const Status plain = Status::Error(Status::Code::kOther, "no data folder");
  // With no call named yet, the whole text counts as the reason, so the first On() puts its
  // context in front and loses no words.
  EXPECT_EQ(plain.reason(), "no data folder");
  EXPECT_EQ(plain.On("save", "/k").message(), "save /k: no data folder");
  // A caller can therefore put On() on a result before checking it, since success gains neither a
  // failure nor a text.
  EXPECT_TRUE(Status::Ok().On("open", "/x").ok());
  EXPECT_TRUE(Status::Ok().On("open", "/x").message().empty());
}

// One failing call: what it does to the Env, and the call and paths its message must name.
struct FailureCase {
  // Shown only in the trace of a failing check; nothing is compared with it.
  const char* name;
  // Returns the status to be judged. A call that first needs an open folder, file or lock makes it
  // itself and returns early if that fails.
  std::function<Status(Env& env, const TempFolder& folder)> call;
  // The words as they stand in the message, such as "create the folder", which need not match the
  // method's name.
  std::string operation;
  std::vector<std::string> paths;  // relative to the folder: one, or from and to
  Status::Code code;
};

// "<operation> <path>: " or "<operation> <from> -> <to>: ", with the folder's full paths.
std::string ExpectedContext(const FailureCase& c, const TempFolder& folder) {
  // At least one path must be given, as the first is read without a check. With the folder at /t,
  // "rename" and {"missing", "b.txt"} give "rename /t/missing -> /t/b.txt: ".
  std::string text = c.operation + " " + (folder / c.paths[0]);
  if (c.paths.size() > 1) text += " -> " + (folder / c.paths[1]);
  return text + ": ";
}

// The ASSERT here leaves only this function, so the loops that call it go on to their next case.
void ExpectNamed(const Status& status, const FailureCase& c, const TempFolder& folder) {
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.code(), c.code) << status.message();
  const std::string context = ExpectedContext(c, folder);
  // A message shorter than the context is no error for substr: it yields what there is, and the
  // comparison fails and prints it.
  EXPECT_EQ(status.message().substr(0, context.size()), context) << status.message();
  // Needed beside the last check, which a message of context alone with an empty reason would
  // pass.
  EXPECT_FALSE(status.reason().empty()) << status.message();
  // Nothing may stand between the context and the reason, so a context added twice fails here even
  // though the prefix matched.
  EXPECT_EQ(status.message(), context + status.reason());
}

// The real system's failures, as each system words them; only the part before the reason is ours.
TEST(ErrorContextTest, TheRealEnvNamesTheCallAndThePath) {
  // Each call gets a folder holding a.txt, c.txt and an empty sub. The names "missing", "b.txt"
  // and "new.txt" are free at the start, and the expected codes depend on that.
  const std::vector<FailureCase> cases = {
      {"open a missing file",
       [](Env& env, const TempFolder& f) {
         std::unique_ptr<SourceFile> file;
         return env.OpenSource(f / "missing", &file);
       },
       "open",
       {"missing"},
       Status::Code::kNotFound},
      {"open a folder as a file",
       [](Env& env, const TempFolder& f) {
         std::unique_ptr<SourceFile> file;
         // The name exists, so the code must tell a wrong kind of entry from a missing one.
         return env.OpenSource(f / "sub", &file);
       },
       "open",
       {"sub"},
       Status::Code::kNotRegularFile},
      {"create over an existing name",
       [](Env& env, const TempFolder& f) {
         std::unique_ptr<OutputFile> file;
         return env.CreateOutput(f / "a.txt", 0600, &file);
       },
       "create",
       {"a.txt"},
       Status::Code::kExists},
      {"stat a missing name",
       [](Env& env, const TempFolder& f) {
         FileInfo info;
         return env.StatPath(f / "missing", &info);
       },
       "stat",
       {"missing"},
       Status::Code::kNotFound},
      {"list a missing folder",
       [](Env& env, const TempFolder& f) {
         std::vector<FolderEntry> entries;
         return env.ListFolder(f / "missing", &entries);
       },
       "list",
       {"missing"},
       Status::Code::kNotFound},
      {"rename a missing file",
       [](Env& env, const TempFolder& f) { return env.RenameFile(f / "missing", f / "b.txt"); },
       "rename",
       {"missing", "b.txt"},
       Status::Code::kNotFound},
      {"link onto an existing name",
       [](Env& env, const TempFolder& f) { return env.LinkFile(f / "a.txt", f / "c.txt"); },
       "link",
       {"a.txt", "c.txt"},
       Status::Code::kExists},
      {"remove a missing file",
       [](Env& env, const TempFolder& f) { return env.RemoveFile(f / "missing"); },
       "remove",
       {"missing"},
       Status::Code::kNotFound},
      // A lock another holder has is kHeld on every system (never kInUse, which is waited out).
      {"lock a file another holder has locked",
       [](Env& env, const TempFolder& f) {
         // Lives until the lambda returns. Were it released before the second try, that try would
         // find the file free.
         std::unique_ptr<FileLock> first;
         if (Status locked = env.TryLockFile(f / "a.txt", &first); !locked.ok()) return locked;
         std::unique_ptr<FileLock> second;
         Status status = env.TryLockFile(f / "a.txt", &second);
         // A refusal must hand out no lock. This is an EXPECT because an ASSERT does a plain
         // return, which a lambda returning a Status cannot do.
         EXPECT_EQ(second, nullptr);
         return status;
       },
       "lock",
       {"a.txt"},
       Status::Code::kHeld},
      {"lock the file a writer holds",
       [](Env& env, const TempFolder& f) {
         // The open output is itself the lock's holder, so it stays open, and is never closed
         // here, while the lock is tried.
         std::unique_ptr<OutputFile> file;
         // If this step failed, its message would begin with "create" and not "lock", so
         // ExpectNamed would report it.
         if (Status made = env.CreateOutput(f / "new.txt", 0600, &file); !made.ok()) return made;
         std::unique_ptr<FileLock> lock;
         Status status = env.TryLockExistingFile(f / "new.txt", &lock);
         EXPECT_EQ(lock, nullptr);
         return status;
       },
       "lock",
       {"new.txt"},
       Status::Code::kHeld},
      {"lock a missing file",
       [](Env& env, const TempFolder& f) {
         std::unique_ptr<FileLock> lock;
         return env.TryLockExistingFile(f / "missing", &lock);
       },
       "lock",
       {"missing"},
       Status::Code::kNotFound},
      {"create an existing folder",
       [](Env& env, const TempFolder& f) { return env.CreateFolder(f / "sub", 0700); },
       "create the folder",
       {"sub"},
       Status::Code::kExists},
      {"open a file as a folder",
       [](Env& env, const TempFolder& f) {
         std::unique_ptr<Folder> folder;
         return env.OpenFolder(f / "a.txt", &folder);
       },
       "open the folder",
       {"a.txt"},
       Status::Code::kNotFolder},
      // Through an open folder: the folder's path joined with the name.
      {"open a missing file in a folder",
       [](Env& env, const TempFolder& f) {
         std::unique_ptr<Folder> folder;
         if (Status opened = env.OpenFolder(f / "sub", &folder); !opened.ok()) return opened;
         std::unique_ptr<SourceFile> file;
         // Only the bare name is passed, yet the message must show "sub/missing" under the test
         // folder's full path.
         return folder->OpenSource("missing", &file);
       },
       "open",
       {"sub/missing"},
       Status::Code::kNotFound},
      {"rename a missing file in a folder",
       [](Env& env, const TempFolder& f) {
         std::unique_ptr<Folder> folder;
         if (Status opened = env.OpenFolder(f / "sub", &folder); !opened.ok()) return opened;
         // Both names are taken inside the open folder, so both sides of the arrow must carry its
         // path.
         return folder->Rename("missing", "d.txt");
       },
       "rename",
       {"sub/missing", "sub/d.txt"},
       Status::Code::kNotFound},
      {"open a file as a subfolder",
       [](Env& env, const TempFolder& f) {
         std::unique_ptr<Folder> folder;
         // Opens the test folder itself, so the subfolder's expected path is plain "a.txt" with
         // nothing before it.
         if (Status opened = env.OpenFolder(f.path().string(), &folder); !opened.ok()) {
           return opened;
         }
         std::unique_ptr<Folder> subfolder;
         return folder->OpenSubfolder("a.txt", &subfolder);
       },
       "open the folder",
       {"a.txt"},
       Status::Code::kNotFolder},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case, so a file one case makes, such as new.txt, cannot change the
    // outcome of another.
    TempFolder folder;
    WriteText(folder / "a.txt", "a");
    WriteText(folder / "c.txt", "c");
    ASSERT_TRUE(DefaultEnv()->CreateFolder(folder / "sub", 0700).ok());
    ExpectNamed(c.call(*DefaultEnv(), folder), c, folder);
  }
}

// The double's injected failures read as the real ones do, the injected reason kept whole.
TEST(ErrorContextTest, InjectedFailuresNameTheCallAndThePath) {
  struct InjectedCase {
    FailureCase failure;
    // Points to the one switch in Faults to set for this case, so the loop can set a different
    // member each time.
    FaultSwitch Faults::*fault;
  };
  // Apart from the fault, these calls have what they need: the sources exist and the target names
  // are free. The expected failure thus comes from the switch and not from the file system.
  const std::vector<InjectedCase> cases = {
      {{"open",
        [](Env& env, const TempFolder& f) {
          std::unique_ptr<SourceFile> file;
          return env.OpenSource(f / "a.txt", &file);
        },
        "open",
        {"a.txt"},
        Status::Code::kAccessDenied},
       &Faults::open_source},
      {{"read",
        [](Env& env, const TempFolder& f) {
          std::unique_ptr<SourceFile> file;
          // Only the read switch is set, so the open must succeed for the failure to come from
          // Read.
          if (Status opened = env.OpenSource(f / "a.txt", &file); !opened.ok()) return opened;
          // One byte is asked for, and a.txt holds exactly one, so the request itself gives no
          // cause to fail.
          std::uint8_t byte = 0;
          std::size_t got = 0;
          return file->Read(&byte, 1, &got);
        },
        "read",
        {"a.txt"},
        Status::Code::kOther},
       &Faults::read_error},
      {{"write",
        [](Env& env, const TempFolder& f) {
          std::unique_ptr<OutputFile> file;
          if (Status made = env.CreateOutput(f / "new.txt", 0600, &file); !made.ok()) return made;
          const std::uint8_t byte = 1;
          return file->Append(&byte, 1);
        },
        "write",
        {"new.txt"},
        Status::Code::kNoSpace},
       &Faults::write},
      {{"sync",
        [](Env& env, const TempFolder& f) {
          std::unique_ptr<OutputFile> file;
          if (Status made = env.CreateOutput(f / "new.txt", 0600, &file); !made.ok()) return made;
          return file->Sync();
        },
        "sync",
        {"new.txt"},
        Status::Code::kOther},
       &Faults::sync},
      {{"rename",
        [](Env& env, const TempFolder& f) { return env.RenameFile(f / "a.txt", f / "b.txt"); },
        "rename",
        {"a.txt", "b.txt"},
        Status::Code::kOther},
       &Faults::rename},
      {{"lock",
        [](Env& env, const TempFolder& f) {
          // Nobody else holds a.txt here, so kHeld can come only from the switch.
          std::unique_ptr<FileLock> lock;
          return env.TryLockFile(f / "a.txt", &lock);
        },
        "lock",
        {"a.txt"},
        Status::Code::kHeld},
       &Faults::lock_file},
      {{"rename of a file in use",
        [](Env& env, const TempFolder& f) { return env.RenameFile(f / "a.txt", f / "b.txt"); },
        "rename",
        {"a.txt", "b.txt"},
        Status::Code::kInUse},
       &Faults::rename_in_use},
      {{"link",
        [](Env& env, const TempFolder& f) { return env.LinkFile(f / "a.txt", f / "b.txt"); },
        "link",
        {"a.txt", "b.txt"},
        Status::Code::kOther},
       &Faults::link},
      {{"remove",
        [](Env& env, const TempFolder& f) { return env.RemoveFile(f / "a.txt"); },
        "remove",
        {"a.txt"},
        Status::Code::kAccessDenied},
       &Faults::remove},
      {{"create the folder",
        [](Env& env, const TempFolder& f) { return env.CreateFolder(f / "new", 0700); },
        "create the folder",
        {"new"},
        Status::Code::kAccessDenied},
       &Faults::create_folder},
      {{"list through an open folder",
        [](Env& env, const TempFolder& f) {
          std::unique_ptr<Folder> folder;
          if (Status opened = env.OpenFolder(f / "sub", &folder); !opened.ok()) return opened;
          std::vector<FolderEntry> entries;
          // The switch set here is list_folder, so this also shows that a list through an open
          // folder obeys it.
          return folder->List(&entries);
        },
        "list",
        {"sub"},
        Status::Code::kAccessDenied},
       &Faults::list_folder},
      {{"remove through an open folder",
        [](Env& env, const TempFolder& f) {
          std::unique_ptr<Folder> folder;
          if (Status opened = env.OpenFolder(f / "sub", &folder); !opened.ok()) return opened;
          // Uses the same switch as RemoveFile above, but the message must join the folder's path
          // with the name.
          return folder->Remove("e.txt");
        },
        "remove",
        {"sub/e.txt"},
        Status::Code::kAccessDenied},
       &Faults::remove},
  };
  for (const InjectedCase& c : cases) {
    SCOPED_TRACE(c.failure.name);
    TempFolder folder;
    WriteText(folder / "a.txt", "a");
    // The setup goes through DefaultEnv and not the double, so it meets no fault and uses up no
    // count of one.
    ASSERT_TRUE(DefaultEnv()->CreateFolder(folder / "sub", 0700).ok());
    WriteText(folder / "sub/e.txt", "e");
    // A new double for each case starts with no switch set, so exactly one fault is active at a
    // time.
    FaultEnv env(DefaultEnv());
    // The member is picked by c.fault before the assignment takes place. Nth(1) strikes the first
    // such call, so the call under test must be the first of its kind made through this double.
    env.faults().*c.fault = FaultSwitch::Nth(1);
    const Status status = c.failure.call(env, folder);
    ExpectNamed(status, c.failure, folder);
    // rfind with position 0 can match only at the very start, so this is a prefix test: the
    // injected text must open the reason, with no context left in front of it.
    EXPECT_EQ(status.reason().rfind("injected fault: ", 0), 0u) << status.message();
  }
}

}  // namespace
}  // namespace kestrune
