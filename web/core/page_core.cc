// The offline page's entry points into the engine, compiled to WebAssembly and called from
// web/page/core_bridge.js, which owns the only copy of these names on the script's side.
// A PageConversion runs one file through the same streams, verdicts and causes as
// EncryptFile and DecryptFile; the script feeds it pieces read with File.slice and takes the
// converted bytes after each call. The rules and words around the conversions (the mode a
// selection asks for, the checks before a run, each file's line, the summary) are the core's
// too (web/core/page_run.h): the script only shows them. Calls that return words take the
// page's language. Everything runs on the page's one thread. Strings returned live until the
// next call that returns one; key material is wiped when a conversion closes.
#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "build_settings.h"
#include "engine/conversion_verdicts.h"
#include "engine/file_inspection.h"
#include "engine/file_outcome.h"
#include "engine/psw_format.h"
#include "engine/psw_source.h"
#include "engine/psw_stream.h"
#include "keys/password_generator.h"
#include "platform/secure_wipe.h"
#include "texts/frozen_causes.h"
#include "texts/inspection_cells.h"
#include "texts/json_text.h"
#include "texts/language_choice.h"
#include "texts/run_wording.h"
#include "web/core/cp932_text.h"
#include "web/core/page_run.h"
#include "web/core/page_texts.h"

namespace kestrune {
namespace {

// The largest piece the script hands over at once.
constexpr std::size_t kMaxPieceBytes = std::size_t{8} << 20;

Language LanguageOf(int english) { return english ? Language::kEnglish : Language::kJapanese; }
// The page's language for the words of this call.
void Speak(int english) { SetProcessLanguage(LanguageOf(english)); }

RunMode ModeOf(int decrypt) { return decrypt ? RunMode::kDecrypt : RunMode::kEncrypt; }

// A file's result for the script: {"outcome": data-outcome, "line", "offered": whether the line
// ends with the {name} the output was offered under}.
std::string ResultJson(FileOutcome outcome, const std::string& line) {
  return "{\"outcome\":" + JsonString(PageOutcomeWord(outcome)) + ",\"line\":" + JsonString(line) +
         ",\"offered\":" + (outcome == FileOutcome::kProcessed ? "true" : "false") + "}";
}

// The files picked and the run going on.
PageRun& TheRun() {
  static PageRun run;
  return run;
}

std::string_view Bytes(const std::uint8_t* bytes, int size) {
  return {reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size)};
}

// The string the last call returned.
const char* Returned(std::string text) {
  static std::string returned;
  returned = std::move(text);
  return returned.c_str();
}

// Fills `bytes` from the browser's cryptographic source.
EM_JS(int, FillFromBrowserRandom, (std::uint8_t * bytes, int size), {
  try {
    crypto.getRandomValues(HEAPU8.subarray(bytes, bytes + size));
    return 1;
  } catch (error) {
    return 0;
  }
});

// One file on its way through a stream; it ends with a report (the outcome and its cause).
class PageConversion final : public ByteSink {
 public:
  explicit PageConversion(FileReport report) : report_(std::move(report)) {}
  explicit PageConversion(std::unique_ptr<PswBodyStream> stream) : stream_(std::move(stream)) {}
  ~PageConversion() override {
    WipeBuffer(input_);
    WipeBuffer(output_);
    SecureWipe(header_.data(), header_.size());
  }

  bool Put(const std::uint8_t* bytes, std::size_t size) override {
    output_.insert(output_.end(), bytes, bytes + size);
    return true;
  }

  std::uint8_t* Input(std::size_t size) {
    if (size > kMaxPieceBytes) return nullptr;
    if (input_.size() < size) input_.resize(size);
    return input_.data();
  }
  // Converts the first `size` bytes of the input; false once the conversion has ended.
  bool Convert(std::size_t size) {
    output_.clear();
    if (report_ || size > input_.size()) return false;
    return Ended(stream_->Put(input_.data(), size, *this));
  }
  bool Finish() {
    output_.clear();
    if (report_) return false;
    if (!Ended(stream_->Finish(*this))) return false;
    report_ = FileReport{FileOutcome::kProcessed, {}};
    stream_.reset();
    return true;
  }

  const std::vector<std::uint8_t>& output() const { return output_; }
  SealedHeader& header() { return header_; }
  const std::optional<FileReport>& report() const { return report_; }
  // True the first time only: a file's result is counted once.
  bool TakeCount() { return !std::exchange(counted_, true); }

 private:
  static void WipeBuffer(std::vector<std::uint8_t>& buffer) {
    buffer.resize(buffer.capacity());
    SecureWipe(buffer.data(), buffer.size());
  }

  // False, with the report set, when the stream met a fault.
  bool Ended(StreamFault fault) {
    std::optional<FileReport> report = ReportOfStreamFault(fault, Cause());
    if (!report) return true;
    report_ = std::move(report);
    stream_.reset();
    return false;
  }

  std::unique_ptr<PswBodyStream> stream_;
  std::optional<FileReport> report_;
  std::vector<std::uint8_t> input_;
  std::vector<std::uint8_t> output_;
  SealedHeader header_{};
  bool counted_ = false;
};

// A header from the first bytes of a .psw file of `file_size` bytes, or why there is none.
std::optional<FileReport> ReadHeader(const std::uint8_t* head, int head_size, double file_size,
                                     FileHeader* header) {
  if (file_size <= 0) return FileReport{OutcomeOf(SourceFault::kEmpty), FileCause::kEmptyFile};
  if (file_size < static_cast<double>(kHeaderBytes) || head_size < static_cast<int>(kHeaderBytes)) {
    return FileReport{OutcomeOf(SourceFault::kShorterThanHeader), FileCause::kShorterThanHeader};
  }
  SealedHeader sealed;
  std::copy(head, head + kHeaderBytes, sealed.begin());
  *header = UnsealHeader(sealed, build::kDefaultHeaderKey);
  SecureWipe(sealed.data(), sealed.size());
  return std::nullopt;
}

}  // namespace
}  // namespace kestrune

using kestrune::PageConversion;

extern "C" {

EMSCRIPTEN_KEEPALIVE int kp_max_piece() { return static_cast<int>(kestrune::kMaxPieceBytes); }
// The size of a .psw file's header, and the most bytes a password takes in CP932.
EMSCRIPTEN_KEEPALIVE int kp_header_bytes() { return static_cast<int>(kestrune::kHeaderBytes); }
EMSCRIPTEN_KEEPALIVE int kp_max_password_bytes() {
  return static_cast<int>(kestrune::kMaxFieldTextBytes);
}

// A new selection: `count` names, each ending in a zero byte, one after another. The mode it asks
// for: "encrypt", "decrypt", or "" to leave the mode as it is.
EMSCRIPTEN_KEEPALIVE const char* kp_select(const char* names, int count) {
  std::vector<std::string_view> picked;
  for (int i = 0; i < count; ++i) {
    picked.emplace_back(names);
    names += picked.back().size() + 1;
  }
  const std::optional<kestrune::RunMode> mode = kestrune::TheRun().Select(picked);
  if (!mode) return "";
  return *mode == kestrune::RunMode::kDecrypt ? "decrypt" : "encrypt";
}

// The refusal of a run of the selection with the CP932 `password` (`password_size` -1: the text
// has a character CP932 lacks), `deadline` (YYYYMMDD, or empty for none) and `today`; "" when
// the run may go.
EMSCRIPTEN_KEEPALIVE const char* kp_check_run(int decrypt, const std::uint8_t* password,
                                              int password_size, const char* deadline,
                                              const char* today, int english) {
  using namespace kestrune;
  Speak(english);
  std::optional<std::string_view> text;
  if (password_size >= 0) text = Bytes(password, password_size);
  const std::optional<RunRefusal> refusal =
      TheRun().Check({.mode = ModeOf(decrypt),
                      .password = text,
                      .deadline = *deadline != '\0' ? std::string_view(deadline) : kNoDeadline,
                      .today = today});
  return refusal ? Returned(std::string(RefusalText(refusal->check, ModeOf(decrypt)))) : "";
}

// The result (as kp_result gives it) of the file `name` when this mode passes it over unread,
// else null.
EMSCRIPTEN_KEEPALIVE const char* kp_skip(int decrypt, const char* name, int english) {
  using namespace kestrune;
  Speak(english);
  const std::optional<std::string_view> reason = PageSkipReason(ModeOf(decrypt), name);
  if (!reason) return "null";
  return Returned(ResultJson(FileOutcome::kPassedOver, std::string(*reason)));
}

// A run begins: its summary counts the results taken from now on.
EMSCRIPTEN_KEEPALIVE void kp_begin_run() { kestrune::TheRun().Begin(); }

// The summary of the run, as the window says it.
EMSCRIPTEN_KEEPALIVE const char* kp_summary(int decrypt, int english) {
  kestrune::Speak(english);
  return kestrune::Returned(kestrune::TheRun().Summary(kestrune::ModeOf(decrypt)));
}

EMSCRIPTEN_KEEPALIVE const char* kp_texts(int english) {
  return kestrune::Returned(kestrune::PageTextsJson(kestrune::LanguageOf(english)));
}

// The CP932 form of `size` bytes of UTF-8 into `out` (room for 2 * size bytes): its length, or
// -1 when a character has none.
EMSCRIPTEN_KEEPALIVE int kp_cp932(const std::uint8_t* text, int size, std::uint8_t* out) {
  std::string cp932;
  if (!kestrune::EncodeCp932(kestrune::Bytes(text, size), &cp932)) return -1;
  std::copy(cp932.begin(), cp932.end(), out);
  const int length = static_cast<int>(cp932.size());
  kestrune::SecureWipe(cp932);
  return length;
}

EMSCRIPTEN_KEEPALIVE int kp_is_protected_name(const char* name) {
  return kestrune::IsProtectedPath(name) ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE const char* kp_protected_name(const char* name) {
  return kestrune::Returned(kestrune::ProtectedPathFor(name));
}
EMSCRIPTEN_KEEPALIVE const char* kp_restored_name(const char* name) {
  return kestrune::Returned(kestrune::RestoredPathFor(name));
}

// A generated password into `out` (room for kp_max_password_bytes()): its length, or -1 when the
// browser gave no random bytes.
EMSCRIPTEN_KEEPALIVE int kp_generate_password(char* out) {
  kestrune::SecretText password;
  const kestrune::Status status = kestrune::GeneratePassword(
      [](std::uint8_t* bytes, std::size_t size) {
        return kestrune::FillFromBrowserRandom(bytes, static_cast<int>(size))
                   ? kestrune::Status::Ok()
                   : kestrune::Status::Error(kestrune::Status::Code::kOther,
                                             "the browser gave no random bytes");
      },
      &password);
  if (!status.ok() || password.size() > kestrune::kMaxFieldTextBytes) return -1;
  std::copy(password.view().begin(), password.view().end(), out);
  return static_cast<int>(password.size());
}

// What the .psw file holds, as inspect says it, in JSON: {"error": cause or null, "size",
// "deadline", "daysLeft", "masterKeyRecorded"}.
EMSCRIPTEN_KEEPALIVE const char* kp_inspect(const std::uint8_t* head, int head_size,
                                            double file_size, const char* today, int english) {
  using kestrune::JsonString;
  kestrune::FileHeader header;
  kestrune::FileInspection report;
  if (std::optional<kestrune::FileReport> fault =
          kestrune::ReadHeader(head, head_size, file_size, &header)) {
    report.cause = kestrune::FileCause::kShorterThanHeader;  // an empty file too, as inspect says
  } else {
    const kestrune::InspectionKeys keys{kestrune::build::kDefaultHeaderKey, "", nullptr, today};
    report = kestrune::InspectHeader("", header, static_cast<std::int64_t>(file_size), keys);
    kestrune::SecureWipe(&header, sizeof header);
  }
  if (report.failed()) {
    return kestrune::Returned("{\"error\":" + JsonString(kestrune::FrozenCauseValue(report.cause)) +
                              "}");
  }
  const kestrune::InspectionCells cells = kestrune::CellsOf(report, kestrune::LanguageOf(english));
  return kestrune::Returned("{\"error\":null,\"size\":" + JsonString(cells.size) +
                            ",\"deadline\":" + JsonString(cells.deadline) +
                            ",\"daysLeft\":" + JsonString(cells.days_left) +
                            ",\"masterKeyRecorded\":" + JsonString(cells.master_key_recorded) +
                            "}");
}

// A conversion that encrypts a file of `file_size` bytes under the CP932 `password`, with
// `deadline` (YYYYMMDD, or empty for none); its header() is the output's first 80 bytes.
EMSCRIPTEN_KEEPALIVE PageConversion* kp_encrypt(double file_size, const char* deadline,
                                                const std::uint8_t* password, int password_size) {
  using namespace kestrune;
  const std::string_view typed = Bytes(password, password_size);
  if (file_size <= 0)
    return new PageConversion(FileReport{OutcomeOf(SourceFault::kEmpty), FileCause::kEmptyFile});
  if (std::optional<FileReport> refusal = RefuseEncryption(typed, "")) {
    return new PageConversion(std::move(*refusal));
  }
  const std::string_view stamp = *deadline != '\0' ? std::string_view(deadline) : kNoDeadline;
  FileHeader plain = MakeFileHeader(static_cast<std::int64_t>(file_size), stamp, typed, "");
  auto stream = std::make_unique<PswEncryptStream>(plain, build::kDefaultHeaderKey);
  SecureWipe(&plain, sizeof plain);
  const SealedHeader sealed = stream->sealed_header();
  auto* conversion = new PageConversion(std::move(stream));
  conversion->header() = sealed;
  return conversion;
}

// A conversion that decrypts the .psw file of `file_size` bytes whose first bytes are `head`,
// with the CP932 `typed` text, today being `today` (YYYYMMDD). Feed it the bytes after the
// header.
EMSCRIPTEN_KEEPALIVE PageConversion* kp_decrypt(const std::uint8_t* head, int head_size,
                                                double file_size, const std::uint8_t* typed,
                                                int typed_size, const char* today) {
  using namespace kestrune;
  FileHeader header;
  if (std::optional<FileReport> fault = ReadHeader(head, head_size, file_size, &header)) {
    return new PageConversion(std::move(*fault));
  }
  PageConversion* conversion = nullptr;
  if (std::optional<FileReport> refusal = RefuseDecryption(
          header, static_cast<std::int64_t>(file_size), Bytes(typed, typed_size), today)) {
    conversion = new PageConversion(std::move(*refusal));
  } else {
    conversion = new PageConversion(std::make_unique<PswDecryptStream>(header));
  }
  SecureWipe(&header, sizeof header);
  return conversion;
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* kp_header(PageConversion* conversion) {
  return conversion->header().data();
}
// Where the script puts the next `size` bytes (at most kp_max_piece()); null when too many.
EMSCRIPTEN_KEEPALIVE std::uint8_t* kp_input(PageConversion* conversion, int size) {
  return conversion->Input(static_cast<std::size_t>(size));
}
EMSCRIPTEN_KEEPALIVE int kp_put(PageConversion* conversion, int size) {
  return conversion->Convert(static_cast<std::size_t>(size)) ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE int kp_finish(PageConversion* conversion) {
  return conversion->Finish() ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE const std::uint8_t* kp_output(PageConversion* conversion) {
  return conversion->output().data();
}
EMSCRIPTEN_KEEPALIVE int kp_output_size(PageConversion* conversion) {
  return static_cast<int>(conversion->output().size());
}
// The outcome's handle once the conversion has ended (data-outcome), "" while it goes on.
EMSCRIPTEN_KEEPALIVE const char* kp_outcome(PageConversion* conversion) {
  const auto& report = conversion->report();
  return kestrune::Returned(report ? std::string(kestrune::PageOutcomeWord(report->outcome)) : "");
}
// A file the page itself could not finish: the browser did not read it (a read error) or did not
// keep its output (`write_error`: a write error), for `cause`. Its result is taken as any other.
EMSCRIPTEN_KEEPALIVE PageConversion* kp_failed(int write_error, const char* cause) {
  using kestrune::FileCause;
  using kestrune::FileOutcome;
  using kestrune::Status;
  return new PageConversion(
      write_error ? kestrune::FileReport{FileOutcome::kWriteError,
                                         {FileCause::kWriteFailed,
                                          Status::Error(Status::Code::kOther, cause)}}
                  : kestrune::FileReport{
                        FileOutcome::kReadError,
                        {FileCause::kReadFailed, Status::Error(Status::Code::kOther, cause)}});
}
// The file's result once its conversion has ended (ResultJson), counted into the run once; null
// while the conversion goes on.
EMSCRIPTEN_KEEPALIVE const char* kp_result(PageConversion* conversion, int english) {
  using namespace kestrune;
  const std::optional<FileReport>& report = conversion->report();
  if (!report) return "null";
  Speak(english);
  if (conversion->TakeCount()) TheRun().Count(*report);
  return Returned(ResultJson(report->outcome, PageResultLine(*report)));
}
EMSCRIPTEN_KEEPALIVE void kp_close(PageConversion* conversion) { delete conversion; }

}  // extern "C"
