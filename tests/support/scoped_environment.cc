#include "tests/support/scoped_environment.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>

namespace kestrune::testing {
namespace {

void SetVariable(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

}  // namespace

ScopedEnvironment::~ScopedEnvironment() {
  for (const auto& [name, value] : saved_) SetVariable(name, value);
  if (saved_umask_) ::umask(*saved_umask_);
}

void ScopedEnvironment::Set(const std::string& name, const std::optional<std::string>& value) {
  bool saved = std::any_of(saved_.begin(), saved_.end(),
                           [&](const auto& entry) { return entry.first == name; });
  if (!saved) {
    const char* old = ::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  }
  SetVariable(name, value);
}

void ScopedEnvironment::SetUmask(mode_t mask) {
  mode_t old = ::umask(mask);
  if (!saved_umask_) saved_umask_ = old;
}

}  // namespace kestrune::testing
