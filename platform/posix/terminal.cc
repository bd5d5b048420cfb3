// The terminal prompt: /dev/tty with ECHO cleared for the read, restored afterwards.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/terminal.h"

namespace kestrune {
namespace {

class TerminalPrompt final : public SecretPrompt {
 public:
  bool Available() override {
    int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    ::close(fd);
    return true;
  }

  Status ReadSecret(std::string_view prompt, SecretText* secret) override {
    int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return Status::Error(Status::Code::kOther, std::strerror(errno));
    (void)!::write(fd, prompt.data(), prompt.size());
    struct termios saved;
    bool restore = ::tcgetattr(fd, &saved) == 0;
    if (restore) {
      struct termios quiet = saved;
      quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      quiet.c_lflag |= ECHONL;
      ::tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    // Sized once: a string that grew would leave copies of the line's start behind. A longer
    // line is read to its end (so none of it waits for the next read) and refused.
    std::string line;
    line.reserve(kMaxSecretLineBytes);
    bool too_long = false;
    char byte = 0;
    ssize_t got = 0;
    while ((got = ::read(fd, &byte, 1)) == 1 && byte != '\n') {
      if (line.size() == kMaxSecretLineBytes) {
        too_long = true;
      } else {
        line.push_back(byte);
      }
    }
    int read_error = got < 0 ? errno : 0;
    SecureWipe(&byte, sizeof byte);
    if (restore) ::tcsetattr(fd, TCSAFLUSH, &saved);
    ::close(fd);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    *secret = too_long ? SecretText() : SecretText(line);
    SecureWipe(line);
    if (read_error != 0) return Status::Error(Status::Code::kOther, std::strerror(read_error));
    if (too_long) return Status::Error(Status::Code::kOther, kSecretLineTooLong);
    return Status::Ok();
  }
};

}  // namespace

std::unique_ptr<SecretPrompt> NewTerminalPrompt() { return std::make_unique<TerminalPrompt>(); }

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

void UseUtf8Console() {}

int StandardErrorTerminalColumns() {
  if (::isatty(STDERR_FILENO) != 1) return 0;
  struct winsize size {};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

}  // namespace kestrune
