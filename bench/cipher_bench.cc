// Our AES-192-ECB next to OpenSSL's EVP AES-192-ECB in one binary, on 256-byte chunks (one call
// per chunk, as a file is converted) and on 1 MiB buffers. Both form their key once, as a file
// does; CipherBuffer, which forms the key on every call, is measured as well. Prints a table of
// ratios (ours / OpenSSL throughput, medians of the repetitions) after Google Benchmark's own
// output.
#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/cipher.h"

namespace kestrune {
namespace {

constexpr char kKeyText[] = "bench key text";
constexpr std::int64_t kChunk = 256;
constexpr std::int64_t kMiB = 1 << 20;

std::vector<std::uint8_t> Filled(std::int64_t size) {
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(size));
  for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<std::uint8_t>(i * 131);
  return buffer;
}

// Arguments: mode (1 encipher, 2 decipher), bytes per call, engine (0 table, 1 AES-NI, 2 VAES).
void BM_Ours(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  const auto engine = static_cast<CipherEngine>(state.range(2));
  if (!CipherEngineAvailable(engine)) {
    state.SkipWithError("engine not available on this CPU");
    return;
  }
  std::vector<std::uint8_t> buffer = Filled(state.range(1));
  const TextKeyCipher cipher(mode, kKeyText, engine);
  for (auto _ : state) {
    cipher.Apply(buffer.data(), buffer.size());
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(1));
}

// CipherBuffer as the stateless call: key formed and expanded on every call.
void BM_CipherBuffer(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  std::vector<std::uint8_t> buffer = Filled(state.range(1));
  for (auto _ : state) {
    CipherBuffer(mode, buffer.data(), static_cast<std::int32_t>(buffer.size()), kKeyText);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(1));
}

void BM_OpenSsl(benchmark::State& state) {
  const int encrypt = state.range(0) == kCipherEncipher ? 1 : 0;
  std::vector<std::uint8_t> buffer = Filled(state.range(1));
  const AesKey192 key = FormTextKey(kKeyText);
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      &EVP_CIPHER_CTX_free);
  if (ctx == nullptr ||
      EVP_CipherInit_ex(ctx.get(), EVP_aes_192_ecb(), nullptr, key.data(), nullptr, encrypt) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1) {
    state.SkipWithError("OpenSSL AES-192-ECB set-up failed");
    return;
  }
  for (auto _ : state) {
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), buffer.data(), &written, buffer.data(),
                         static_cast<int>(buffer.size())) != 1) {
      state.SkipWithError("OpenSSL AES-192-ECB failed");
      break;
    }
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(1));
}

void OursArgs(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"mode", "bytes", "engine"});
  for (int mode : {kCipherEncipher, kCipherDecipher}) {
    for (std::int64_t bytes : {kChunk, kMiB}) {
      for (int engine : {0, 1, 2}) bench->Args({mode, bytes, engine});
    }
  }
}

void PlainArgs(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"mode", "bytes"});
  for (int mode : {kCipherEncipher, kCipherDecipher}) {
    for (std::int64_t bytes : {kChunk, kMiB}) bench->Args({mode, bytes});
  }
}

BENCHMARK(BM_Ours)->Apply(OursArgs);
BENCHMARK(BM_CipherBuffer)->Apply(PlainArgs);
BENCHMARK(BM_OpenSsl)->Apply(PlainArgs);

// Keeps every run's throughput by name; the ratio table takes the median of the repetitions
// (--benchmark_repetitions), which a machine shared with other work needs.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      auto it = run.counters.find("bytes_per_second");
      if (it != run.counters.end()) samples_[run.run_name.str()].push_back(it->second.value);
    }
  }
  std::map<std::string, double> Medians() {
    std::map<std::string, double> medians;
    for (auto& [name, values] : samples_) {
      std::sort(values.begin(), values.end());
      medians[name] = values[values.size() / 2];
    }
    return medians;
  }

 private:
  std::map<std::string, std::vector<double>> samples_;
};

void PrintRatios(const std::map<std::string, double>& rates) {
  std::printf("\n%-10s %-9s %-18s %12s %12s %7s\n", "mode", "bytes", "ours", "ours GB/s",
              "OpenSSL GB/s", "ratio");
  for (int mode : {kCipherEncipher, kCipherDecipher}) {
    for (std::int64_t bytes : {kChunk, kMiB}) {
      const std::string suffix = "mode:" + std::to_string(mode) + "/bytes:" + std::to_string(bytes);
      auto openssl = rates.find("BM_OpenSsl/" + suffix);
      if (openssl == rates.end()) continue;
      const std::pair<const char*, std::string> ours[] = {
          {"table, per file", "BM_Ours/" + suffix + "/engine:0"},
          {"AES-NI, per file", "BM_Ours/" + suffix + "/engine:1"},
          {"VAES, per file", "BM_Ours/" + suffix + "/engine:2"},
          {"CipherBuffer", "BM_CipherBuffer/" + suffix}};
      for (const auto& [label, name] : ours) {
        auto it = rates.find(name);
        if (it == rates.end()) continue;
        std::printf("%-10s %-9lld %-18s %12.2f %12.2f %6.2fx\n",
                    mode == kCipherEncipher ? "encipher" : "decipher",
                    static_cast<long long>(bytes), label, it->second / 1e9, openssl->second / 1e9,
                    it->second / openssl->second);
      }
    }
  }
}

}  // namespace
}  // namespace kestrune

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  kestrune::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  kestrune::PrintRatios(reporter.Medians());
  benchmark::Shutdown();
  return 0;
}
