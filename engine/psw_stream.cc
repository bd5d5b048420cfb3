#include "engine/psw_stream.h"

#include <algorithm>

#include "platform/secure_wipe.h"

namespace kestrune {
namespace {

std::size_t Remainder(std::int64_t original_size) {
  return static_cast<std::size_t>(original_size % static_cast<std::int64_t>(kChunkBytes));
}

bool Send(ByteSink& sink, const std::uint8_t* bytes, std::size_t size) {
  return size == 0 || sink.Put(bytes, size);
}

}  // namespace

PswBodyStream::PswBodyStream(int mode, const FileHeader& header)
    : cipher_(mode, FileHeader::FieldText(header.password)), original_size_(header.original_size) {}

PswBodyStream::~PswBodyStream() { SecureWipe(carry_.data(), carry_.size()); }

StreamFault PswBodyStream::ConvertBlocks(std::uint8_t* bytes, std::size_t size, ByteSink& sink) {
  taken_ += size;
  if (carried_ > 0) {
    const std::size_t fill = std::min(carry_.size() - carried_, size);
    std::copy_n(bytes, fill, carry_.begin() + static_cast<std::ptrdiff_t>(carried_));
    carried_ += fill;
    bytes += fill;
    size -= fill;
    if (carried_ < carry_.size()) return StreamFault::kNone;
    cipher_.Apply(carry_.data(), carry_.size());
    carried_ = 0;
    if (!Send(sink, carry_.data(), carry_.size())) return StreamFault::kSinkRefused;
  }
  const std::size_t whole = size - size % kAesBlockBytes;
  cipher_.Apply(bytes, whole);
  if (!Send(sink, bytes, whole)) return StreamFault::kSinkRefused;
  carried_ = size - whole;
  std::copy_n(bytes + whole, carried_, carry_.begin());
  return StreamFault::kNone;
}

PswEncryptStream::PswEncryptStream(const FileHeader& header, std::string_view header_key)
    : PswBodyStream(kCipherEncipher, header), sealed_header_(SealHeader(header, header_key)) {}

PswEncryptStream::~PswEncryptStream() { SecureWipe(sealed_header_.data(), sealed_header_.size()); }

StreamFault PswEncryptStream::Put(std::uint8_t* bytes, std::size_t size, ByteSink& sink) {
  if (size > static_cast<std::uint64_t>(original_size()) - taken()) {
    return StreamFault::kMoreThanRecorded;
  }
  return ConvertBlocks(bytes, size, sink);
}

StreamFault PswEncryptStream::Finish(ByteSink& sink) {
  if (taken() != static_cast<std::uint64_t>(original_size())) {
    return StreamFault::kFewerThanRecorded;
  }
  // TailBytes(R) is the next multiple of 16 strictly above R: the whole blocks of the tail
  // have gone out already, and one block is left, the carried bytes and zeros.
  if (Remainder(original_size()) == 0) return StreamFault::kNone;
  // Zero padding after the carried bytes (SecureWipe writes the zeros: the carry held
  // earlier plaintext there).
  SecureWipe(carry().data() + carried(), carry().size() - carried());
  cipher().Apply(carry().data(), carry().size());
  return Send(sink, carry().data(), carry().size()) ? StreamFault::kNone
                                                    : StreamFault::kSinkRefused;
}

PswDecryptStream::PswDecryptStream(const FileHeader& header)
    : PswBodyStream(kCipherDecipher, header),
      chunk_bytes_(static_cast<std::uint64_t>(header.original_size) -
                   Remainder(header.original_size)) {}

PswDecryptStream::~PswDecryptStream() { SecureWipe(tail_.data(), tail_.size()); }

StreamFault PswDecryptStream::Put(std::uint8_t* bytes, std::size_t size, ByteSink& sink) {
  const std::size_t in_chunks =
      static_cast<std::size_t>(std::min<std::uint64_t>(size, chunk_bytes_ - taken()));
  if (in_chunks > 0) {
    if (StreamFault fault = ConvertBlocks(bytes, in_chunks, sink); fault != StreamFault::kNone) {
      return fault;
    }
  }
  const std::size_t to_tail = std::min(size - in_chunks, tail_.size() - tail_filled_);
  std::copy_n(bytes + in_chunks, to_tail,
              tail_.begin() + static_cast<std::ptrdiff_t>(tail_filled_));
  tail_filled_ += to_tail;
  return StreamFault::kNone;
}

StreamFault PswDecryptStream::Finish(ByteSink& sink) {
  if (taken() != chunk_bytes_) return StreamFault::kFewerThanRecorded;
  const std::size_t remainder = Remainder(original_size());
  if (tail_filled_ == 0) {
    return remainder > 0 ? StreamFault::kTailMissing : StreamFault::kNone;
  }
  if (tail_filled_ < remainder || tail_filled_ % kAesBlockBytes != 0) {
    return StreamFault::kTailDamaged;
  }
  if (remainder == 0) return StreamFault::kBytesAfterLastChunk;
  cipher().Apply(tail_.data(), tail_filled_);
  return Send(sink, tail_.data(), remainder) ? StreamFault::kNone : StreamFault::kSinkRefused;
}

}  // namespace kestrune
