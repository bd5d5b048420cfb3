/*
 * Runs the caller's body on a std::thread held behind Thread, and turns a failed start into a
 * Status.
 */
#include "platform/standard_thread.h"

#include <system_error>
#include <thread>
#include <utility>

namespace kestrune {
namespace {

class StandardThread final : public Thread {
 public:
  explicit StandardThread(std::thread thread) : thread_(std::move(thread)) {}
  ~StandardThread() override { Join(); }
  void Join() override {
    // Joining twice is harmless, and the destructor relies on that: destroying a std::thread still
    // joinable would end the process.
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

}  // namespace

Status StartStandardThread(std::function<void()> body, std::unique_ptr<Thread>* thread) {
  try {
    *thread = std::make_unique<StandardThread>(std::thread(std::move(body)));
  } catch (const std::system_error& error) {
    // The throw comes before the assignment, so *thread keeps its former value.
    return Status::Error(Status::Code::kOther, error.what());
  }
  return Status::Ok();
}

}  // namespace kestrune
