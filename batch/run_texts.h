// The texts a front end shows when it checks a run before any file is touched: the refusals
// in the order the checks run, and the notice of a run without a master key. The window and
// the command line show the same texts. Constants only; safe from any thread.
#pragma once

namespace kestrune {

inline constexpr char kNoPathGiven[] = "ファイル名またはフォルダ名が指定されていません。";
inline constexpr char kPathMissing[] = "指定したファイルまたはフォルダは存在しません。";
// Said after kPathMissing where the selection is cleared with the refusal (the window).
inline constexpr char kSelectionCleared[] = "情報はクリアされます。";
inline constexpr char kNoEncryptPassword[] = "暗号化のパスワードが指定されていません。";
inline constexpr char kNoDecryptPassword[] = "復号化のパスワードが指定されていません。";
inline constexpr char kEncryptPasswordUnusable[] =
    "暗号化のパスワードに使えない文字が含まれています。";
inline constexpr char kDecryptPasswordUnusable[] =
    "復号化のパスワードに使えない文字が含まれています。";
inline constexpr char kEncryptPasswordTooLong[] =
    "暗号化のパスワードは31バイト以内で指定してください。";
inline constexpr char kDecryptPasswordTooLong[] =
    "復号化のパスワードは31バイト以内で指定してください。";
inline constexpr char kPasswordIsMasterKey[] = "暗号化のパスワードにマスターキーは指定できません。";
inline constexpr char kDeadlineBeforeToday[] = "復号化の有効期限に本日以前の日付は指定できません。";
inline constexpr char kNoMasterKeyNotice[] = "★マスタキーの適用なしで暗号化されます★";
inline constexpr char kNoFilesToEncrypt[] = "暗号化対象ファイルが存在しません";
inline constexpr char kNoFilesToDecrypt[] = "復号化対象ファイルが存在しません";

}  // namespace kestrune
