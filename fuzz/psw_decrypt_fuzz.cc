// DecryptFile on arbitrary bytes named .psw: never a crash, and a file that is not converted
// leaves no output and no temporary file behind, with the .psw file as it was.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/file_conversion.h"
#include "engine/output_writer.h"
#include "fuzz/fuzz_check.h"

namespace {

namespace fs = std::filesystem;
using kestrune::fuzzing::Check;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrune;
  static const std::string folder = fuzzing::ScratchFolder();
  const std::string source = folder + "/input.psw";
  const std::string output = folder + "/input";
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(source, std::ios::binary | std::ios::trunc) << bytes;

  // The first byte picks what is typed: the password, the master key or something else.
  const char* typed = size > 0 && data[0] % 3 == 1   ? fuzzing::kFuzzMasterKey
                      : size > 0 && data[0] % 3 == 2 ? "wrong"
                                                     : fuzzing::kFuzzPassword;
  BatchCounters counters;
  const ConversionContext context{.env = *DefaultEnv(),
                                  .header_key = fuzzing::kFuzzHeaderKey,
                                  .counters = counters,
                                  .write_buffer_bytes = kMinWriteBufferBytes};
  const FileReport report =
      DecryptFile(source, DecryptInputs{SecretText(typed), "20250101"}, context);

  if (report.outcome == FileOutcome::kProcessed) {
    Check(!fs::exists(source), "a converted .psw file is deleted");
    Check(fs::exists(output), "a converted file has its output");
  } else {
    Check(!fs::exists(output), "a refused file produces no output file");
    Check(Slurp(source) == bytes, "a refused .psw file is left as it was");
  }
  for (const auto& entry : fs::directory_iterator(folder)) {
    Check(!IsTemporaryOutputName(entry.path().filename().string()), "no temporary stays behind");
  }
  fs::remove(source);
  fs::remove(output);
  return 0;
}
