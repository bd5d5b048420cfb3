/*
 * Runs a command-line program as a child process on Windows, with its standard output and error
 * captured in two files. The constructor builds the quoted command line, changes the environment
 * just for the start, and keeps the process handle. Running and Wait both store the exit code in
 * status_ through Reap, after which neither asks the system again. The capture files are read
 * afresh at each call of out or err, so a complete text needs Wait first.
 */
#include "tests/support/cli_process.h"

#include <windows.h>

#include "platform/windows/command_line.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kestrune::testing {
namespace {

std::wstring Wide(const std::string& text) {
  // MultiByteToWideChar fails on a length of 0, so empty text is answered before it.
  if (text.empty()) return {};
  // This call only measures. The length is passed explicitly, so no terminator is counted: the two
  // UTF-8 bytes of "é" give a size of 1.
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

HANDLE OpenForChild(const std::wstring& path, bool write) {
  // The TRUE makes the handle inheritable; without it the child could not use it as a standard
  // stream.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE handle = CreateFileW(
      path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
      &inherit, write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open a child's stream");
  return handle;
}

std::string Slurp(const std::string& path) {
  // Binary mode keeps the child's "\r\n" as written. A file that cannot be opened reads as an
  // empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

HANDLE ProcessHandle(std::intptr_t process) { return reinterpret_cast<HANDLE>(process); }

}  // namespace

// The cross build names the program by its Unix path, which Wine reaches through its Z: drive.
std::string CliProgramPath() {
  const std::string built = KESTRUNE_CLI_PATH;
  return built.starts_with('/') ? "Z:" + built : built;
}

CliProcess::CliProcess(const std::string& program, const CliProcessOptions& options)
    : capture_folder_(options.capture_folder) {
  if (options.file_size_limit) throw std::invalid_argument("no file size limit on Windows");
  if (options.run_as_user) throw std::invalid_argument("no user switch on Windows");
  std::vector<std::wstring> arguments{Wide(program)};
  for (const std::string& argument : options.args) arguments.push_back(Wide(argument));
  std::wstring line = QuotedCommandLine(arguments);
  // The child inherits the environment as it is at its start: set it around the start.
  std::vector<std::pair<std::wstring, std::optional<std::wstring>>> saved;
  for (const auto& [name, value] : options.environment) {
    const std::wstring wide_name = Wide(name);
    wchar_t old[32768];
    const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), old, 32768);
    // A missing variable is saved as nullopt, so that the restore after the start removes it again
    // instead of leaving it empty.
    saved.emplace_back(wide_name, length > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND
                                      ? std::optional<std::wstring>(std::wstring(old, length))
                                      : std::nullopt);
    // An empty value in the options removes the variable for the child.
    SetEnvironmentVariableW(wide_name.c_str(), value.empty() ? nullptr : Wide(value).c_str());
  }
  HANDLE in = OpenForChild(L"NUL", false);
  HANDLE out = OpenForChild(Wide(capture_folder_ + "/out.txt"), true);
  HANDLE err = OpenForChild(Wide(capture_folder_ + "/err.txt"), true);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION started{};
  // CreateProcessW may write into the command line, so it gets the mutable buffer. With no
  // application name given, it takes the program from the line's first argument, which is why the
  // quoting matters.
  const BOOL ok = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                 nullptr, nullptr, &startup, &started);
  for (const auto& [name, value] : saved) {
    SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);
  }
  // The child holds its own copies by now, and closing ours before the check covers a failed start
  // too.
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  if (!ok) throw std::runtime_error("cannot start " + program);
  CloseHandle(started.hThread);
  process_ = reinterpret_cast<std::intptr_t>(started.hProcess);
}

CliProcess::~CliProcess() {
  if (Running()) {
    // TerminateProcess does not wait for the end, so Wait follows before the handle is closed.
    Signal(9);
    (void)Wait();
  }
  CloseHandle(ProcessHandle(process_));
}

// Windows has no signals to send another process: the child is ended at once, with the exit
// status a signal would have given.
void CliProcess::Signal(int signal_number) {
  // Signal(9) gives the exit status 137, which is 128 + 9. Once a status is stored, the call does
  // nothing.
  if (!status_) TerminateProcess(ProcessHandle(process_), 128 + static_cast<UINT>(signal_number));
}

void CliProcess::Reap(int wait_status) { status_ = wait_status; }

bool CliProcess::Running() {
  if (status_) return false;
  // A timeout of 0 polls without blocking.
  if (WaitForSingleObject(ProcessHandle(process_), 0) != WAIT_OBJECT_0) return true;
  DWORD code = 0;
  GetExitCodeProcess(ProcessHandle(process_), &code);
  Reap(static_cast<int>(code));
  return false;
}

int CliProcess::Wait() {
  if (!status_) {
    WaitForSingleObject(ProcessHandle(process_), INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(ProcessHandle(process_), &code);
    Reap(static_cast<int>(code));
  }
  return *status_;
}

std::string CliProcess::out() const { return Slurp(capture_folder_ + "/out.txt"); }
std::string CliProcess::err() const { return Slurp(capture_folder_ + "/err.txt"); }

}  // namespace kestrune::testing
