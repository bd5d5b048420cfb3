// The write buffer's size, measured: EncryptFile and DecryptFile of one 256 MiB file in a
// folder of memory (/dev/shm where it exists, so the disk's noise and flushes stay out and
// what remains is the cost of moving bytes through the buffer), for buffers from 64 KiB to the
// 32,000,000 bytes of the original design. Run: build/bench/conversion_bench
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/file_conversion.h"
#include "platform/env.h"

namespace kestrune {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kFileBytes = std::int64_t{256} << 20;
constexpr char kHeaderKey[] = "benchkey";
constexpr char kPassword[] = "bench password";

fs::path Folder() {
  static const fs::path kFolder = [] {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path path = base / "kestrune-conversion-bench";
    fs::remove_all(path);
    fs::create_directories(path);
    return path;
  }();
  return kFolder;
}

void MakeSource(const std::string& path) {
  std::vector<char> block(1 << 20);
  std::mt19937 rng(1);
  for (char& c : block) c = static_cast<char>(rng());
  std::ofstream out(path, std::ios::binary);
  for (std::int64_t done = 0; done < kFileBytes; done += static_cast<std::int64_t>(block.size())) {
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
}

// One iteration: the file encrypted, then the .psw file decrypted back.
void BM_EncryptThenDecrypt(benchmark::State& state) {
  fs::create_directories(Folder());
  const std::string path = (Folder() / "file").string();
  fs::remove(path + ".psw");
  MakeSource(path);
  BatchCounters counters;
  ConversionContext context{*DefaultEnv(), kHeaderKey, counters,
                            nullptr,       {},         static_cast<std::size_t>(state.range(0))};
  for (auto _ : state) {
    if (EncryptFile(path, EncryptInputs{SecretText(kPassword), {}, kNoDeadline}, context).outcome !=
            FileOutcome::kProcessed ||
        DecryptFile(path + ".psw", DecryptInputs{SecretText(kPassword), "20260101"}, context)
                .outcome != FileOutcome::kProcessed) {
      state.SkipWithError("conversion failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * 2 * kFileBytes);
  fs::remove_all(Folder());
}

BENCHMARK(BM_EncryptThenDecrypt)
    ->ArgName("buffer")
    ->Arg(64 << 10)
    ->Arg(256 << 10)
    ->Arg(1 << 20)
    ->Arg(4 << 20)
    ->Arg(32'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace kestrune

BENCHMARK_MAIN();
