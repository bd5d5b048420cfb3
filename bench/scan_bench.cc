// The folder walk and the batch loop at scale: a tree of 100,000 small files (made once in the
// temporary folder, kept between runs under kestrune-scan-bench-tree) walked by ScanFolder next
// to the standard library's walk of the same tree, and the batch loop's own cost per entry
// (dispatch, counters and all four displays; every entry passed by, so no file is touched).
// The ratio of the two walks shows whether the list and the display add to the file system's
// cost. Run: build/bench/scan_bench
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "batch/batch_run.h"
#include "batch/folder_expansion.h"
#include "platform/env.h"

namespace kestrune {
namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 1000;

// The tree, made on first use: 100 folders of 1,000 files of 0 to 99 bytes.
const std::string& Tree() {
  static const std::string kRoot = [] {
    const fs::path path = fs::temp_directory_path() / "kestrune-scan-bench-tree";
    const fs::path done = path.string() + ".complete";
    if (!fs::exists(done)) {
      fs::remove_all(path);
      for (int folder = 0; folder < kFolders; ++folder) {
        const fs::path sub = path / ("folder " + std::to_string(folder));
        fs::create_directories(sub);
        for (int file = 0; file < kFilesPerFolder; ++file) {
          std::ofstream(sub / ("file " + std::to_string(file) + ".txt"))
              << std::string(static_cast<std::size_t>(file % 100), 'x');
        }
      }
      std::ofstream{done};
    }
    return path.string();
  }();
  return kRoot;
}

// Displays that cost what a cheap front end costs: they keep the last value.
class LastValueContext final : public WorkerContext {
 public:
  void ShowFileCount(std::string_view text) override { count.assign(text); }
  void ShowCurrentName(std::string_view text) override { name.assign(text); }
  void SetFilePosition(int position) override { file = position; }
  void SetOverallPosition(int position) override { overall = position; }
  std::string count;
  std::string name;
  int file = 0;
  int overall = 0;
};

void BM_ScanFolder(benchmark::State& state) {
  const std::string& tree = Tree();
  LastValueContext context;
  TargetList targets;
  for (auto _ : state) {
    targets.ResetTargetList();
    ScanFolder(*DefaultEnv(), tree, targets, context);
    benchmark::DoNotOptimize(targets.count());
  }
  state.counters["files"] = targets.count();
  state.SetItemsProcessed(state.iterations() * targets.count());
}

void BM_StandardLibraryWalk(benchmark::State& state) {
  const std::string& tree = Tree();
  std::int64_t files = 0;
  for (auto _ : state) {
    files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(tree)) {
      files += entry.is_regular_file();
    }
    benchmark::DoNotOptimize(files);
  }
  state.SetItemsProcessed(state.iterations() * files);
}

void BM_BatchLoopPassingBy(benchmark::State& state) {
  TargetList targets;
  targets.ResetTargetList();
  for (int i = 0; i < kFolders * kFilesPerFolder; ++i) {
    (void)targets.AppendTarget("/nowhere/folder/file " + std::to_string(i) + ".txt");
  }
  FixedBatchInputs inputs({}, {});
  BatchSettings settings;
  settings.mode = RunMode::kDecrypt;  // plain names: every entry is passed by
  settings.inputs = &inputs;
  LastValueContext context;
  BatchCounters counters;
  for (auto _ : state) {
    RunBatch(*DefaultEnv(), targets, counters, settings, context);
  }
  state.SetItemsProcessed(state.iterations() * targets.count());
}

BENCHMARK(BM_ScanFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StandardLibraryWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchLoopPassingBy)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrune

BENCHMARK_MAIN();
