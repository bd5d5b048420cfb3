// StartStandardThread: a Thread over std::thread, for the systems whose C++ library starts
// threads on the system's own (POSIX, and Windows with the -posix toolchain). The body runs
// on the new thread; the Thread joins it when joined or destroyed.
#pragma once

#include <functional>
#include <memory>

#include "platform/env.h"

namespace kestrune {

[[nodiscard]] Status StartStandardThread(std::function<void()> body,
                                         std::unique_ptr<Thread>* thread);

}  // namespace kestrune
