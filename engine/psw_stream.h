// PswEncryptStream and PswDecryptStream: the .psw body conversion on its own, with no file and
// no Env. Bytes come in as they are read, in pieces of any size; converted bytes go out to a
// ByteSink. The encrypting stream also makes the sealed header; the decrypting one takes an
// unsealed header the caller has judged (engine/header_verdict.h). EncryptFile and DecryptFile
// run over these, so the format has one implementation. Depends only on the cipher, the
// format code and the standard library. One stream per file, used by one thread; bytes of
// the file held between calls are wiped when the stream goes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/cipher.h"
#include "engine/psw_format.h"

namespace kestrune {

// Where converted bytes go. Put returns false to stop the conversion (a write failed).
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  [[nodiscard]] virtual bool Put(const std::uint8_t* bytes, std::size_t size) = 0;
};

enum class StreamFault {
  kNone,
  kSinkRefused,          // the sink returned false
  kMoreThanRecorded,     // encrypting: more plain bytes than the header records
  kFewerThanRecorded,    // the bytes ended before the size the header records (its chunks)
  kTailMissing,          // decrypting: nothing after the last chunk where a tail is recorded
  kTailDamaged,          // decrypting: a tail shorter than recorded, or not whole blocks
  kBytesAfterLastChunk,  // decrypting: bytes after the last chunk where no tail is recorded
};

// One direction of a body: Put takes the next bytes, Finish comes after the last one. Whole
// 16-byte blocks are converted in place in the caller's bytes (which then hold the output)
// and go to the sink at once; a piece that ends inside a block keeps its last bytes until
// the next call. Once a call returns a fault the stream is spent.
class PswBodyStream {
 public:
  PswBodyStream(const PswBodyStream&) = delete;
  PswBodyStream& operator=(const PswBodyStream&) = delete;
  virtual ~PswBodyStream();

  [[nodiscard]] virtual StreamFault Put(std::uint8_t* bytes, std::size_t size, ByteSink& sink) = 0;
  [[nodiscard]] virtual StreamFault Finish(ByteSink& sink) = 0;

 protected:
  PswBodyStream(int mode, const FileHeader& header);

  // Converts and sends whole blocks, carrying a part block over to the next call.
  [[nodiscard]] StreamFault ConvertBlocks(std::uint8_t* bytes, std::size_t size, ByteSink& sink);

  const TextKeyCipher& cipher() const { return cipher_; }
  std::int64_t original_size() const { return original_size_; }
  // Bytes of a last block not yet complete.
  std::array<std::uint8_t, kAesBlockBytes>& carry() { return carry_; }
  std::size_t carried() const { return carried_; }
  // The bytes ConvertBlocks has taken so far.
  std::uint64_t taken() const { return taken_; }

 private:
  std::uint64_t taken_ = 0;
  TextKeyCipher cipher_;
  std::int64_t original_size_;
  std::array<std::uint8_t, kAesBlockBytes> carry_{};
  std::size_t carried_ = 0;
};

class PswEncryptStream final : public PswBodyStream {
 public:
  // `header` as MakeFileHeader fills it: the body is enciphered under its password and must
  // bring exactly its original_size bytes.
  PswEncryptStream(const FileHeader& header, std::string_view header_key);
  ~PswEncryptStream() override;

  // The 80 bytes that come first in the file.
  const SealedHeader& sealed_header() const { return sealed_header_; }

  StreamFault Put(std::uint8_t* bytes, std::size_t size, ByteSink& sink) override;
  // The tail: the bytes after the last whole chunk, zero-padded to TailBytes of them.
  StreamFault Finish(ByteSink& sink) override;

 private:
  SealedHeader sealed_header_;
};

class PswDecryptStream final : public PswBodyStream {
 public:
  // The unsealed header of the file (one that HeaderHoldsFile and WhatTextOpens let through):
  // the body is deciphered under its password and cut to its original_size.
  explicit PswDecryptStream(const FileHeader& header);
  ~PswDecryptStream() override;

  // The bytes after the header. The whole chunks go out as they come; up to 256 bytes after
  // them are the tail, kept for Finish; bytes beyond those are never looked at.
  StreamFault Put(std::uint8_t* bytes, std::size_t size, ByteSink& sink) override;
  // The tail checked, deciphered and cut to the bytes the size records.
  StreamFault Finish(ByteSink& sink) override;

 private:
  std::uint64_t chunk_bytes_;  // the bytes of the whole chunks
  std::array<std::uint8_t, kChunkBytes> tail_{};
  std::size_t tail_filled_ = 0;
};

}  // namespace kestrune
