// The texts the windows' logic shows or sets at run time, in UTF-8. The captions that a
// dialog's layout carries from the start, the dialogs' titles among them, are in
// dialog_layouts.h. Constants only.
#pragma once

#include <string>

namespace kestrune::ui {

inline constexpr char kEncryptCaption[] = "  暗号化パスワード";
inline constexpr char kDecryptCaption[] = "  復号化パスワード";
inline constexpr char kAboutMenuText[] = "バージョン情報 Kestrune(&A)...";
inline constexpr char kMixedDropMessage[] =
    "\"複数のフォルダ\"または\"フォルダとファイルの組み合わせ\"はドロップできません。"
    "情報はクリアされます。";
inline constexpr char kFolderBrowserTitle[] = "暗号化・復号化フォルダの選択";
inline constexpr char kSystemFileNotice[] = "★システムファイルが指定されている可能性があります★";
inline constexpr char kCannotGeneratePassword[] = "パスワードを自動生成できませんでした。\n";
inline constexpr char kCannotStartWork[] = "処理を開始できませんでした。\n";
inline constexpr char kCannotSaveMasterKey[] = "マスターキーを保存できませんでした。\n";

// The About box's maker line (product, version, year and maker) and contact line.
std::string AboutMakerLine();
std::string AboutContactLine();

}  // namespace kestrune::ui
