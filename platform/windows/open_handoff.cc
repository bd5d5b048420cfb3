// The open hand-off on Windows: the named pipe \\.\pipe\Kestrune.open.<user SID>.<session id>,
// one instance, inbound, made by the process that holds the single-instance mutex (the session
// id is the mutex's scope), open to the user alone from the window's integrity level up. The
// listener polls it with overlapped I/O, so the window's thread never waits on it.
#include "platform/open_handoff.h"

#include <windows.h>

#include <sddl.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/windows/owned_handle.h"
#include "platform/windows/process_user.h"

namespace kestrune {
namespace {

constexpr DWORD kPipeBufferBytes = 65536;
// Connections and reads finished in one poll, at most, so a poll never runs long.
constexpr int kMaxStepsPerPoll = 64;

// The pipe's one instance, polled: waiting for a sender, then reading it to its end.
class PipeListener final : public OpenHandoffListener {
 public:
  PipeListener(OwnedHandle pipe, OwnedHandle event)
      : pipe_(std::move(pipe)), event_(std::move(event)) {
    overlapped_.hEvent = event_.get();
    StartConnect();
  }
  ~PipeListener() override {
    if (state_ == State::kConnecting || state_ == State::kReading) {
      ::CancelIo(pipe_.get());
      DWORD ignored = 0;
      ::GetOverlappedResult(pipe_.get(), &overlapped_, &ignored, TRUE);
    }
  }

  std::vector<std::vector<std::string>> TakeArrivedPaths() override {
    std::vector<std::vector<std::string>> arrived;
    for (int step = 0; step < kMaxStepsPerPoll && Advance(&arrived); ++step) {
    }
    return arrived;
  }

 private:
  // kEnded: the sender has closed its end and everything it sent has been read.
  enum class State { kIdle, kConnecting, kReading, kEnded };

  // One step of the pipe's cycle; false when it waits on the sender (or on nothing).
  bool Advance(std::vector<std::vector<std::string>>* arrived) {
    if (state_ == State::kIdle) {
      StartConnect();
      return state_ != State::kConnecting;
    }
    if (state_ == State::kEnded) {
      if (std::optional<std::vector<std::string>> paths = DecodeOpenHandoff(received_)) {
        arrived->push_back(std::move(*paths));
      }
      EndSender();
      return true;
    }
    DWORD bytes = 0;
    const bool done = ::GetOverlappedResult(pipe_.get(), &overlapped_, &bytes, FALSE) != 0;
    const DWORD error = done ? ERROR_SUCCESS : ::GetLastError();
    if (error == ERROR_IO_INCOMPLETE) return false;
    if (state_ == State::kConnecting) {
      if (done) {
        StartRead();
      } else {
        EndSender();
      }
      return true;
    }
    if (done) {
      received_.append(buffer_, bytes);
      if (received_.size() > kMaxOpenHandoffBytes) {
        EndSender();
      } else {
        StartRead();
      }
      return true;
    }
    if (error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED) {
      state_ = State::kEnded;
    } else {
      EndSender();
    }
    return true;
  }

  void StartConnect() {
    ::ResetEvent(event_.get());
    received_.clear();
    if (::ConnectNamedPipe(pipe_.get(), &overlapped_)) {
      StartRead();
      return;
    }
    switch (::GetLastError()) {
      case ERROR_IO_PENDING:
        state_ = State::kConnecting;
        return;
      case ERROR_PIPE_CONNECTED:
        StartRead();
        return;
      default:
        EndSender();
    }
  }

  // Starts a read; its end (data, or the sender's end) is seen by the next step.
  void StartRead() {
    state_ = State::kReading;
    ::ResetEvent(event_.get());
    if (::ReadFile(pipe_.get(), buffer_, sizeof buffer_, nullptr, &overlapped_)) return;
    const DWORD error = ::GetLastError();
    if (error == ERROR_IO_PENDING) return;
    if (error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED) {
      state_ = State::kEnded;
      return;
    }
    EndSender();
  }

  // Lets the sender go; the pipe waits for the next one at the next step.
  void EndSender() {
    ::DisconnectNamedPipe(pipe_.get());
    received_.clear();
    state_ = State::kIdle;
  }

  OwnedHandle pipe_;
  OwnedHandle event_;
  OVERLAPPED overlapped_{};
  State state_ = State::kIdle;
  char buffer_[16384];
  std::string received_;
};

bool WriteAll(HANDLE pipe, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), kPipeBufferBytes));
    if (!::WriteFile(pipe, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

std::wstring OpenHandoffPipeName() {
  const std::wstring sid = ProcessUserSid(::GetCurrentProcess());
  if (sid.empty()) return {};
  DWORD session = 0;
  ::ProcessIdToSessionId(::GetCurrentProcessId(), &session);
  return L"\\\\.\\pipe\\Kestrune.open." + sid + L"." + std::to_wstring(session);
}

std::wstring OpenHandoffPipeSecurity(std::wstring_view user_sid, std::wstring_view integrity_sid) {
  std::wstring sddl = L"O:";
  sddl.append(user_sid).append(L"D:P(A;;GA;;;").append(user_sid).append(L")");
  sddl.append(L"S:(ML;;NW;;;").append(integrity_sid).append(L")");
  return sddl;
}

std::unique_ptr<OpenHandoffListener> ListenForOpenHandoff(Env&) {
  const std::wstring sid = ProcessUserSid(::GetCurrentProcess());
  const std::wstring integrity = ProcessIntegritySid(::GetCurrentProcess());
  if (sid.empty() || integrity.empty()) return nullptr;
  const std::wstring sddl = OpenHandoffPipeSecurity(sid, integrity);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
    return nullptr;
  }
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  OwnedHandle pipe(::CreateNamedPipeW(
      OpenHandoffPipeName().c_str(),
      PIPE_ACCESS_INBOUND | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0,
      kPipeBufferBytes, 0, &attributes));
  ::LocalFree(descriptor);
  if (!pipe.valid()) return nullptr;
  OwnedHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!event.valid()) return nullptr;
  return std::make_unique<PipeListener>(std::move(pipe), std::move(event));
}

bool SendOpenHandoff(Env& env, const std::vector<std::string>& paths, OpenHandoffRetry retry) {
  const std::string message = EncodeOpenHandoff(paths);
  if (message.size() > kMaxOpenHandoffBytes) return false;
  const std::wstring sid = ProcessUserSid(::GetCurrentProcess());
  if (sid.empty()) return false;
  const std::wstring name = OpenHandoffPipeName();
  for (int attempt = 0; attempt < retry.attempts; ++attempt) {
    if (attempt > 0) env.SleepForMilliseconds(retry.interval_ms);
    // Identification only: the server may learn who sent, never act as the sender.
    OwnedHandle pipe(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                   SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
    if (!pipe.valid()) continue;  // none listens yet, or it is busy with another sender
    // Whoever made the pipe must be this user: another user may have taken the name first.
    ULONG server = 0;
    if (!::GetNamedPipeServerProcessId(pipe.get(), &server)) return false;
    const OwnedHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, server));
    if (!process.valid() || ProcessUserSid(process.get()) != sid) return false;
    return WriteAll(pipe.get(), message);
  }
  return false;
}

}  // namespace kestrune
