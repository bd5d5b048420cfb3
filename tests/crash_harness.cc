// crash_harness: kills kestrune-cli with SIGKILL at many moments of a run over files of mixed
// sizes, in both directions, and checks after each kill that every file is either intact
// under its own name or complete under its converted name, never missing, never a part under
// a final name; that the next run finishes the job without taking the killed run's temporary
// files as targets; and that it leaves nothing behind, those temporaries included (it removes
// them). The kill moments are spread over
// the measured length of a run and drawn from a seed, so a failure reruns exactly.
//
//   crash_harness [--kill-points N] [--seed S] [--large-bytes B] [--folder DIR] [--part K/M]
//
// --part K/M runs the K-th of M shares of the kill points (every M-th, from the K-th): the
// moments are drawn for all N as without it, so M runs with the same seed, side by side, test
// exactly the points one run would.
//
// Prints the figures at the end; exits 1 at the first broken promise, naming it.
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/output_writer.h"
#include "engine/psw_format.h"
#include "tests/support/cipher_oracle.h"
#include "tests/support/cli_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_keys.h"

namespace kestrune::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kPassword[] = "kill me softly";

struct Settings {
  int kill_points = 16;
  std::uint32_t seed = 1;
  std::size_t large_bytes = 50'000'000;
  std::string folder;       // empty: a fresh temporary folder
  int part = 1, parts = 1;  // this run's share of the kill points
};

struct TestFile {
  std::string name;
  Bytes plain;
  Bytes psw;  // made by the independent OpenSSL encoder
};

[[noreturn]] void Fail(const std::string& what) {
  std::cerr << "crash_harness: FAILED: " << what << '\n';
  std::exit(1);
}

class Harness {
 public:
  Harness(const Settings& settings, const std::string& root)
      : settings_(settings), root_(root), work_(root + "/work"), data_(root + "/data") {
    fs::create_directories(work_ + "/sub");
    fs::create_directories(data_);
    WriteFile(root_ + "/password", Bytes(kPassword, kPassword + sizeof kPassword - 1));
    const std::vector<std::pair<std::string, std::size_t>> sizes = {
        {"empty", 0},
        {"one", 1},
        {"sub/b255", 255},
        {"b256", 256},
        {"sub/b257", 257},
        {"mega", 1'000'000},
        {"large", settings.large_bytes}};
    std::uint32_t seed = settings.seed;
    for (const auto& [name, size] : sizes) {
      TestFile file{name, RandomBytes(size, ++seed), {}};
      if (size > 0)
        file.psw = OracleEncodeFile(file.plain, kTestHeaderKey, kPassword, "", kNoDeadline);
      files_.push_back(std::move(file));
    }
  }

  void Run() {
    // Two full runs first: the round trip must hold, and they give the length of a run.
    ResetTo(false);
    const double encrypt_seconds = TimedRun(true);
    Check(true, "full encryption", true);
    const double decrypt_seconds = TimedRun(false);
    Check(false, "full decryption", true);

    std::mt19937 random(settings_.seed);
    std::vector<int> order(settings_.kill_points);
    for (int i = 0; i < settings_.kill_points; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    std::uniform_real_distribution<double> within(0.0, 1.0);
    for (int point = 0; point < settings_.kill_points; ++point) {
      const bool encrypting = point % 2 == 0;
      // Stratified: point k falls in its own slice of [0, 1.05] x the run's length.
      const double fraction = (order[point] + within(random)) / settings_.kill_points * 1.05;
      const double delay = fraction * (encrypting ? encrypt_seconds : decrypt_seconds);
      if (point % settings_.parts == settings_.part - 1) {
        KillPoint(point, encrypting, delay);
        ++points_run_;
      }
    }
    std::cout << "crash_harness: seed " << settings_.seed << ", part " << settings_.part << '/'
              << settings_.parts << ", " << points_run_ << " of " << settings_.kill_points
              << " kill points survived (" << killed_ << " killed mid-run, "
              << points_run_ - killed_ << " runs ended before the kill); " << temporaries_seen_
              << " leftover temporary files seen, never taken as "
              << "targets and removed by the next run; full runs took " << encrypt_seconds
              << " s to encrypt and " << decrypt_seconds << " s to decrypt\n";
  }

 private:
  CliProcessOptions Options(bool encrypting) const {
    return {
        .args = {encrypting ? "encrypt" : "decrypt", "--password-file", root_ + "/password", work_},
        .environment = {{"KESTRUNE_HEADER_KEY", kTestHeaderKey},
                        {"XDG_DATA_HOME", data_},
                        {"ProgramData", ""}},
        .file_size_limit = std::nullopt,
        .capture_folder = root_};
  }

  double TimedRun(bool encrypting) {
    const auto start = std::chrono::steady_clock::now();
    CliProcess process(CliProgramPath(), Options(encrypting));
    if (int status = process.Wait(); status != 0) {
      Fail("a full run exited with " + std::to_string(status) + ": " + process.err());
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  // Every file in one state: all plain, or all converted (the empty one stays plain).
  void ResetTo(bool encrypted) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(work_)) {
      if (entry.is_regular_file()) fs::remove(entry.path());
    }
    for (const TestFile& file : files_) {
      const bool as_psw = encrypted && !file.plain.empty();
      WriteFile(Path(file, as_psw), as_psw ? file.psw : file.plain);
    }
  }

  std::string Path(const TestFile& file, bool psw) const {
    return work_ + "/" + file.name + (psw ? ".psw" : "");
  }

  // Every file intact under one name or both; `finished`: all in the direction's end state.
  // Returns the temporary files found (path -> size).
  std::map<std::string, std::uintmax_t> Check(bool encrypting, const std::string& when,
                                              bool finished) {
    for (const TestFile& file : files_) {
      const bool has_plain = fs::exists(Path(file, false));
      const bool has_psw = fs::exists(Path(file, true));
      if (!has_plain && !has_psw) Fail(when + ": " + file.name + " is gone under both names");
      if (has_plain && ReadFile(Path(file, false)) != file.plain) {
        Fail(when + ": " + file.name + " holds other bytes than the original");
      }
      if (has_psw && ReadFile(Path(file, true)) != file.psw) {
        Fail(when + ": " + file.name + ".psw is not the complete encrypted file");
      }
      if (finished && !file.plain.empty() && (encrypting ? has_plain : has_psw)) {
        Fail(when + ": " + file.name + " was not converted");
      }
    }
    std::map<std::string, std::uintmax_t> temporaries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(work_)) {
      if (!entry.is_regular_file()) continue;
      const std::string name = entry.path().filename().string();
      if (IsTemporaryOutputName(name)) {
        temporaries[entry.path().string()] = entry.file_size();
        continue;
      }
      const bool known = std::any_of(files_.begin(), files_.end(), [&](const TestFile& file) {
        return entry.path() == Path(file, false) || entry.path() == Path(file, true);
      });
      if (!known) Fail(when + ": an unexpected file " + entry.path().string());
    }
    return temporaries;
  }

  void KillPoint(int point, bool encrypting, double delay_seconds) {
    const std::string when = "kill point " + std::to_string(point) + " (" +
                             (encrypting ? "encrypt" : "decrypt") + " killed after " +
                             std::to_string(delay_seconds) + " s, seed " +
                             std::to_string(settings_.seed) + ")";
    ResetTo(!encrypting);
    {
      CliProcess process(CliProgramPath(), Options(encrypting));
      const auto nanoseconds = static_cast<long long>(delay_seconds * 1e9);
      timespec pause{static_cast<time_t>(nanoseconds / 1'000'000'000),
                     static_cast<long>(nanoseconds % 1'000'000'000)};
      ::nanosleep(&pause, nullptr);
      if (process.Running()) {
        process.Signal(SIGKILL);
        ++killed_;
      }
      (void)process.Wait();
    }
    const auto temporaries = Check(encrypting, when, false);
    temporaries_seen_ += static_cast<int>(temporaries.size());

    // The next run finishes the job and removes the killed run's temporaries.
    CliProcess next(CliProgramPath(), Options(encrypting));
    if (int status = next.Wait(); status != 0) {
      Fail(when + ": the next run exited with " + std::to_string(status) + ": " + next.err());
    }
    if (const auto left = Check(encrypting, when + ", then the next run", true); !left.empty()) {
      Fail(when + ": the next run left " + left.begin()->first + " behind (" +
           std::to_string(left.size()) + " temporary files in all)");
    }
  }

  const Settings settings_;
  const std::string root_, work_, data_;
  std::vector<TestFile> files_;
  int killed_ = 0;
  int points_run_ = 0;
  int temporaries_seen_ = 0;
};

Settings ParseSettings(int argc, char** argv) {
  Settings settings;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const std::string value = argv[i + 1];
    if (flag == "--kill-points") {
      settings.kill_points = std::stoi(value);
    } else if (flag == "--seed") {
      settings.seed = static_cast<std::uint32_t>(std::stoul(value));
    } else if (flag == "--large-bytes") {
      settings.large_bytes = std::stoull(value);
    } else if (flag == "--folder") {
      settings.folder = value;
    } else if (flag == "--part") {
      const std::size_t slash = value.find('/');
      if (slash == std::string::npos) Fail("--part takes K/M");
      settings.part = std::stoi(value.substr(0, slash));
      settings.parts = std::stoi(value.substr(slash + 1));
      if (settings.parts < 1 || settings.part < 1 || settings.part > settings.parts) {
        Fail("--part K/M needs 1 <= K <= M");
      }
    } else {
      Fail("unknown option " + flag);
    }
  }
  return settings;
}

}  // namespace
}  // namespace kestrune::testing

int main(int argc, char** argv) {
  using namespace kestrune::testing;
  const Settings settings = ParseSettings(argc, argv);
  if (!settings.folder.empty()) {
    Harness(settings, settings.folder).Run();
    return 0;
  }
  TempFolder folder;
  Harness(settings, folder.path().string()).Run();
  return 0;
}
