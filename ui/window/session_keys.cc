/*
 * Guards the master key and the dates with one mutex per object and hands out copies, so readers
 * use them without holding a lock. The two ...InputsNow methods gather a file's inputs through
 * separate locked reads, not as one snapshot.
 */
#include "ui/window/session_keys.h"

namespace kestrune::ui {

void MasterKeyInForce::Set(SecretText key) {
  std::lock_guard lock(mutex_);
  key_ = std::move(key);
}

SecretText MasterKeyInForce::Get() const {
  std::lock_guard lock(mutex_);
  return key_;
}

bool MasterKeyInForce::set() const {
  std::lock_guard lock(mutex_);
  return !key_.empty();
}

void WindowBatchInputs::SetDeadline(std::string deadline) {
  std::lock_guard lock(mutex_);
  deadline_ = std::move(deadline);
}

std::string WindowBatchInputs::deadline() const {
  std::lock_guard lock(mutex_);
  return deadline_;
}

void WindowBatchInputs::SetToday(std::string today) {
  std::lock_guard lock(mutex_);
  today_ = std::move(today);
}

std::string WindowBatchInputs::today() const {
  std::lock_guard lock(mutex_);
  return today_;
}

EncryptInputs WindowBatchInputs::EncryptInputsNow() {
  EncryptInputs inputs{passwords_.EncryptPassword(), master_key_.Get()};
  // deadline() locks mutex_ itself, so this method must not hold it: std::mutex is not recursive.
  inputs.deadline = deadline();
  return inputs;
}

DecryptInputs WindowBatchInputs::DecryptInputsNow() {
  return DecryptInputs{passwords_.DecryptPassword(), today()};
}

}  // namespace kestrune::ui
