// The catalogue of the texts users read, in both languages: one row per text, its Japanese and
// its English side by side, in the order of TextId. The window (its rules and both hosts) and
// the command line take their words from here; the lower layers answer with codes. Texts with
// values carry named placeholders ("{count}") filled by FormatText. A row without both texts
// does not compile. Constants and pure functions; safe from any thread.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace kestrune {

enum class Language { kJapanese, kEnglish };

enum class TextId {
  // The dialogs' titles and the controls' captions (dialog_layouts.h takes the Japanese).
  kMainWindowTitle,
  kMasterKeyDialogTitle,
  kEncryptMode,
  kDecryptMode,
  kBrowseFiles,
  kBrowseFolder,
  kFileCountLabel,
  kAutoGenerate,
  kDeadlineLabel,
  kMasterKeyButton,
  kRunButton,
  kExitButton,
  kClipboardCopy,
  kClipboardNotice,
  kMasterKeyExplanation,
  kMasterKeyLabel,
  kMasterKeyRepeatLabel,
  kCancelButton,
  // The window's texts set at run time.
  kEncryptCaption,
  kDecryptCaption,
  kAboutMenuText,
  kAboutMakerLine,    // {version}
  kAboutContactLine,  // {address}
  kMixedDropMessage,
  kFolderBrowserTitle,
  kSystemFileNotice,
  kCannotGeneratePassword,
  kCannotStartWork,
  kCannotSaveMasterKey,
  kQtLongDateFormat,     // QDate::toString's format
  kWin32LongDateFormat,  // the date picker's format string (DTM_SETFORMAT)
  // A run's refusals before any file is touched, in the order the checks run, and the notice of
  // a run without a master key.
  kNoPathGiven,
  kPathMissing,
  kSelectionCleared,  // said after kPathMissing where the selection is cleared with it
  kNoEncryptPassword,
  kNoDecryptPassword,
  kEncryptPasswordUnusable,
  kDecryptPasswordUnusable,
  kEncryptPasswordTooLong,
  kDecryptPasswordTooLong,
  kPasswordIsMasterKey,
  kDeadlineBeforeToday,
  kNoMasterKeyNotice,
  kNoFilesToEncrypt,
  kNoFilesToDecrypt,
  // The summary at the end of a run.
  kEncryptionFinished,
  kDecryptionFinished,
  kSummaryCountLine,  // {label} {count}
  kProcessedLabel,
  kNotAuthorisedLabel,
  kExpiredLabel,
  kReadErrorLabel,
  kWriteErrorLabel,
  kDeleteErrorLabel,
  // Setting the master key: the entries' refusals and the notices of a key created or changed.
  kEnterKey,
  kEnterKeyAgain,
  kKeysDiffer,
  kKeyCreated,
  kKeyUpdated,
  // The command line's inspect table: the headings in the window's words.
  kDeadlineHeading,
  kRecordedHeading,
  kOpensHeading,
  kPasswordHeading,
  // The command line's own words: its prompts, its progress lines and its usage errors.
  kPasswordPrompt,
  kRepeatPasswordPrompt,
  kMasterKeyPrompt,
  kRepeatMasterKeyPrompt,
  kScanningLine,     // {count}
  kPercentDoneLine,  // {percent}
  kFileBarLabel,
  kAllBarLabel,
  kTryHelpLine,     // {program}
  kNoCommandGiven,  // {commands}
  kUnknownCommand,  // {command} {commands}
  kCommandChoices,
  kNoFilesGiven,
  kMasterKeyNeedsAction,
  kUnknownMasterKeyAction,  // {action}
  kUnexpectedArgument,      // {argument}
  kOneWayOnly,              // {what}
  kThePassword,
  kGivenTwice,     // {option}
  kTakesNoValue,   // {option}
  kAppliesOnlyTo,  // {option} {commands}
  kCommandsJoiner,
  kUnknownOption,  // {option}
  kPasswordNeverAnArgument,
  kNeedsAValue,      // {option}
  kInvalidDeadline,  // {date}
  kInvalidDays,      // {days} {max}
  kPasswordFileNeedsName,
  // The command line's password entry.
  kPasswordOver31Bytes,
  kCannotReadStandardInput,
  kCannotReadPasswordFile,  // {file}
  kNoTerminalForPassword,
  kCannotReadPasswordFromTerminal,  // {cause}
  kPasswordsDiffer,
  kPasswordNoun,
  kMasterKeyNoun,
  kNotInCp932,     // {what}
  kNotLocaleText,  // {what} {encoding}
  kCount
};

struct CatalogueRow {
  TextId id;
  std::string_view japanese;
  std::string_view english;
};

inline constexpr CatalogueRow kCatalogue[] = {
    {TextId::kMainWindowTitle, "ケストルーン暗号", "Kestrune Encryption"},
    {TextId::kMasterKeyDialogTitle, "マスターキーの設定", "Master Key"},
    {TextId::kEncryptMode, "暗号化", "Encrypt"},
    {TextId::kDecryptMode, "復号化", "Decrypt"},
    {TextId::kBrowseFiles, "ファイル参照", "Files..."},
    {TextId::kBrowseFolder, "フォルダ参照", "Folder..."},
    {TextId::kFileCountLabel, " ファイル数", " Files"},
    {TextId::kAutoGenerate, "自動生成", "Generate"},
    {TextId::kDeadlineLabel, "復号化期限", "Expires"},
    {TextId::kMasterKeyButton, "マスターキー\n設定", "Master\nkey"},
    {TextId::kRunButton, "実行", "Run"},
    {TextId::kExitButton, "終了", "Exit"},
    {TextId::kClipboardCopy, "暗号化パスワード→クリップボード", "Copy password"},
    {TextId::kClipboardNotice, "パスワードはクリップボードに複写されます",
     "The password is copied to the clipboard"},
    {TextId::kMasterKeyExplanation,
     "「マスターキー」は、ファイルを暗号化する際に指定するあらゆるパスワードに優先して使用できる"
     "特別なパスワードです。\n「マスターキー」は復号化の有効期限を経過した暗号化ファイルも復号化"
     "することができます。",
     "The master key is a special password that opens every file encrypted while it is set, "
     "whatever its password.\nIt opens such files even past their deadline."},
    {TextId::kMasterKeyLabel, "　マスターキーの入力", " Master key"},
    {TextId::kMasterKeyRepeatLabel, "　マスターキーの再入力", " Master key again"},
    {TextId::kCancelButton, "キャンセル", "Cancel"},

    {TextId::kEncryptCaption, "  暗号化パスワード", "  Encrypt with"},
    {TextId::kDecryptCaption, "  復号化パスワード", "  Decrypt with"},
    {TextId::kAboutMenuText, "バージョン情報 Kestrune(&A)...", "&About Kestrune..."},
    {TextId::kAboutMakerLine, "ケストルーン {version} 2026 Brevanta",
     "Kestrune {version} 2026 Brevanta"},
    {TextId::kAboutContactLine, "お問合せ {address}", "Contact: {address}"},
    {TextId::kMixedDropMessage,
     "\"複数のフォルダ\"または\"フォルダとファイルの組み合わせ\"はドロップできません。"
     "情報はクリアされます。",
     "Several folders, or folders and files together, cannot be dropped. The selection is "
     "cleared."},
    {TextId::kFolderBrowserTitle, "暗号化・復号化フォルダの選択",
     "Choose a folder to encrypt or decrypt"},
    {TextId::kSystemFileNotice, "★システムファイルが指定されている可能性があります★",
     "★A system file may be selected★"},
    {TextId::kCannotGeneratePassword, "パスワードを自動生成できませんでした。\n",
     "The password could not be generated.\n"},
    {TextId::kCannotStartWork, "処理を開始できませんでした。\n", "The run could not be started.\n"},
    {TextId::kCannotSaveMasterKey, "マスターキーを保存できませんでした。\n",
     "The master key could not be saved.\n"},
    {TextId::kQtLongDateFormat, "yyyy年M月d日", "d MMM yyyy"},
    {TextId::kWin32LongDateFormat, "yyyy'年'M'月'd'日'", "d MMM yyyy"},

    {TextId::kNoPathGiven, "ファイル名またはフォルダ名が指定されていません。",
     "No file or folder is given."},
    {TextId::kPathMissing, "指定したファイルまたはフォルダは存在しません。",
     "The file or folder given does not exist."},
    {TextId::kSelectionCleared, "情報はクリアされます。", " The selection is cleared."},
    {TextId::kNoEncryptPassword, "暗号化のパスワードが指定されていません。",
     "No encryption password is given."},
    {TextId::kNoDecryptPassword, "復号化のパスワードが指定されていません。",
     "No decryption password is given."},
    {TextId::kEncryptPasswordUnusable, "暗号化のパスワードに使えない文字が含まれています。",
     "The encryption password has a character that cannot be used."},
    {TextId::kDecryptPasswordUnusable, "復号化のパスワードに使えない文字が含まれています。",
     "The decryption password has a character that cannot be used."},
    {TextId::kEncryptPasswordTooLong, "暗号化のパスワードは31バイト以内で指定してください。",
     "The encryption password may take at most 31 bytes."},
    {TextId::kDecryptPasswordTooLong, "復号化のパスワードは31バイト以内で指定してください。",
     "The decryption password may take at most 31 bytes."},
    {TextId::kPasswordIsMasterKey, "暗号化のパスワードにマスターキーは指定できません。",
     "The master key cannot be the encryption password."},
    {TextId::kDeadlineBeforeToday, "復号化の有効期限に本日以前の日付は指定できません。",
     "The decryption deadline cannot be before today."},
    {TextId::kNoMasterKeyNotice, "★マスタキーの適用なしで暗号化されます★",
     "★Encrypting without a master key★"},
    {TextId::kNoFilesToEncrypt, "暗号化対象ファイルが存在しません",
     "There are no files to encrypt"},
    {TextId::kNoFilesToDecrypt, "復号化対象ファイルが存在しません",
     "There are no files to decrypt"},

    {TextId::kEncryptionFinished, "ファイルの暗号化が終了しました。", "Encryption finished."},
    {TextId::kDecryptionFinished, "ファイルの復号化が終了しました。", "Decryption finished."},
    {TextId::kSummaryCountLine, "{label}[{count}]件", "{label} [{count}]"},
    {TextId::kProcessedLabel, "処理件数", "Processed"},
    {TextId::kNotAuthorisedLabel, "認証誤り", "Wrong password"},
    {TextId::kExpiredLabel, "期限切れ", "Expired"},
    {TextId::kReadErrorLabel, "読込異常", "Read errors"},
    {TextId::kWriteErrorLabel, "書込異常", "Write errors"},
    {TextId::kDeleteErrorLabel, "削除異常", "Delete errors"},

    {TextId::kEnterKey, "マスターキーを入力してください", "Enter the master key"},
    {TextId::kEnterKeyAgain, "マスターキーを再入力してください", "Enter the master key again"},
    {TextId::kKeysDiffer, "再入力したキーが一致しません", "The two keys do not match"},
    {TextId::kKeyCreated, "★マスターキーは作成されました★", "★The master key is set★"},
    {TextId::kKeyUpdated, "★マスターキーは更新されました★", "★The master key is changed★"},

    {TextId::kDeadlineHeading, "復号化期限", "deadline"},
    {TextId::kRecordedHeading, "マスターキー recorded", "master key recorded"},
    {TextId::kOpensHeading, "マスターキー opens", "master key opens"},
    {TextId::kPasswordHeading, "パスワード", "password"},

    {TextId::kPasswordPrompt, "パスワード: ", "Password: "},
    {TextId::kRepeatPasswordPrompt, "パスワード（再入力）: ", "Repeat password: "},
    {TextId::kMasterKeyPrompt, "マスターキー: ", "Master key: "},
    {TextId::kRepeatMasterKeyPrompt, "マスターキー（再入力）: ", "Repeat master key: "},
    {TextId::kScanningLine, "検索中: {count} ファイル", "Scanning: {count} files"},
    {TextId::kPercentDoneLine, "{percent}% 完了", "{percent}% done"},
    {TextId::kFileBarLabel, "ファイル ", "file "},
    {TextId::kAllBarLabel, "   全体 ", "   all "},
    {TextId::kTryHelpLine, "詳しくは '{program} --help' を参照してください。",
     "Try '{program} --help' for more information."},
    {TextId::kNoCommandGiven, "コマンドが指定されていません: {commands}",
     "no command given: {commands}"},
    {TextId::kUnknownCommand, "不明なコマンド '{command}' です: {commands}",
     "unknown command '{command}': expected {commands}"},
    {TextId::kCommandChoices,
     "encrypt、decrypt、inspect、master-key、generate のいずれかを指定してください",
     "encrypt, decrypt, inspect, master-key or generate"},
    {TextId::kNoFilesGiven, "ファイルが指定されていません", "no files given"},
    {TextId::kMasterKeyNeedsAction, "master-key には set または status を指定してください",
     "master-key needs set or status"},
    {TextId::kUnknownMasterKeyAction,
     "不明な master-key の操作 '{action}' です: set または status を指定してください",
     "unknown master-key action '{action}': expected set or status"},
    {TextId::kUnexpectedArgument, "余分な引数 '{argument}' があります",
     "unexpected argument '{argument}'"},
    {TextId::kOneWayOnly, "{what}は一つの方法でだけ指定してください", "give {what} one way only"},
    {TextId::kThePassword, "パスワード", "the password"},
    {TextId::kGivenTwice, "{option} が2回指定されています", "{option} given twice"},
    {TextId::kTakesNoValue, "{option} は値をとりません", "{option} takes no value"},
    {TextId::kAppliesOnlyTo, "{option} は {commands} でのみ使えます",
     "{option} applies to {commands} only"},
    {TextId::kCommandsJoiner, "、", " and "},
    {TextId::kUnknownOption, "不明なオプション '{option}' です", "unknown option '{option}'"},
    {TextId::kPasswordNeverAnArgument,
     "（パスワードは引数では受け付けません: --password-file FILE か --password-stdin "
     "を使うか、尋ねられたときに入力してください）",
     " (a password is never taken as an argument: use --password-file FILE or "
     "--password-stdin, or type it when asked)"},
    {TextId::kNeedsAValue, "{option} には値が必要です", "{option} needs a value"},
    {TextId::kInvalidDeadline,
     "期限 '{date}' は正しくありません: 実在する日付を YYYY-MM-DD で指定してください",
     "invalid deadline '{date}': expected a real date YYYY-MM-DD"},
    {TextId::kInvalidDays,
     "--expiring-within '{days}' は正しくありません: 0 から {max} までの日数を指定してください",
     "invalid --expiring-within '{days}': expected a number of days from 0 to {max}"},
    {TextId::kPasswordFileNeedsName, "--password-file にはファイル名が必要です",
     "--password-file needs a file name"},

    {TextId::kPasswordOver31Bytes, "パスワードが31バイトを超えています",
     "the password is longer than 31 bytes"},
    {TextId::kCannotReadStandardInput, "標準入力からパスワードを読み込めません",
     "cannot read the password from standard input"},
    {TextId::kCannotReadPasswordFile, "パスワードファイル {file} を読み込めません",
     "cannot read the password file {file}"},
    {TextId::kNoTerminalForPassword,
     "パスワードを尋ねる端末がありません: --password-file FILE か --password-stdin "
     "を使ってください",
     "no terminal to ask for the password on: use --password-file FILE or --password-stdin"},
    {TextId::kCannotReadPasswordFromTerminal, "端末からパスワードを読み込めません: {cause}",
     "cannot read the password from the terminal: {cause}"},
    {TextId::kPasswordsDiffer, "パスワードが一致しません", "the passwords do not match"},
    {TextId::kPasswordNoun, "パスワード", "password"},
    {TextId::kMasterKeyNoun, "マスターキー", "master key"},
    {TextId::kNotInCp932, "{what}に CP932 で表せない文字が含まれています",
     "the {what} has a character that CP932 cannot hold"},
    {TextId::kNotLocaleText,
     "{what}がロケールの文字コード {encoding} の正しい文字列ではありません"
     "（LC_ALL、LC_CTYPE、LANG を確認してください）",
     "the {what} is not valid text in the locale's encoding {encoding} (see LC_ALL, LC_CTYPE "
     "and LANG)"},
};

namespace text_catalogue_detail {

constexpr bool EveryRowInItsPlaceWithBothTexts() {
  if (std::size(kCatalogue) != static_cast<std::size_t>(TextId::kCount)) return false;
  for (std::size_t i = 0; i < std::size(kCatalogue); ++i) {
    const CatalogueRow& row = kCatalogue[i];
    if (static_cast<std::size_t>(row.id) != i) return false;
    if (row.japanese.empty() || row.english.empty()) return false;
  }
  return true;
}

}  // namespace text_catalogue_detail

static_assert(text_catalogue_detail::EveryRowInItsPlaceWithBothTexts(),
              "every TextId has its row, in the enum's order, with a Japanese and an English text");

constexpr std::string_view JapaneseText(TextId id) {
  return kCatalogue[static_cast<std::size_t>(id)].japanese;
}

// The text in `language` (UTF-8).
std::string_view TextIn(TextId id, Language language);
// The text in the process's language (language_choice.h).
std::string_view Text(TextId id);

// A placeholder's name, without its braces, and its value.
struct TextValue {
  std::string_view name;
  std::string_view value;
};
// The text in the process's language with each "{name}" replaced by its value.
std::string FormatText(TextId id, std::initializer_list<TextValue> values);
std::string FormatTextIn(TextId id, Language language, std::initializer_list<TextValue> values);

// The placeholders' names of a text, in order ("{count}" gives "count").
std::string PlaceholdersOf(std::string_view text);

// A dialog's title or a control's caption as the layouts carry it (Japanese) in the process's
// language: the caption rows are searched for it; a caption that is not there (an icon's name,
// "OK") is shown as it is.
std::string_view DisplayedCaption(std::string_view layout_caption);
// The catalogue's caption row that holds that Japanese caption, if any.
std::optional<TextId> CaptionTextId(std::string_view layout_caption);

}  // namespace kestrune
