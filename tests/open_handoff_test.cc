// The open hand-off on the real system: messages round trip between a sender and the
// listener (many paths, non-ASCII names, an empty list, senders at once), a sender that comes
// before the listener tries again until it listens, and one over the size cap sends nothing. POSIX:
// the socket sits beside the single-instance lock as the user's own with mode 0600, replaces a
// crashed instance's socket file, is gone with the listener, is never made at a path too long
// for the socket address; a peer of another user is refused by its credentials. Windows: the
// pipe's owner and DACL are the user's alone, its label the window's integrity level (a table,
// since Wine has no integrity levels), and a name another made first is never shared.
#include "platform/open_handoff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "platform/path_syntax.h"
#include "tests/support/fault_env.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

#if defined(_WIN32)
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <cstring>

#include "platform/windows/process_user.h"
#else
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "platform/single_instance.h"
#endif

namespace kestrune {
namespace {

using Messages = std::vector<std::vector<std::string>>;

// Polls the listener, as the window's timer does, until `count` messages have arrived or a
// few seconds have passed.
Messages PollFor(OpenHandoffListener& listener, std::size_t count) {
  Messages arrived;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (arrived.size() < count && std::chrono::steady_clock::now() < deadline) {
    for (std::vector<std::string>& paths : listener.TakeArrivedPaths()) {
      arrived.push_back(std::move(paths));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return arrived;
}

class OpenHandoffTest : public ::testing::Test {
 protected:
  OpenHandoffTest() {
#if !defined(_WIN32)
    std::filesystem::permissions(folder_.path(), std::filesystem::perms::owner_all);
    env_.faults().environment[kRuntimeFolderVariable] = folder_.path().string();
#endif
  }

  // Sends on a thread of its own (a message larger than the pipe's buffer waits for the
  // listener to read it).
  std::future<bool> SendLater(std::vector<std::string> paths, OpenHandoffRetry retry = {}) {
    return std::async(std::launch::async, [this, paths = std::move(paths), retry] {
      return SendOpenHandoff(env_, paths, retry);
    });
  }

  testing::TempFolder folder_;
  FaultEnv env_{DefaultEnv()};
};

TEST_F(OpenHandoffTest, MessagesRoundTripInOrder) {
  const std::unique_ptr<OpenHandoffListener> listener = ListenForOpenHandoff(env_);
  ASSERT_NE(listener, nullptr);
  std::vector<std::string> many;
  for (int i = 0; i < 3000; ++i) {
    many.push_back("/data/書類/フォルダ " + std::to_string(i) + "/ファイル名が長い文書.txt");
  }
  const Messages sent = {{"/tmp/a b", "C:\\Users\\名前\\é.txt", "😀"}, {}, many};
  for (const std::vector<std::string>& paths : sent) {
    std::future<bool> sender = SendLater(paths);
    const Messages arrived = PollFor(*listener, 1);
    EXPECT_TRUE(sender.get());
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_EQ(arrived[0], paths);
  }
  EXPECT_TRUE(listener->TakeArrivedPaths().empty());
}

// A file manager's one start per selected file: senders at the same moment all get through (on
// Windows the pipe's one instance is busy for all but one, who try again).
TEST_F(OpenHandoffTest, SendersAtOnceAllArrive) {
  const std::unique_ptr<OpenHandoffListener> listener = ListenForOpenHandoff(env_);
  ASSERT_NE(listener, nullptr);
  std::vector<std::future<bool>> senders;
  Messages sent;
  for (int i = 0; i < 5; ++i) {
    sent.push_back({"/selected/" + std::to_string(i)});
    senders.push_back(SendLater(sent.back()));
  }
  Messages arrived = PollFor(*listener, sent.size());
  for (std::future<bool>& sender : senders) EXPECT_TRUE(sender.get());
  std::sort(arrived.begin(), arrived.end());
  EXPECT_EQ(arrived, sent);
}

TEST_F(OpenHandoffTest, ASenderTriesAgainUntilTheListenerAppearsThenGivesUp) {
  std::future<bool> early = SendLater({"/early"}, {.attempts = 50, .interval_ms = 100});
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  std::unique_ptr<OpenHandoffListener> listener = ListenForOpenHandoff(env_);
  ASSERT_NE(listener, nullptr);
  EXPECT_EQ(PollFor(*listener, 1), (Messages{{"/early"}}));
  EXPECT_TRUE(early.get());

  listener.reset();  // no window any more: the sender's tries run out
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(SendOpenHandoff(env_, {"/late"}, {.attempts = 3, .interval_ms = 100}));
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200));
}

TEST_F(OpenHandoffTest, AMessageOverTheCapIsNeitherSentNorTaken) {
  const std::unique_ptr<OpenHandoffListener> listener = ListenForOpenHandoff(env_);
  ASSERT_NE(listener, nullptr);
  EXPECT_FALSE(SendOpenHandoff(env_, {std::string(kMaxOpenHandoffBytes, 'x')}));
  EXPECT_EQ(DecodeOpenHandoff(std::string(kMaxOpenHandoffBytes + 1, '\0')), std::nullopt);
  EXPECT_EQ(DecodeOpenHandoff(std::string("a\0b", 3)), std::nullopt);  // cut short
  EXPECT_EQ(DecodeOpenHandoff(std::string("a\0\0", 3)), (std::vector<std::string>{"a", ""}));
}

// A sender's paths: each relative one joined to the working folder it is read against,
// absolute ones as they are; when that folder cannot be read, none at all, and paths that need
// no working folder go without it.
TEST_F(OpenHandoffTest, ASendersRelativePathsAreJoinedToItsOwnWorkingFolder) {
  testing::ScopedEnvironment environment;
  environment.SetWorkingFolder(folder_.path());
  std::string here;
  ASSERT_TRUE(env_.WorkingFolder("", &here).ok());
  const std::string absolute = folder_ / "a.txt";
  std::vector<std::string> given = {"notes.txt", absolute, "report.docx ", "../x"};
  std::vector<std::string> expected = {JoinPath(here, "notes.txt"), absolute,
                                       JoinPath(here, "report.docx "), JoinPath(here, "../x")};
#if defined(_WIN32)
  given.push_back(here.substr(0, 2) + "y");  // drive-relative, on the current drive
  expected.push_back(JoinPath(here, "y"));
#endif
  std::vector<std::string> made;
  ASSERT_TRUE(AbsoluteOpenPaths(env_, given, &made).ok());
  EXPECT_EQ(made, expected);

  made = {"untouched"};
  env_.faults().working_folder =
      FaultSwitch::FromNth(env_.calls(FaultOperation::kWorkingFolder) + 1);
  const Status status = AbsoluteOpenPaths(env_, {absolute, "notes.txt"}, &made);
  EXPECT_TRUE(status.IsNotFound()) << status.message();
  EXPECT_NE(status.message().find("working folder"), std::string::npos) << status.message();
  EXPECT_EQ(made, std::vector<std::string>{"untouched"});
  ASSERT_TRUE(AbsoluteOpenPaths(env_, {absolute}, &made).ok());
  EXPECT_EQ(made, std::vector<std::string>{absolute});
}

#if !defined(_WIN32)

// Connects a socket of this process to `path`; -1 when refused.
int ConnectTo(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(socket);
    return -1;
  }
  return socket;
}

TEST_F(OpenHandoffTest, TheSocketIsTheUsersOwnBesideTheLockAndGoesWithTheListener) {
  const std::string path = folder_ / "Kestrune.socket";
  EXPECT_EQ(OpenHandoffSocketPath(env_), path);
  EXPECT_EQ(std::filesystem::path(*SingleInstanceLockPath(env_)).parent_path(),
            std::filesystem::path(path).parent_path());
  std::unique_ptr<OpenHandoffListener> listener = ListenForOpenHandoff(env_);
  ASSERT_NE(listener, nullptr);
  struct stat info {};
  ASSERT_EQ(::lstat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_uid, ::geteuid());
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  listener.reset();
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path)));
}

TEST_F(OpenHandoffTest, ACrashedInstancesSocketIsReplacedAnythingElseIsLeft) {
  const std::string path = folder_ / "Kestrune.socket";
  {  // a socket file no one listens on any more, as a crash leaves it
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
  }
  ASSERT_EQ(ConnectTo(path), -1);
  std::unique_ptr<OpenHandoffListener> listener = ListenForOpenHandoff(env_);
  ASSERT_NE(listener, nullptr);
  std::future<bool> sender = SendLater({"/after/crash"});
  EXPECT_EQ(PollFor(*listener, 1), (Messages{{"/after/crash"}}));
  EXPECT_TRUE(sender.get());
  listener.reset();

  std::filesystem::create_directory(path);  // not a socket: never removed
  EXPECT_EQ(ListenForOpenHandoff(env_), nullptr);
  EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST_F(OpenHandoffTest, APathTooLongForTheSocketAddressOffersNoHandoff) {
  const std::filesystem::path deep = folder_ / std::string(120, 'd');
  std::filesystem::create_directory(deep);
  std::filesystem::permissions(deep, std::filesystem::perms::owner_all);
  env_.faults().environment[kRuntimeFolderVariable] = deep.string();
  EXPECT_EQ(ListenForOpenHandoff(env_), nullptr);
  EXPECT_FALSE(SendOpenHandoff(env_, {"/x"}, {.attempts = 1, .interval_ms = 0}));
  EXPECT_TRUE(std::filesystem::is_empty(deep)) << "nothing made at a cut path";
}

// The credential check itself: a peer that connected as another user (the socket opened to all
// for the test, so only the check stands between) is let go, while the user's own gets through.
TEST_F(OpenHandoffTest, APeerOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  std::filesystem::permissions(
      folder_.path(), std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
  const std::unique_ptr<OpenHandoffListener> listener = ListenForOpenHandoff(env_);
  ASSERT_NE(listener, nullptr);
  const std::string path = folder_ / "Kestrune.socket";

  // As the file stands (0600), another user cannot even connect.
  const auto connect_as_nobody = [&](bool* connected) {
    const pid_t child = ::fork();
    if (child == 0) {
      if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(2);
      const int socket = ConnectTo(path);
      if (socket < 0) ::_exit(1);
      const char message[] = "/from/nobody";
      (void)!::write(socket, message, sizeof message);
      ::close(socket);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 2);
    *connected = WEXITSTATUS(status) == 0;
  };
  bool connected = true;
  connect_as_nobody(&connected);
  EXPECT_FALSE(connected);

  ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
  connect_as_nobody(&connected);
  EXPECT_TRUE(connected);
  const int own = ConnectTo(path);
  ASSERT_GE(own, 0);
  EXPECT_TRUE(PeerIsOwnUser(own));
  const char message[] = "/from/own";
  ASSERT_EQ(::write(own, message, sizeof message), static_cast<ssize_t>(sizeof message));
  ::close(own);
  EXPECT_EQ(PollFor(*listener, 1), (Messages{{"/from/own"}}));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(listener->TakeArrivedPaths().empty());
}

#else  // Windows

// The pipe admits this user alone, from the window's integrity level up: its owner is the user,
// its DACL, protected from inheritance, holds one entry, which allows the user, and its label
// refuses writing to a client below the window's level.
TEST_F(OpenHandoffTest, ThePipeAdmitsTheUserAlone) {
  const std::unique_ptr<OpenHandoffListener> listener = ListenForOpenHandoff(env_);
  ASSERT_NE(listener, nullptr);
  const std::wstring name = OpenHandoffPipeName();
  ASSERT_NE(name.find(L"\\\\.\\pipe\\Kestrune.open.S-1-"), std::wstring::npos);
  HANDLE client = ::CreateFileW(name.c_str(), GENERIC_WRITE | READ_CONTROL, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(client, INVALID_HANDLE_VALUE) << ::GetLastError();
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(::GetSecurityInfo(client, SE_KERNEL_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                              nullptr, &dacl, nullptr, &descriptor),
            ERROR_SUCCESS);
  // Its label is the window's integrity level (the process's own: Wine shows every process at
  // High, and keeps the label it is given).
  PACL sacl = nullptr;
  PSECURITY_DESCRIPTOR labelled = nullptr;
  ASSERT_EQ(::GetSecurityInfo(client, SE_KERNEL_OBJECT, LABEL_SECURITY_INFORMATION, nullptr,
                              nullptr, nullptr, &sacl, &labelled),
            ERROR_SUCCESS);
  ASSERT_TRUE(sacl != nullptr && sacl->AceCount == 1) << "the pipe carries a label";
  void* label = nullptr;
  ASSERT_TRUE(::GetAce(sacl, 0, &label));
  const auto* mandatory = static_cast<const SYSTEM_MANDATORY_LABEL_ACE*>(label);
  EXPECT_EQ(mandatory->Header.AceType, SYSTEM_MANDATORY_LABEL_ACE_TYPE);
  EXPECT_EQ(mandatory->Mask, static_cast<DWORD>(SYSTEM_MANDATORY_LABEL_NO_WRITE_UP));
  LPWSTR level = nullptr;
  ASSERT_TRUE(::ConvertSidToStringSidW(const_cast<DWORD*>(&mandatory->SidStart), &level));
  EXPECT_EQ(std::wstring(level), ProcessIntegritySid(::GetCurrentProcess()));
  ::LocalFree(level);
  ::LocalFree(labelled);
  ::CloseHandle(client);
  LPWSTR owner_text = nullptr;
  ASSERT_TRUE(::ConvertSidToStringSidW(owner, &owner_text));
  EXPECT_NE(name.find(std::wstring(L".") + owner_text + L"."), std::wstring::npos)
      << "the owner is the user the name is made for";
  ASSERT_NE(dacl, nullptr);
  EXPECT_EQ(dacl->AceCount, 1);
  void* ace = nullptr;
  ASSERT_TRUE(::GetAce(dacl, 0, &ace));
  const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
  EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
  EXPECT_TRUE(::EqualSid(const_cast<DWORD*>(&allowed->SidStart), owner));
  ::LocalFree(owner_text);
  ::LocalFree(descriptor);
}

// The pipe's security for each integrity level a window may run at: the user's alone (the
// owner, and a protected DACL whose one entry allows the user), and a mandatory label at the
// window's level that refuses writing to a client below it. Read back from the SDDL, since Wine
// has no integrity levels (its processes all show High).
TEST(OpenHandoffPipeSecurityTest, TheLabelIsTheWindowsIntegrityLevel) {
  const std::wstring user = L"S-1-5-21-1004336348-1177238915-682003330-1001";
  struct Case {
    const char* level;
    std::wstring sid;
    DWORD rid;
  };
  const Case cases[] = {
      {"Low (a sandboxed program)", L"S-1-16-4096", SECURITY_MANDATORY_LOW_RID},
      {"Medium (a user's program)", L"S-1-16-8192", SECURITY_MANDATORY_MEDIUM_RID},
      {"Medium plus", L"S-1-16-8448", SECURITY_MANDATORY_MEDIUM_RID + 0x100},
      {"High (elevated)", L"S-1-16-12288", SECURITY_MANDATORY_HIGH_RID},
      {"System", L"S-1-16-16384", SECURITY_MANDATORY_SYSTEM_RID},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    const std::wstring sddl = OpenHandoffPipeSecurity(user, c.sid);
    EXPECT_EQ(sddl, L"O:" + user + L"D:P(A;;GA;;;" + user + L")S:(ML;;NW;;;" + c.sid + L")");
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(
        sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr));
    PSID owner = nullptr;
    PSID user_sid = nullptr;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    ASSERT_TRUE(::ConvertStringSidToSidW(user.c_str(), &user_sid));
    ASSERT_TRUE(::GetSecurityDescriptorOwner(descriptor, &owner, &defaulted));
    EXPECT_TRUE(owner != nullptr && ::EqualSid(owner, user_sid));

    PACL dacl = nullptr;
    ASSERT_TRUE(::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted));
    ASSERT_TRUE(present && dacl != nullptr);
    ASSERT_EQ(dacl->AceCount, 1);
    void* ace = nullptr;
    ASSERT_TRUE(::GetAce(dacl, 0, &ace));
    const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
    EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    EXPECT_TRUE(::EqualSid(const_cast<DWORD*>(&allowed->SidStart), user_sid));
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(::GetSecurityDescriptorControl(descriptor, &control, &revision));
    EXPECT_TRUE(control & SE_DACL_PROTECTED);

    PACL sacl = nullptr;
    ASSERT_TRUE(::GetSecurityDescriptorSacl(descriptor, &present, &sacl, &defaulted));
    ASSERT_TRUE(present && sacl != nullptr);
    ASSERT_EQ(sacl->AceCount, 1);
    ASSERT_TRUE(::GetAce(sacl, 0, &ace));
    const auto* label = static_cast<const SYSTEM_MANDATORY_LABEL_ACE*>(ace);
    EXPECT_EQ(label->Header.AceType, SYSTEM_MANDATORY_LABEL_ACE_TYPE);
    EXPECT_EQ(label->Mask, static_cast<DWORD>(SYSTEM_MANDATORY_LABEL_NO_WRITE_UP))
        << "a client below the level may not write, so cannot send";
    auto* level = const_cast<DWORD*>(&label->SidStart);
    const SID_IDENTIFIER_AUTHORITY mandatory = SECURITY_MANDATORY_LABEL_AUTHORITY;
    EXPECT_EQ(std::memcmp(::GetSidIdentifierAuthority(level), &mandatory, sizeof mandatory), 0);
    ASSERT_EQ(*::GetSidSubAuthorityCount(level), 1);
    EXPECT_EQ(*::GetSidSubAuthority(level, 0), c.rid);
    ::LocalFree(user_sid);
    ::LocalFree(descriptor);
  }
  // The window's own level, which its pipe is labelled with.
  EXPECT_TRUE(ProcessIntegritySid(::GetCurrentProcess()).starts_with(L"S-1-16-"));
}

// Whoever made the pipe's name first keeps it: the window then offers no hand-off rather than
// share a name another made (FILE_FLAG_FIRST_PIPE_INSTANCE).
TEST_F(OpenHandoffTest, APipeNameTakenFirstIsNeverListenedOn) {
  if (::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr) {
    GTEST_SKIP() << "Wine makes a further instance despite FILE_FLAG_FIRST_PIPE_INSTANCE";
  }
  HANDLE squatter =
      ::CreateNamedPipeW(OpenHandoffPipeName().c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE,
                         PIPE_UNLIMITED_INSTANCES, 0, 4096, 0, nullptr);
  ASSERT_NE(squatter, INVALID_HANDLE_VALUE);
  EXPECT_EQ(ListenForOpenHandoff(env_), nullptr);
  ::CloseHandle(squatter);
  EXPECT_NE(ListenForOpenHandoff(env_), nullptr);
}

#endif

}  // namespace
}  // namespace kestrune
