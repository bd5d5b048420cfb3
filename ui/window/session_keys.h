// What a run reads besides the TargetList: the master key in force, the dates, and the
// password buffers, handed to the worker as BatchInputs taken when each file begins.
// Thread rule: every member is safe from any thread; the window writes, the worker reads.
#pragma once

#include <mutex>
#include <string>

#include "batch/batch_run.h"
#include "engine/psw_format.h"
#include "keys/password_buffers.h"
#include "platform/secure_wipe.h"

namespace kestrune::ui {

// `masterKey`: the master key text in CP932, empty when none is set. Loaded at start-up and
// replaced only by the master key dialog.
class MasterKeyInForce {
 public:
  void Set(SecretText key);
  SecretText Get() const;
  bool set() const;

 private:
  mutable std::mutex mutex_;
  SecretText key_;  // guarded by mutex_
};

// The window's BatchInputs: the password buffers, the master key, `deadlineStamp` and
// `todayStamp` as they stand when each file begins.
class WindowBatchInputs final : public BatchInputs {
 public:
  WindowBatchInputs(const PasswordBuffers& passwords, const MasterKeyInForce& master_key)
      : passwords_(passwords), master_key_(master_key) {}

  void SetDeadline(std::string deadline);
  std::string deadline() const;
  void SetToday(std::string today);
  std::string today() const;

  EncryptInputs EncryptInputsNow() override;
  DecryptInputs DecryptInputsNow() override;

 private:
  const PasswordBuffers& passwords_;
  const MasterKeyInForce& master_key_;
  mutable std::mutex mutex_;
  std::string deadline_ = kNoDeadline;  // guarded by mutex_
  std::string today_;                   // guarded by mutex_
};

}  // namespace kestrune::ui
