// The texts of setting the master key: the three refusals of the two entries and the notices
// of a key created or changed. The window's dialog and the command line show the same texts.
// Constants only; safe from any thread.
#pragma once

namespace kestrune {

inline constexpr char kEnterKey[] = "マスターキーを入力してください";
inline constexpr char kEnterKeyAgain[] = "マスターキーを再入力してください";
inline constexpr char kKeysDiffer[] = "再入力したキーが一致しません";
inline constexpr char kKeyCreated[] = "★マスターキーは作成されました★";
inline constexpr char kKeyUpdated[] = "★マスターキーは更新されました★";

}  // namespace kestrune
