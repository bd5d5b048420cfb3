// DurableGroupFixture: files encrypted through one DurableGroup over the real file system (through
// a FaultEnv that traces), as a batch hands them in, with the checks every system's group must
// pass. Shared by the suites of a system that flushes whole file systems and of one that does not.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/durable_group.h"
#include "engine/file_conversion.h"
#include "tests/support/cipher_oracle.h"
#include "tests/support/fault_env.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_keys.h"
#include "tests/support/writer_files.h"

namespace kestrune {

inline constexpr char kGroupPassword[] = "group pass";

// A fault switched on for a run over a, b and c, and the outcomes it must give them.
struct GroupFailureCase {
  const char* name;
  FaultSwitch Faults::*fault;
  FaultSwitch when;
  std::vector<FileOutcome> expected;
};

class DurableGroupFixture : public ::testing::Test {
 protected:
  // Encrypts the named files (made with `size` random bytes each unless they exist or their
  // name begins with "missing") through one group with these limits, then settles it; returns
  // the outcomes in the order reported.
  std::vector<std::pair<std::string, FileOutcome>> EncryptAll(const std::vector<std::string>& names,
                                                              DurableGroupLimits limits = {},
                                                              std::size_t size = 300) {
    std::vector<std::pair<std::string, FileOutcome>> reported;
    {
      DurableGroup group(
          *env_, counters_,
          [&](const std::string& path, const FileReport& report) {
            reported.emplace_back(std::filesystem::path(path).filename().string(), report.outcome);
          },
          limits);
      ConversionContext context{*env_, testing::kTestHeaderKey, counters_, nullptr, {}};
      context.group = &group;
      for (const std::string& name : names) {
        const std::string path = folder_ / name;
        if (!name.starts_with("missing") && !std::filesystem::exists(path)) {
          plains_[name] = Make(path, size);
        }
        const FileReport report =
            EncryptFile(path, EncryptInputs{SecretText(kGroupPassword), {}, kNoDeadline}, context);
        group.Note(path, report);
        group.SettleIfFull();
      }
    }  // the group settles what is left as it goes
    return reported;
  }

  testing::Bytes Make(const std::string& path, std::size_t size) {
    testing::Bytes bytes =
        testing::RandomBytes(size, static_cast<std::uint32_t>(plains_.size() + 1));
    testing::WriteFile(path, bytes);
    return bytes;
  }

  // The trace with the folder's path taken out and the temporary names shortened to "tmp".
  std::vector<std::string> Trace() const {
    std::vector<std::string> events;
    const std::string prefix = folder_ / "";
    for (std::string event : env_->trace()) {
      for (std::size_t at; (at = event.find(prefix)) != std::string::npos;) {
        event.erase(at, prefix.size());
      }
      // ".kestrune-" + 16 digits + ".tmp" or ".old" becomes "tmp" or "old".
      for (std::size_t at; (at = event.find(".kestrune-")) != std::string::npos;) {
        event.replace(at, 30, event.substr(at + 27, 3));
      }
      events.push_back(event);
    }
    return events;
  }

  // True when `name` was converted whole (its .psw opens to the plain bytes and it is gone)
  // or kept (its bytes as made, and no .psw of its own beside it).
  void ExpectConvertedOrKept(const std::string& name) {
    SCOPED_TRACE(name);
    const std::string path = folder_ / name;
    if (std::filesystem::exists(path)) {
      EXPECT_EQ(testing::ReadFile(path), plains_[name]);
    } else {
      EXPECT_EQ(
          testing::OracleDecodeFile(testing::ReadFile(path + ".psw"), testing::kTestHeaderKey),
          plains_[name]);
    }
  }

  // Runs a, b and c through one group with the case's fault, an earlier file under b's output
  // name: each gets its expected outcome, ends converted or kept, the earlier file survives
  // unless b was converted, and nothing temporary is left. Counters start at zero.
  void ExpectNothingLost(const GroupFailureCase& c) {
    for (const std::string& name : folder_.Names()) std::filesystem::remove(folder_ / name);
    plains_.clear();
    counters_ = {};
    const testing::Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    testing::WriteFile(folder_ / "b.psw", earlier);
    env_ = std::make_unique<FaultEnv>(DefaultEnv());
    env_->faults().*c.fault = c.when;
    const auto reported = EncryptAll({"a", "b", "c"});
    ASSERT_EQ(reported.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(reported[i].second, c.expected[i]) << i;
    for (const char* name : {"a", "b", "c"}) ExpectConvertedOrKept(name);
    if (std::filesystem::exists(folder_ / "b")) {
      EXPECT_EQ(testing::ReadFile(folder_ / "b.psw"), earlier);
    }
    EXPECT_TRUE(testing::WriterFileNames(folder_).empty());
  }

  testing::TempFolder folder_;
  std::unique_ptr<FaultEnv> env_ = std::make_unique<FaultEnv>(DefaultEnv());
  BatchCounters counters_;
  std::map<std::string, testing::Bytes> plains_;
};

}  // namespace kestrune
