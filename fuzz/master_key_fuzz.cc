// Loading Master.Key from arbitrary bytes: never a crash, and what comes back is either no
// key or a key the store could have saved (1 to 30 bytes, no zero byte).
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <fstream>

#include "fuzz/fuzz_check.h"
#include "keys/data_folder.h"
#include "keys/master_key_store.h"

namespace {

std::string key_path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kestrune;
  const std::string folder = fuzzing::ScratchFolder();
  ::unsetenv(kMachineDataVariable);
  ::setenv(kUserDataVariable, folder.c_str(), 1);
  std::optional<DataFolder> data = GetDataFolder(*DefaultEnv());
  fuzzing::Check(data.has_value(), "the data folder can be made");
  key_path = MasterKeyPath(*data);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrune;
  std::ofstream(key_path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const SecretText key = LoadMasterKey(*DefaultEnv(), fuzzing::kFuzzHeaderKey);
  fuzzing::Check(key.empty() || key.size() <= kMasterKeyRecordBytes - 1, "a key fits its record");
  fuzzing::Check(key.view().find('\0') == std::string_view::npos, "a key holds no zero byte");
  if (size < kMasterKeyRecordBytes) fuzzing::Check(key.empty(), "a short file holds no key");
  return 0;
}
