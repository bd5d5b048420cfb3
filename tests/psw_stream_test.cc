// The streaming converter on its own: fed in pieces of every awkward size, it makes the very
// bytes EncryptFile writes and the independent cipher makes, and restores them; and the faults a
// body can have, met at the stream rather than through a file.
#include "engine/psw_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "engine/file_conversion.h"
#include "tests/support/cipher_oracle.h"
#include "tests/support/fault_env.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_keys.h"

namespace kestrune {
namespace {

using testing::Bytes;
using testing::kTestHeaderKey;

constexpr char kPassword[] = "stream pw";
constexpr char kMasterKey[] = "stream master";
constexpr char kDeadline[] = "20301231";

// Collects what the stream sends; refuses from the given call on (counted from 1) when set.
class CollectingSink : public ByteSink {
 public:
  bool Put(const std::uint8_t* bytes, std::size_t size) override {
    if (++calls == refuse_from) return false;
    bytes_out.insert(bytes_out.end(), bytes, bytes + size);
    return true;
  }
  Bytes bytes_out;
  int calls = 0;
  int refuse_from = 0;
};

// Puts `input` through the stream in pieces of `piece` bytes (the last may be shorter), each
// from a buffer of its own, as reads would bring them; then Finish.
StreamFault Feed(PswBodyStream& stream, const Bytes& input, std::size_t piece, ByteSink& sink) {
  for (std::size_t at = 0; at < input.size(); at += piece) {
    Bytes part(input.begin() + static_cast<std::ptrdiff_t>(at),
               input.begin() + static_cast<std::ptrdiff_t>(std::min(input.size(), at + piece)));
    if (StreamFault fault = stream.Put(part.data(), part.size(), sink);
        fault != StreamFault::kNone) {
      return fault;
    }
  }
  return stream.Finish(sink);
}

FileHeader Header(std::size_t size) {
  return MakeFileHeader(static_cast<std::int64_t>(size), kDeadline, kPassword, kMasterKey);
}

// What EncryptFile writes for `plain`, with the same password, master key and deadline.
Bytes EncryptedByTheEngine(const Bytes& plain) {
  testing::TempFolder folder;
  const std::string path = folder / "plain.bin";
  testing::WriteFile(path, plain);
  FaultEnv env(DefaultEnv());
  BatchCounters counters;
  const ConversionContext context{env, kTestHeaderKey, counters};
  const FileReport report = EncryptFile(
      path, EncryptInputs{SecretText(kPassword), SecretText(kMasterKey), kDeadline}, context);
  EXPECT_EQ(report.outcome, FileOutcome::kProcessed) << report.cause;
  return testing::ReadFile(path + ".psw");
}

TEST(PswStreamTest, PiecesOfAnySizeMakeTheEnginesFileAndRestoreIt) {
  const std::size_t pieces[] = {1, 15, 16, 17, 255, 256, 257, 4096, 1 << 20};
  for (std::size_t size : {1, 15, 16, 17, 255, 256, 257, 272, 3 * 256 + 20, 41 * 256 + 131}) {
    const Bytes plain = testing::RandomBytes(size, static_cast<std::uint32_t>(size));
    const Bytes file = EncryptedByTheEngine(plain);
    // External truth as well: the independent cipher's reading of the format.
    ASSERT_EQ(file,
              testing::OracleEncodeFile(plain, kTestHeaderKey, kPassword, kMasterKey, kDeadline));
    const FileHeader header = Header(size);
    for (std::size_t piece : pieces) {
      SCOPED_TRACE("size " + std::to_string(size) + ", piece " + std::to_string(piece));
      PswEncryptStream encrypt(header, kTestHeaderKey);
      CollectingSink encrypted;
      ASSERT_EQ(Feed(encrypt, plain, piece, encrypted), StreamFault::kNone);
      Bytes made(encrypt.sealed_header().begin(), encrypt.sealed_header().end());
      made.insert(made.end(), encrypted.bytes_out.begin(), encrypted.bytes_out.end());
      EXPECT_EQ(made, file);

      const SealedHeader& sealed = encrypt.sealed_header();
      PswDecryptStream decrypt(UnsealHeader(sealed, kTestHeaderKey));
      CollectingSink restored;
      const Bytes body(file.begin() + kHeaderBytes, file.end());
      ASSERT_EQ(Feed(decrypt, body, piece, restored), StreamFault::kNone);
      EXPECT_EQ(restored.bytes_out, plain);
    }
  }
}

TEST(PswStreamTest, EncryptingTakesExactlyTheRecordedSize) {
  const Bytes plain = testing::RandomBytes(300, 3);
  {
    PswEncryptStream stream(Header(299), kTestHeaderKey);
    CollectingSink sink;
    EXPECT_EQ(Feed(stream, plain, 256, sink), StreamFault::kMoreThanRecorded);
  }
  {
    PswEncryptStream stream(Header(301), kTestHeaderKey);
    CollectingSink sink;
    EXPECT_EQ(Feed(stream, plain, 17, sink), StreamFault::kFewerThanRecorded);
  }
}

TEST(PswStreamTest, DamagedBodiesAreNamedAndNothingPastTheSizeComesOut) {
  struct Case {
    const char* name;
    std::size_t plain_size;
    std::size_t keep_body;  // the body cut to this many bytes (SIZE_MAX: whole)
    std::size_t add_bytes;  // bytes added after it
    StreamFault expected;
  };
  constexpr std::size_t kWhole = static_cast<std::size_t>(-1);
  const Case cases[] = {
      {"cut inside the chunks", 600, 300, 0, StreamFault::kFewerThanRecorded},
      {"tail missing", 300, 256, 0, StreamFault::kTailMissing},
      {"tail shorter than recorded", 300, 256 + 32, 0, StreamFault::kTailDamaged},
      {"tail not whole blocks", 300, 256 + 50, 0, StreamFault::kTailDamaged},
      {"bytes after the last chunk", 512, kWhole, 16, StreamFault::kBytesAfterLastChunk},
      // The tail is one chunk at most: what follows it is never read.
      {"bytes after a full tail", 300, kWhole, 256 + 5, StreamFault::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes plain = testing::RandomBytes(c.plain_size, 9);
    const Bytes file =
        testing::OracleEncodeFile(plain, kTestHeaderKey, kPassword, kMasterKey, kDeadline);
    Bytes body(file.begin() + kHeaderBytes, file.end());
    if (c.keep_body != kWhole) body.resize(c.keep_body);
    body.resize(body.size() + c.add_bytes, 0x5a);
    for (std::size_t piece : {std::size_t{1}, std::size_t{256}, body.size()}) {
      PswDecryptStream stream(Header(c.plain_size));
      CollectingSink sink;
      EXPECT_EQ(Feed(stream, body, piece, sink), c.expected) << "piece " << piece;
      if (c.expected == StreamFault::kNone) {
        EXPECT_EQ(sink.bytes_out, plain);
      }
      EXPECT_LE(sink.bytes_out.size(), c.plain_size);
    }
  }
}

TEST(PswStreamTest, ASinkThatRefusesStopsTheStream) {
  const Bytes plain = testing::RandomBytes(3 * 256 + 20, 4);
  for (int refuse_from : {1, 2, 3}) {
    SCOPED_TRACE(refuse_from);
    PswEncryptStream encrypt(Header(plain.size()), kTestHeaderKey);
    CollectingSink sink;
    sink.refuse_from = refuse_from;
    // The sink hears of the chunks, then of the tail's whole block, then of Finish's last one.
    Bytes chunks(plain.begin(), plain.begin() + 3 * 256);
    Bytes tail(plain.begin() + 3 * 256, plain.end());
    StreamFault fault = encrypt.Put(chunks.data(), chunks.size(), sink);
    if (fault == StreamFault::kNone) fault = encrypt.Put(tail.data(), tail.size(), sink);
    if (fault == StreamFault::kNone) fault = encrypt.Finish(sink);
    EXPECT_EQ(fault, StreamFault::kSinkRefused);
  }
}

}  // namespace
}  // namespace kestrune
