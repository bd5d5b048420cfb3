// make_seeds FOLDER: writes the fuzz targets' starting inputs into FOLDER/<target>/, made by
// the product itself: .psw files of several sizes under the fuzz password and master key,
// sealed Master.Key records, and paths in both code pages.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "engine/file_conversion.h"
#include "fuzz/fuzz_check.h"
#include "keys/master_key_store.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrune;

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before the caller's next step reads it.
void Write(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Seven sizes times two deadlines give seed-1.psw to seed-14.psw. The number runs on across both
// loops, so no seed replaces another of the same run.
void MakePswSeeds(const fs::path& folder) {
  const std::string scratch = fuzzing::ScratchFolder();
  int number = 0;
  for (std::size_t size : {1, 15, 16, 255, 256, 257, 600}) {
    for (const char* deadline : {kNoDeadline, "20200101"}) {
      const std::string plain = scratch + "/seed";
      std::string bytes(size, '\0');
      // The bytes depend only on size and position, so each run encrypts the same plain text. The
      // cast keeps the low eight bits: size 257 starts with 1, then 8.
      for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + size);
      Write(plain, bytes);
      BatchCounters counters;
      const ConversionContext context{
          .env = *DefaultEnv(), .header_key = fuzzing::kFuzzHeaderKey, .counters = counters};
      const FileReport report =
          EncryptFile(plain,
                      EncryptInputs{SecretText(fuzzing::kFuzzPassword),
                                    SecretText(fuzzing::kFuzzMasterKey), deadline},
                      context);
      fuzzing::Check(report.outcome == FileOutcome::kProcessed, "a seed is encrypted");
      // Copied, not renamed: the scratch folder may lie on another file system, where a rename
      // fails. Overwriting lets the program run again into the same folder.
      fs::copy_file(plain + ".psw", folder / ("seed-" + std::to_string(++number) + ".psw"),
                    fs::copy_options::overwrite_existing);
      // Each round encrypts the same plain name, so the output is cleared before the next one.
      fs::remove(plain + ".psw");
    }
  }
  fs::remove_all(scratch);
}

// The keys include the shortest and longest that a record can hold, 1 and 30 bytes.
void MakeMasterKeySeeds(const fs::path& folder) {
  int number = 0;
  for (std::string_view key : {"fuzz master", "k", "123456789012345678901234567890"}) {
    const MasterKeyRecord record = SealMasterKeyRecord(key, fuzzing::kFuzzHeaderKey);
    Write(folder / ("key-" + std::to_string(++number)),
          std::string_view(reinterpret_cast<const char*>(record.data()), record.size()));
  }
}

void MakeTextSeeds(const fs::path& folder) {
  // The first byte of each text is the length the text target takes as its pattern: \x03 makes the
  // next three bytes the pattern and the rest the text. The third literal is broken after \x5C
  // because the C that follows would be read as another hex digit. The last one ends in the middle
  // of a UTF-8 sequence.
  const std::vector<std::string> texts = {
      "\x05psw/home/user/docs/report.odt.psw",
      "\x03\xE3\x83\x91/\xE3\x83\x91\xE3\x82\xB9/\xE6\x96\x87\xE6\x9B\xB8.txt",
      "\x02\x83\x5C"
      "C:\\\x83\x70\x83\x58\\\x95\xB6\x8F\x91.PSW",
      "\x04\"a b\"\\\"quoted\\path\"\\x:y.z",
      "\x01."
      "\xF0\x9F\x98\x80\xC3\xA9\xE2\x82",
  };
  int number = 0;
  for (const std::string& text : texts) Write(folder / ("text-" + std::to_string(++number)), text);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_seeds FOLDER\n";
    return 2;
  }
  const fs::path root = argv[1];
  // The folders must exist first, since opening an output stream does not create them.
  for (const char* target : {"psw_decrypt", "master_key", "text"})
    fs::create_directories(root / target);
  MakePswSeeds(root / "psw_decrypt");
  MakeMasterKeySeeds(root / "master_key");
  MakeTextSeeds(root / "text");
  return 0;
}
