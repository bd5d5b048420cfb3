// The catalogue of the texts users read, in both languages: one row per text, its Japanese and
// its English side by side, in the order of TextId. The window (its rules and both hosts) and
// the command line take their words from here; the lower layers answer with codes. Texts with
// values carry named placeholders ("{count}") filled by FormatText. A row without both texts
// does not compile. Constants and pure functions; safe from any thread.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestrune {

// TextIn tests for kEnglish and gives Japanese for anything else. ProcessLanguage keeps the value
// as an int with -1 for not chosen, so no enumerator may be -1. A third language needs its own
// column in CatalogueRow, a branch in TextIn and a test in the compile-time check.
enum class Language { kJapanese, kEnglish };

// Each value is the index of its row in kCatalogue: kMainWindowTitle is 0, kMasterKeyDialogTitle
// is 1. TextIn indexes the array without a range check, so a new text goes in at the same position
// in both lists. Giving an enumerator an explicit value would break that match.
enum class TextId {
  // The dialogs' titles and the controls' captions (dialog_layouts.h takes the Japanese).
  kMainWindowTitle,
  // In the caption rows the Japanese is also a search key. CaptionTextId compares it whole and
  // takes the first equal row, so two captions with the same Japanese could not have different
  // English. A layout caption that differs by a single space is not found and stays Japanese in an
  // English process.
  kMasterKeyDialogTitle,
  kEncryptMode,
  kDecryptMode,
  kBrowseFiles,
  kBrowseFolder,
  // Both texts begin with a space, which belongs to the caption and to the match.
  kFileCountLabel,
  kAutoGenerate,
  // kDeadlineHeading has the same Japanese but other English ("deadline" against "Expires"). The
  // caption search finds this row because the heading lies outside the range it covers.
  kDeadlineLabel,
  // The line break inside the text is part of the search key: a layout caption written on one line
  // would not match.
  kMasterKeyButton,
  kRunButton,
  kExitButton,
  kClipboardCopy,
  kClipboardNotice,
  // The longest caption, matched whole like the others, with one line break between its two
  // sentences. What it promises, that the key opens files past their deadline, is also said in
  // kHelpPasswordAndInspect; the two have to agree.
  kMasterKeyExplanation,
  // The Japanese begins with a full-width space and the English with an ordinary one. Trimming or
  // normalising the Japanese on one side only would lose the match.
  kMasterKeyLabel,
  kMasterKeyRepeatLabel,
  // The end of the range CaptionTextId searches, named as kLastCaption in text_catalogue.cc. A new
  // caption goes before this row; put after it, DisplayedCaption would hand back the layout's
  // Japanese in both languages.
  kCancelButton,
  // The window's texts set at run time.
  kEncryptCaption,
  // This row and the one before it lie past the caption range, so they are reached by id and not
  // through DisplayedCaption. Their two leading spaces are part of the text.
  kDecryptCaption,
  // The & marks the letter after it as the menu's access key, A in both languages. A translation
  // that drops it drops the key as well.
  kAboutMenuText,
  // The value must be passed under exactly the name "version". Under any other name
  // FillPlaceholders leaves "{version}" standing in the text, without an error.
  kAboutMakerLine,    // {version}
  kAboutContactLine,  // {address}
  // Says both that the drop is refused and that the selection is cleared, so kSelectionCleared is
  // not needed after it.
  kMixedDropMessage,
  kFolderBrowserTitle,
  kSystemFileNotice,
  // This text and the two after it end in a line break, so a reason appended to them starts on a
  // line of its own. Without the break the reason would run on from the sentence.
  kCannotGeneratePassword,
  kCannotStartWork,
  kCannotSaveMasterKey,
  // The deadline's long date as a date pattern (y, M, d, MMM; literal text in single quotes),
  // which Qt's date formats and the Win32 date picker both read as it stands.
  kLongDateFormat,
  // A run's refusals before any file is touched, in the order the checks run, and the notice of
  // a run without a master key.
  kNoPathGiven,
  // RefusalText gives this text for either direction. It says nothing of the selection, because
  // that holds only where kSelectionCleared follows.
  kPathMissing,
  // The English begins with a space and the Japanese does not: joined to kPathMissing, English
  // needs a gap between the sentences ("does not exist. The selection is cleared."). Trimming the
  // space would run them together.
  kSelectionCleared,  // said after kPathMissing where the selection is cleared with it
  // First of the refusals that come in pairs, one for each direction: RefusalText picks between
  // them by the run's mode. Rewording one half usually calls for the same change in the other.
  kNoEncryptPassword,
  kNoDecryptPassword,
  kEncryptPasswordUnusable,
  kDecryptPasswordUnusable,
  // The limit is written into the words and is not a placeholder. A different limit means editing
  // both languages here, in the decryption text, in the command line's two texts on over 31 bytes,
  // in kCausePasswordDoesNotFit and in the help.
  kEncryptPasswordTooLong,
  kDecryptPasswordTooLong,
  // Has no decryption twin: the rule is about encrypting, and RefusalText returns this row
  // whatever the mode.
  kPasswordIsMasterKey,
  kDeadlineBeforeToday,
  // A notice and not a refusal, so RefusalText has no case for it. It matters because a file
  // records the master key only when one is set at encryption; by the help's account, a file made
  // without one depends on its password alone.
  kNoMasterKeyNotice,
  kNoFilesToEncrypt,
  kNoFilesToDecrypt,
  // The summary at the end of a run.
  kEncryptionFinished,
  // FormatRunSummary takes this title for any mode but kEncrypt. Neither title ends in a line
  // break, because AppendCountLine puts one in front of each count.
  kDecryptionFinished,
  // The row holds the whole shape of a count line, so word order can differ between languages.
  // With the label "Processed" and the padded count "  5" it gives "Processed [  5]"; the Japanese
  // puts its counter word after the bracket.
  kSummaryCountLine,  // {label} {count}
  // The one count shown even when it is zero, so a run in which nothing succeeded still has a line
  // "Processed [  0]".
  kProcessedLabel,
  // Read in two places: the summary's count line and, through PasswordAnswerWord, the password
  // cell of an inspected file. A new wording changes both, so it has to make sense as a label and
  // as an answer.
  kNotAuthorisedLabel,
  // Shared in the same way by the summary and the password cell. The line for a single file uses
  // kOutcomeExpired, which is worded separately.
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
  // Says that some master key was recorded in the file when it was encrypted, not that this
  // machine's key is the same one. That second question has its own column, kOpensHeading.
  kRecordedHeading,
  // This column has three possible answers, yes, no and not set; the last appears when the report
  // has no value for it.
  kOpensHeading,
  // Without a password to try, CellsOf puts "-" under this heading, which is different from an
  // answer of wrong or expired.
  kPasswordHeading,
  // The command line's own words: its prompts, its progress lines and its usage errors.
  kPasswordPrompt,
  // The prompts end in a colon and a space with no line break, so the cursor stays on the prompt's
  // line. The help says the password is asked twice when encrypting, which is what the repeated
  // prompt is for.
  kRepeatPasswordPrompt,
  kMasterKeyPrompt,
  kRepeatMasterKeyPrompt,
  kScanningLine,     // {count}
  // The percent sign is plain text here: FillPlaceholders treats only braces as special, so it is
  // not doubled as in printf. The value "50" gives "50% done".
  kPercentDoneLine,  // {percent}
  kFileBarLabel,
  // The spaces before and after the word are part of the label; trimming them would change the
  // gaps and the line's width.
  kAllBarLabel,
  kTryHelpLine,     // {program}
  kNoCommandGiven,  // {commands}
  kUnknownCommand,  // {command} {commands}
  // The Japanese is a sentence asking for one of the commands, the English a bare list. Each suits
  // the end of its language's text for an unknown command: "expected encrypt, decrypt, inspect,
  // master-key or generate". A new command has to be added to both, and to kHelpUsage.
  kCommandChoices,
  kNoFilesGiven,
  kMasterKeyNeedsAction,
  kUnknownMasterKeyAction,  // {action}
  kUnexpectedArgument,      // {argument}
  kOneWayOnly,              // {what}
  // Carries its own article because kOneWayOnly has none: "give the password one way only".
  // kPasswordNoun has no article, for texts that write "the {what}" themselves. Swapping the two
  // would give a missing or a doubled "the" in English.
  kThePassword,
  kGivenTwice,     // {option}
  kTakesNoValue,   // {option}
  // Here {commands} stands for the commands an option belongs to, so kCommandChoices, the list of
  // all of them, would not fit.
  kAppliesOnlyTo,  // {option} {commands}
  // Goes between two command names: "encrypt and decrypt" in English, "encrypt、decrypt" in
  // Japanese. The spaces around "and" belong to the text.
  kCommandsJoiner,
  kUnknownOption,  // {option}
  // Worded as a tail for another message: the English opens with a space and a bracket, the
  // Japanese with a full-width bracket and no space. It names the two options that do supply a
  // password, so it must change if they are renamed.
  kPasswordNeverAnArgument,
  kNeedsAValue,      // {option}
  // The text asks for a real date, so the right shape is not enough: 2027-02-30 has the form
  // YYYY-MM-DD and is still no date.
  kInvalidDeadline,  // {date}
  // The upper limit comes in as {max}, but kExpiringWithinHelp spells it out as 9999999. A new
  // limit has to be written there by hand, in both languages.
  kInvalidDays,      // {days} {max}
  kPasswordFileNeedsName,
  // The command line's password entry.
  kPasswordOver31Bytes,
  // Neither this text nor the next has a {cause}. Passing one to FormatText would change nothing,
  // since a value whose name does not occur in the pattern is ignored.
  kCannotReadStandardInput,
  kCannotReadPasswordFile,  // {file}
  kNoTerminalForPassword,
  kCannotReadPasswordFromTerminal,  // {cause}
  kPasswordsDiffer,
  // This noun and kMasterKeyNoun have no article because kNotInCp932 and kNotLocaleText supply it:
  // "the password has a character that CP932 cannot hold".
  kPasswordNoun,
  kMasterKeyNoun,
  // About a character that has no CP932 form at all, however short the text is. Length in CP932 is
  // a separate complaint, with texts of its own for the password and the master key.
  kNotInCp932,     // {what}
  // Names the locale variables because the bytes typed are read in the locale's encoding. With a
  // wrong LC_ALL, LC_CTYPE or LANG even a correct password can fail to decode.
  kNotLocaleText,  // {what} {encoding}
  // The command line's --help: its paragraphs around the options' lines, and each option's
  // description.
  kHelpUsage,
  // The help takes {wrong} and {expired} as values so that it can quote the words the inspect
  // table shows. With kNotAuthorisedLabel and kExpiredLabel the English reads "wrong, shown as
  // Wrong password; expired, shown as Expired". It opens with an empty line to stand apart from
  // the options before it.
  kHelpPasswordAndInspect,  // {wrong} {expired}
  // Lists the exit statuses, which scripts may test, so the text and the program's behaviour have
  // to change together. 130 and 143 follow the shell's convention of 128 plus the signal's number:
  // SIGINT is 2 and SIGTERM is 15.
  kHelpTail,
  kHelpOptionHelp,
  kEndOfOptionsHelp,
  // Only the first line of FILE counts. The help adds that its line ending, "\n" or "\r\n", is not
  // part of the password.
  kPasswordFileHelp,
  kPasswordStdinHelp,
  // The option descriptions carry their own line breaks and none at the end. The number of lines
  // can differ by language, two here in English and three in Japanese, so a printer that indents
  // them has to split the text and not count on a fixed number.
  kGenerateHelp,
  // The deadline is the last day that still works, not the first that fails. A file whose deadline
  // is today has 0 days left and still opens with its password.
  kDeadlineHelp,
  kJsonHelp,
  // DAYS counts forward from today and passed deadlines are included as well: 0 picks the files
  // that expire today or have already expired. Files without a deadline are left out, but
  // unreadable ones are still reported.
  kExpiringWithinHelp,
  // The command line's other refusals: the master key's entry, the password's bytes, a whole
  // file system, a generator without randomness.
  kNoTerminalForMasterKey,
  kCannotReadMasterKeyFromTerminal,  // {cause}
  // One byte less than a password may have, so a password of the full 31 bytes cannot equal a
  // master key. The limit is also spelled out in kHelpTail.
  kMasterKeyOver30Bytes,
  kMasterKeyZeroByte,
  // Holds the reason in the same line, while the window's kCannotSaveMasterKey ends in a line
  // break and leaves the reason to follow.
  kMasterKeyNotStored,  // {cause}
  kPasswordZeroByte,
  // Says which encoding is counted, because the typed length may differ. Eleven kanji take 33
  // bytes in UTF-8 but 22 in CP932, and so fit.
  kPasswordOver31BytesInCp932,
  kFileSystemRootRefused,
  // The command line's form of kCannotGeneratePassword: the cause sits inside the sentence, and no
  // line break follows.
  kCannotGeneratePasswordCause,  // {cause}
  // The command line's line for each file not converted: its outcome, before the cause the
  // lower layers give.
  kOutcomeProcessed,
  // Not an error: the help counts files passed over under exit status 0, together with those
  // converted or skipped.
  kOutcomePassedOver,
  kOutcomeNotProtected,
  kOutcomeRefused,
  // Worded separately from kNotAuthorisedLabel: this one opens the line of a single file, "not
  // authorised", and that one labels a count, "Wrong password". Changing one leaves the other as
  // it was.
  kOutcomeNotAuthorised,
  kOutcomeExpired,
  kOutcomeReadError,
  kOutcomeWriteError,
  kOutcomeDeleteError,
  kOutcomePending,
  kOutcomeStopped,
  // Belongs to no FileOutcome: OutcomeTextId returns it when a value matches none of its cases, so
  // such a file still gets a word.
  kOutcomeFailed,
  // Why a file was not converted (engine/file_outcome.h's FileCause; texts/cause_wording.h
  // picks the row), said after the outcome; the system's reason follows.
  kCauseEmptyFile,
  // The texts of the causes may be reworded freely. Scripts read the separate values declared in
  // texts/frozen_causes.h, which do not follow the catalogue.
  kCauseProgramsOwnFile,
  kCauseTemporaryOutput,
  // Must not be confused with kCauseTemporaryOutput. That one tells the user the file may be
  // deleted; this one warns that it may be the only copy of earlier content. In the help they are
  // the .tmp and the .old files.
  kCauseKeptCopy,
  kCauseRunningProgram,
  // One text for two faults, too many bytes or a zero byte, where the command line's own checks
  // have a text for each.
  kCausePasswordDoesNotFit,
  // Gives no sizes, since a file this short has no complete header from which to work out an
  // expected size. kCauseShorterThanItsHeader is for a header that was read and implies more bytes
  // than there are.
  kCauseShorterThanHeader,
  // Covers two situations that look the same from here: a file sealed under another header key and
  // a file that was never a .psw file. The help describes KESTRUNE_HEADER_KEY, which replaces the
  // built-in key.
  kCauseNotSealedHere,
  // Says that both were tried in vain, so a user who knows that a master key is set learns that it
  // does not fit this file either.
  kCauseNoTextMatches,
  // Concerns the password: by the help's account, a master key recorded in the file opens it even
  // after this date.
  kCauseDeadlinePassed,
  // The limit is in bytes, not characters. In UTF-8 a kana takes three, so 341 of them already
  // make 1,023.
  kCausePathTooLong,
  kCauseCannotOpenFolder,
  kCauseCannotReadSize,
  kCauseNotRegularFile,
  kCauseCannotOpen,
  kCauseCannotReadAccess,
  // Encrypting converts one name only. With a {count} of 2, the second hard link would still lead
  // to the readable content, so the user is told why the file was left alone.
  kCauseOtherNamesEncrypting,
  // The opposite harm from the row above: the other names would keep the encrypted content. The
  // two directions need separate sentences, though both take the same {count}.
  kCauseOtherNamesDecrypting,
  // {count} is the size the file has and {subject} the size its header implies, although the
  // second name does not suggest a number. With 500 and 900 the text says "the file has 500 bytes
  // where its header implies 900"; swapped, it would describe a file that is too long.
  kCauseShorterThanItsHeader,
  kCauseBecameShorter,
  kCauseChangedSize,
  kCauseTailMissing,
  kCauseTailDamaged,
  kCauseReplacedOrChanged,
  kCauseLinkedWhileConverted,
  // Takes {count} and {subject} in the same roles as kCauseShorterThanItsHeader, but allows for a
  // difference either way, cut short or added to.
  kCauseSizeNotItsHeaders,
  kCauseCannotReadFolder,
  kCauseFolderNotEntered,
  kCauseFolderNoLongerFolder,
  kCauseFolderIsOtherMount,
  // Names the folder through {subject}, unlike kCauseCannotOpenFolder, which speaks of the file's
  // own folder and needs no name.
  kCauseCannotOpenFolderNamed,
  // For a folder that is still a folder but not the one the scan saw. kCauseFolderNoLongerFolder
  // is for a name that has stopped being a folder.
  kCauseFolderReplaced,
  // The one text that takes {folder}. A caller that passes the name as "subject" would leave
  // "{folder}" visible to the user.
  kCauseCannotCreateOutput,
  kCauseOutputNameIsFolder,
  kCauseCannotGiveAccess,
  kCauseNoWriteBuffer,
  kCauseCannotWrite,
  kCauseCannotSetAttributes,
  kCauseCannotFlushFile,
  // Names what could not be written through {subject}; kCauseCannotWrite is the form without a
  // name.
  kCauseNotWritable,
  kCauseOutputNotComplete,
  kCauseCannotReadOutputIdentity,
  // Two sources can lead to one output: decrypting takes .psw in any case, so note.psw and
  // note.PSW in one folder both become note. An existing output is normally replaced, which here
  // would destroy the first result, so the second source is left as it is.
  kCauseConvertedByThisRun,
  // About the file that already has the output's name. The help describes the .old files in which
  // a run keeps it.
  kCauseCannotKeepExisting,
  kCauseCannotClose,
  kCauseCannotRename,
  // Flushing has failure texts of its own because the help promises that an original is deleted
  // only once its copy is on disk. An unflushed folder can lose the new name in a power cut even
  // when the file's bytes were written.
  kCauseCannotFlushFolder,
  kCauseCannotFlushDisk,
  kCauseBytesAfterLastChunk,
  kCauseCannotDelete,
  // Tells the user that the file is unchanged, so it belongs only to a file whose original is
  // still in place.
  kCauseStopped,
  kCauseUnknownFault,
  // The lines the output writer's failures have always put on standard error, before the file's.
  kWriterCannotOpen,
  kWriterNoResources,
  kWriterDiskFull,
  // The command line's notes during a run and inspect's: a PATH skipped, a cut list, a folder
  // that could not be read or was not entered (another mount), a stopped run, a worker that could
  // not start, nothing to show.
  kSkippedAlreadyPsw,
  // For a run that takes only .psw files. kSkippedAlreadyPsw is the reverse, for encrypting, so
  // the choice depends on the command and not on the file alone.
  kSkippedNotPsw,
  // {count} occurs twice, and FillPlaceholders replaces each occurrence from a single value.
  // PlaceholdersOf returns "count,count" for this text, so repeats have to match between languages
  // too if the two lists are compared.
  kListCutLeftAsTheyAre,  // {count}
  // The same cut for a command that changes nothing: it speaks of files not inspected, where the
  // row above speaks of files left as they are.
  kListCutNotInspected,   // {count}
  // A complete line with a slot for the reason. kCauseCannotReadFolder has the same English words
  // without the slot, and is only the cause.
  kCannotReadFolder,      // {cause}
  kFolderNotEntered,      // {cause}
  // Promises that unconverted files are as they were; the files converted before the signal stay
  // converted.
  kStoppedOnRequest,      // {signal}
  kCannotStartWorker,     // {cause}
  kNoPswFileToShow,
  // inspect's table: its other headings and its answers.
  kSizeHeading,
  // Counts down to the deadline: 1 the day before, 0 on the day itself, negative afterwards. A
  // file without a deadline shows "-" here.
  kDaysLeftHeading,
  kFileHeading,
  // Answers both master key columns and, through PasswordAnswerWord, a password that opens the
  // file.
  kYesAnswer,
  // The word "no". It is easily mistaken for kNoAnswerCell, the "-" that stands where there is no
  // answer at all.
  kNoAnswer,
  // Shown for a file that has no deadline, so that the cell is not taken for a missing answer.
  kNoneAnswer,
  // Shown when the report does not say whether the master key opens the file. A plain "no" would
  // wrongly suggest that a key was tried.
  kNotSetAnswer,
  // master-key status.
  kMasterKeySetLine,
  kMasterKeyNotSetLine,
  // Says where the store is, which is useful even when no key is set, so it is separate from the
  // two status lines.
  kMasterKeyStoreLine,  // {path}
  // Takes the place of the line with {path} when there is no folder to name. The variables are
  // listed because they are what the user can set; a relative path in them does not count.
  kMasterKeyNoStoreLine,
  // The offline page's own words (web/page): what it promises, its drop zone, its inspect
  // button, a file saved, an output the browser could not keep.
  kPageOfflineLine,
  kPageDropZone,
  kPageInspectButton,
  // {name} is the name asked for. The browser may choose another, for example when a file of that
  // name exists, so the text does not promise it.
  kPageSavedAs,  // {name}
  // Says that the original is untouched as well as that nothing was saved, so the user knows that
  // trying again elsewhere is possible.
  kPageOutputNotKept,
  // Not a text but the number of texts, so it stays last. It has no row: passed to TextIn, it
  // would read one element past the end of kCatalogue.
  kCount
};

// One text in both languages. The views refer to string literals, which last as long as the
// program, so a view returned by Text or TextIn does not expire.
struct CatalogueRow {
  // Repeats the row's own index for the compile-time check and for readers of the table; TextIn
  // does not look at it.
  TextId id;
  // For the caption rows this is also the key that CaptionTextId searches by.
  std::string_view japanese;
  // May use other placeholder order than the Japanese, since values are found by name. A name
  // present in one language only is not caught by the check below.
  std::string_view english;
};

// Adjacent literals in a row are joined with nothing between them, so a sentence split over two
// lines needs its space inside one of the quotes. A brace pair in any text passed to FormatText is
// read as a placeholder. The array's size comes from the rows, which is why the check below
// compares it with kCount.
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
    {TextId::kLongDateFormat, "yyyy'年'M'月'd'日'", "d MMM yyyy"},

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

    {TextId::kHelpUsage,
     "使い方: kestrune-cli encrypt [OPTIONS] PATH...\n"
     "        kestrune-cli decrypt [OPTIONS] PATH...\n"
     "        kestrune-cli inspect [--json] [--expiring-within DAYS]\n"
     "                             [--password-file FILE | --password-stdin] PATH...\n"
     "        kestrune-cli master-key set|status\n"
     "        kestrune-cli generate\n"
     "        kestrune-cli --help\n"
     "        kestrune-cli --version\n"
     "\n"
     "encrypt は各ファイル NAME をその横の NAME.psw に変え、decrypt は NAME.psw を NAME に戻し\n"
     "ます。元のファイルは、変換した写しが完成してディスクに書き込まれてから削除します。もう\n"
     "一方の名前のファイルがすでにあれば置き換えます。\n"
     "PATH にはファイルかフォルダを指定します。フォルダはその下のすべてのファイルを表します（隠し\n"
     "ファイルも含みます。シンボリックリンクはたどりません。その下にマウントされたファイル\n"
     "システムには入らず、そのことを示します）。すべての PATH で一回の実行となり、ファイルは\n"
     "最大 1,000,000 件です。\n"
     "encrypt は名前が .psw で終わらない（大文字小文字を問いません）ファイルを、decrypt は .psw\n"
     "で終わるファイルを対象にします。もう一方の種類のファイルを PATH に指定すると、スキップした\n"
     "ことを標準エラー出力に示します。空のファイルは対象外です。\n"
     "\n"
     "encrypt と decrypt のオプション:\n",
     "Usage: kestrune-cli encrypt [OPTIONS] PATH...\n"
     "       kestrune-cli decrypt [OPTIONS] PATH...\n"
     "       kestrune-cli inspect [--json] [--expiring-within DAYS]\n"
     "                            [--password-file FILE | --password-stdin] PATH...\n"
     "       kestrune-cli master-key set|status\n"
     "       kestrune-cli generate\n"
     "       kestrune-cli --help\n"
     "       kestrune-cli --version\n"
     "\n"
     "encrypt turns each file NAME into NAME.psw beside it; decrypt turns NAME.psw back into\n"
     "NAME. The original is deleted only once its converted copy is complete and on disk. A file\n"
     "the other name already holds is replaced.\n"
     "A PATH may be a file or a folder; a folder stands for every file below it (hidden files\n"
     "too; symbolic links are not followed, and a file system mounted below it is named and not\n"
     "entered). All PATHs make one run of at most 1,000,000 files.\n"
     "encrypt takes the files whose names do not end in .psw (any case), decrypt those that do;\n"
     "a file PATH of the other kind is named on standard error as skipped. Empty files are passed\n"
     "over.\n"
     "\n"
     "Options of encrypt and decrypt:\n"},
    {TextId::kHelpPasswordAndInspect,
     "\n"
     "--password-file、--password-stdin、--generate のどれもないときは、パスワードを端末で表示\n"
     "せずに尋ねます（暗号化では2回）。パスワードを引数で受け付けることはありません。行末（\"\\n\""
     "\n"
     "または \"\\r\\n\"）はパスワードに含みません。パスワードはロケールの文字コード（LC_ALL、\n"
     "LC_CTYPE、LANG）で読み込み、CP932 で保存します。CP932 で31バイトまでです。\n"
     "マスターキーが設定されている間に暗号化したファイルにはマスターキーが記録され、マスターキー\n"
     "はそのファイルを期限を過ぎても開けます。マスターキーを暗号化のパスワードにはできません。\n"
     "\n"
     "inspect は指定した .psw ファイルと、フォルダ PATH の下で同じように見つけた .psw ファイル\n"
     "について報告し、何も書き込みません。報告するのは、元のサイズ、復号化期限（ないときは\n"
     "「なし」または null）とその日までの残り日数（期限当日は 0 で、その日はまだパスワードで開け\n"
     "ます。過ぎると負の数）、マスターキーが記録されているか、このマシンに設定されたマスターキー\n"
     "で開けるか（はい、いいえ、設定がなければ「未設定」/null）、そして --password-file か\n"
     "--password-stdin があれば、そのパスワードで今日開けるか（はい。誤りは {wrong}、期限切れは\n"
     "{expired} と表示）です。これらのオプションがなければパスワードの答えはありません: inspect\n"
     "が端末で尋ねることはありません。このインストールの .psw "
     "ファイルでないファイルは原因とともに\n"
     "示します: .psw のヘッダより短い、このインストールのヘッダキーで封印されていない（別のヘッダ\n"
     "キーか、.psw ファイルでない）、壊れている（サイズがヘッダの示すものと違う: 途中で切れたか、\n"
     "付け足された）、または読込エラーです。パスワードやマスターキーを、その一部でも表示することは"
     "\n"
     "ありません。\n",
     "\n"
     "Without --password-file, --password-stdin or --generate the password is asked on the\n"
     "terminal without echo, twice when encrypting. It is never taken as an argument. A line's\n"
     "ending (\"\\n\" or \"\\r\\n\") is not part of the password. The password is read in the "
     "locale's\n"
     "encoding (LC_ALL, LC_CTYPE, LANG) and stored in CP932, where it may take at most 31 bytes.\n"
     "While a master key is set, every file encrypted records it, and the master key opens such a\n"
     "file even past its deadline; it cannot be used as an encryption password.\n"
     "\n"
     "inspect reports on each .psw file named, or found below a folder PATH by the same walk,\n"
     "and writes nothing: its original size; its decryption deadline (\"none\" or null when it "
     "has\n"
     "none) and the days left until it (0 on the deadline day, when the password still opens it,\n"
     "negative once it has passed); whether a master key was recorded in it; whether the master "
     "key\n"
     "set on this machine opens it (yes, no, or \"not set\"/null when none is set); and, with\n"
     "--password-file or --password-stdin, whether that password opens it today (yes; wrong, "
     "shown\n"
     "as {wrong}; expired, shown as {expired}). Without one of those options there are no "
     "password\n"
     "answers: inspect never asks on the terminal. A file that is not a .psw file of this\n"
     "installation is named with the cause: shorter than a .psw header, not sealed under this\n"
     "installation's header key (another header key, or not a .psw file), or damaged (its size is\n"
     "not the one its header implies: cut short or added to), or a read error. It never shows a\n"
     "password or a master key, or any part of them.\n"},
    {TextId::kHelpTail,
     "--json がないとき: ファイルごとに1行の表で、パスは最後です（パスの中の制御文字は ? で\n"
     "示します）。\n"
     "\n"
     "master-key set はこのマシンのマスターキーを端末で2回尋ね（CP932 で30バイトまで）、\n"
     "Master.Key に保存します。master-key status は設定されているかどうかと保存先を示します:\n"
     "ProgramData が設定されていれば $ProgramData/Brevanta/Kestrune、そうでなければ\n"
     "$XDG_DATA_HOME/Brevanta/Kestrune（既定は ~/.local/share）です。\n"
     "generate は英字と数字30文字のパスワードを1つ生成して表示します。\n"
     "--version はプログラムのバージョンとビルドを1行で表示します。\n"
     "\n"
     "環境変数:\n"
     "  KESTRUNE_HEADER_KEY     .psw のヘッダと Master.Key を封印するヘッダキー。組み込みの\n"
     "                          キーの代わりに使います。あるヘッダキーで封印したファイルは、\n"
     "                          同じキーでだけ開けます。\n"
     "\n"
     "出力:\n"
     "  進行状況は標準エラー出力に出します: 端末ではその場で書き換える行、それ以外では実行の\n"
     "  1割ごとに1行です。変換しなかったファイルは理由とともに標準エラー出力に示します。最後に\n"
     "  実行の件数の集計を標準出力に出します。inspect は表または JSON の行を標準出力に出し、\n"
     "  標準エラー出力には注意（スキップした PATH、表示するファイルがないこと）だけを出します。\n"
     "\n"
     "終了ステータス:\n"
     "  0  すべてのファイルを変換、スキップ、または対象外にしました。inspect: すべてのファイルを\n"
     "     読み込めました\n"
     "  1  変換できなかったファイルが1つ以上あります（パスワードの誤り、期限切れ、このインスト\n"
     "     ールの .psw ファイルでない、読込・書込・削除のエラー、読み込めないか入らないフォルダ、\n"
     "     1,000,000 件を超えたファイル）。またはマスターキーを保存できませんでした。inspect:\n"
     "     読み込めないか、このインストールの .psw ファイルでないファイルが1つ以上あります（また\n"
     "     は読み込めないフォルダがあります）\n"
     "  2  使い方の誤り、またはファイルに触れる前に実行を拒否しました（PATH がないか空、存在し\n"
     "     ない PATH、変換するファイルがない、パスワードがないか読み込めない、パスワードが長すぎ\n"
     "     るか CP932 "
     "で表せない、パスワードが一致しない、マスターキーを暗号化のパスワードに指定、\n"
     "     本日以前の期限）\n"
     "  130, 143  Ctrl-C（SIGINT）または SIGTERM で実行を中断しました: 処理中のファイルは元の\n"
     "     まま（未完成の写しは削除）、始めていないファイルには触れず、それまでの集計を表示しま\n"
     "     した。Ctrl-C は1回で足ります。\n"
     "\n"
     ".kestrune-<16桁の16進数>.tmp という名前のファイルは、強制終了した（たとえば停電した）実行\n"
     "の未完成の写しです。.kestrune-<16桁の16進数>.old は、出力の名前にあった以前のファイルを\n"
     "残したものです。どちらも変換の対象にはなりません。次に同じフォルダで実行すると、残された\n"
     ".tmp はすべて削除し、残された .old もそのファイルに別の名前があれば削除します。残った\n"
     ".old は以前のファイルの唯一の写しかもしれません。\n",
     "Without --json: a table with a row per file, the path last (control characters in it shown\n"
     "as ?).\n"
     "\n"
     "master-key set asks for the machine's master key twice on the terminal (at most 30 bytes in\n"
     "CP932) and stores it in Master.Key. master-key status says whether one is set and where\n"
     "the store is: $ProgramData/Brevanta/Kestrune when ProgramData is set, otherwise\n"
     "$XDG_DATA_HOME/Brevanta/Kestrune (default ~/.local/share).\n"
     "generate prints one generated password of 30 letters and digits.\n"
     "--version prints the program's version and build in one line.\n"
     "\n"
     "Environment:\n"
     "  KESTRUNE_HEADER_KEY     the header key .psw headers and Master.Key are sealed under, in\n"
     "                          place of the built-in one. Files sealed under one header key open\n"
     "                          only under the same key.\n"
     "\n"
     "Output:\n"
     "  Progress goes to standard error: live lines on a terminal, a line at each tenth of the "
     "run\n"
     "  otherwise. Each file not converted is named on standard error with the reason. At the end\n"
     "  a summary of the run's counts goes to standard output. inspect writes its table or JSON\n"
     "  lines to standard output, and to standard error only notes (a PATH skipped, no file to\n"
     "  show).\n"
     "\n"
     "Exit status:\n"
     "  0  every file was converted, skipped or passed over; inspect: every file could be read\n"
     "  1  at least one file was not converted (wrong password, deadline passed, not a .psw file\n"
     "     of this installation, read, write or delete error, a folder not read or not entered,\n"
     "     files past the 1,000,000th), or the master key could not be stored; inspect: at\n"
     "     least one file could not be read or was not a .psw file of this installation (or a\n"
     "     folder could not be read)\n"
     "  2  usage error, or the run was refused before any file was touched (no PATH or an empty\n"
     "     one, a PATH that does not exist, no files to convert, no or unreadable password,\n"
     "     password too long or not expressible in CP932, passwords that do not match, the master\n"
     "     key as the encryption password, deadline before today)\n"
     "  130, 143  the run was stopped by Ctrl-C (SIGINT) or SIGTERM: the file in progress was "
     "left\n"
     "     as it was (its unfinished copy removed), files not begun were not touched, and the\n"
     "     summary so far was printed. One Ctrl-C is enough.\n"
     "\n"
     "Files named .kestrune-<16 hex digits>.tmp are unfinished copies of a run that was killed\n"
     "(for instance by a power cut); .kestrune-<16 hex digits>.old keep the earlier file of an\n"
     "output's name. Neither is ever converted. The next run over the same folder removes every\n"
     "abandoned .tmp, and an abandoned .old when the file still has another name; an .old left\n"
     "alone may be the only copy of that earlier file.\n"},
    {TextId::kHelpOptionHelp, "このヘルプを表示して終了します", "print this help and exit"},
    {TextId::kEndOfOptionsHelp, "オプションの終わり: 以降の引数はすべて PATH です",
     "end of options: every later argument is a PATH"},
    {TextId::kPasswordFileHelp, "FILE の1行目からパスワードを読み込みます",
     "read the password from the first line of FILE"},
    {TextId::kPasswordStdinHelp, "標準入力の1行目からパスワードを読み込みます",
     "read the password from the first line of standard input"},
    {TextId::kGenerateHelp,
     "encrypt のみ: "
     "新しく生成したパスワードで暗号化します。\nパスワードはファイルに触れる前に標準出力の1行目に\n"
     "表示します",
     "encrypt only: encrypt under a freshly generated password, printed\nas the first line of "
     "standard output before any file is touched"},
    {TextId::kDeadlineHelp,
     "encrypt のみ: "
     "パスワードでファイルを開ける最後の日\n（本日以降）。指定しなければ期限はありません。",
     "encrypt only: the last day the password opens the files (today or\nlater). Without it they "
     "never expire."},
    {TextId::kJsonHelp,
     "ファイルごとに1行の JSON オブジェクト。キーは "
     "path、\noriginal_size、deadline（\"YYYY-MM-DD\" または null）、\ndays_left（期限がなければ "
     "null）、master_key_recorded、\nmaster_key_"
     "opens（true、false、マスターキーが設定されて\nいなければ "
     "null）、password_opens（\"yes\"、\"wrong\"、\n\"expired\"、パスワードがなければ "
     "null）、error（null、\nまたは原因。そのときほかのキーは null）です。文字列は\nUTF-8 "
     "で、UTF-8 でないファイル名のバイトは U+FFFD に\n置き換え、制御文字はエスケープします。",
     "one JSON object per file and line, with the keys path,\noriginal_size, deadline "
     "(\"YYYY-MM-DD\" or null), days_left (null\nwithout a deadline), master_key_recorded, "
     "master_key_opens (true,\nfalse, or null when no master key is set), password_opens "
     "(\"yes\",\n\"wrong\", \"expired\", or null without a password) and error (null, or\nthe "
     "cause; the other keys are then null). Strings are UTF-8: bytes\nof a file name that are not "
     "UTF-8 are replaced by U+FFFD, control\ncharacters are escaped."},
    {TextId::kExpiringWithinHelp,
     "期限が今日から DAYS "
     "日以内（0〜9999999）か、過ぎて\nいるファイルだけ。期限のないファイルは除きます。読み\n込めな"
     "かったファイルは常に報告します。",
     "only the files whose deadline is at most DAYS days from today\n(0 to 9999999) or has passed; "
     "files without a deadline are left\nout. Files that could not be read are always reported."},
    {TextId::kNoTerminalForMasterKey, "マスターキーを尋ねる端末がありません",
     "no terminal to ask for the master key on"},
    {TextId::kCannotReadMasterKeyFromTerminal, "端末からマスターキーを読み込めません: {cause}",
     "cannot read the master key from the terminal: {cause}"},
    {TextId::kMasterKeyOver30Bytes, "マスターキーが30バイトを超えています（CP932 で数えます）",
     "the master key is longer than 30 bytes (counted in CP932)"},
    {TextId::kMasterKeyZeroByte, "マスターキーにゼロのバイトが含まれています",
     "the master key has a zero byte"},
    {TextId::kMasterKeyNotStored, "マスターキーを保存できませんでした: {cause}",
     "the master key was not stored: {cause}"},
    {TextId::kPasswordZeroByte, "パスワードにゼロのバイトが含まれています",
     "the password has a zero byte"},
    {TextId::kPasswordOver31BytesInCp932, "パスワードが31バイトを超えています（CP932 で数えます）",
     "the password is longer than 31 bytes (counted in CP932)"},
    {TextId::kFileSystemRootRefused,
     "ファイルシステム全体のルート（ドライブやマウントポイント）は変換しません。その中のフォルダ"
     "やファイルを指定してください",
     "the root of a whole file system (a drive or a mount point) is never converted; name the "
     "folders or files inside it instead"},
    {TextId::kCannotGeneratePasswordCause,
     "パスワードを生成できません: システムの乱数源が失敗しました: {cause}",
     "cannot generate a password: the system's random source failed: {cause}"},
    {TextId::kOutcomeProcessed, "処理済み", "processed"},
    {TextId::kOutcomePassedOver, "対象外", "passed over"},
    {TextId::kOutcomeNotProtected, "このインストールの .psw ファイルではありません",
     "not a .psw file of this installation"},
    {TextId::kOutcomeRefused, "拒否しました", "refused"},
    {TextId::kOutcomeNotAuthorised, "パスワードが違います", "not authorised"},
    {TextId::kOutcomeExpired, "期限が過ぎています", "deadline passed"},
    {TextId::kOutcomeReadError, "読込エラー", "read error"},
    {TextId::kOutcomeWriteError, "書込エラー", "write error"},
    {TextId::kOutcomeDeleteError, "削除エラー", "delete error"},
    {TextId::kOutcomePending, "ディスクを待っています", "waiting for the disk"},
    {TextId::kOutcomeStopped, "中断しました", "stopped"},
    {TextId::kOutcomeFailed, "失敗しました", "failed"},
    {TextId::kCauseEmptyFile, "空のファイル", "empty file"},
    {TextId::kCauseProgramsOwnFile, "プログラム自身のファイルの一つ",
     "one of the program's own files"},
    {TextId::kCauseTemporaryOutput, "終わらなかった実行の一時ファイル（削除してかまいません）",
     "a temporary file of an unfinished run (safe to delete)"},
    {TextId::kCauseKeptCopy, "終わらなかった実行が残した以前のファイル（唯一の写しかもしれません）",
     "an earlier file kept by an unfinished run (it may be the only copy)"},
    {TextId::kCauseRunningProgram, "実行中のプログラム自身", "the running program itself"},
    {TextId::kCausePasswordDoesNotFit,
     "パスワードがヘッダーに収まりません（31 バイトを超えるか、ゼロのバイトを含みます）",
     "the password does not fit the header (over 31 bytes or a zero byte)"},
    {TextId::kCauseShorterThanHeader, "ヘッダーより短いファイルです", "shorter than a .psw header"},
    {TextId::kCauseNotSealedHere,
     "このインストールのヘッダーキーで封じられたファイルではありません",
     "not a .psw file sealed under this installation's header key"},
    {TextId::kCauseNoTextMatches, "パスワードもマスターキーも一致しません",
     "neither the password nor the master key matches"},
    {TextId::kCauseDeadlinePassed, "復号の期限が過ぎています",
     "the decryption deadline has passed"},
    {TextId::kCausePathTooLong, "パスが 1,023 バイトより長いです",
     "the path is longer than 1,023 bytes"},
    {TextId::kCauseCannotOpenFolder, "フォルダを開けません", "cannot open its folder"},
    {TextId::kCauseCannotReadSize, "ファイルの大きさを読み取れません",
     "cannot read the file's size"},
    {TextId::kCauseNotRegularFile, "通常のファイルではありません（リンク、フォルダ、デバイスなど）",
     "not a regular file (a link, folder or device)"},
    {TextId::kCauseCannotOpen, "開けません", "cannot open"},
    {TextId::kCauseCannotReadAccess, "ファイルのアクセス権を読み取れません",
     "cannot read the file's access rights"},
    {TextId::kCauseOtherNamesEncrypting,
     "このファイルには名前（ハードリンク）が {count} "
     "個あります。暗号化すると、ほかの名前で内容が読めるまま残ります",
     "this file has {count} names (hard links); encrypting one would leave its content readable "
     "under the others"},
    {TextId::kCauseOtherNamesDecrypting,
     "このファイルには名前（ハードリンク）が {count} "
     "個あります。復号すると、ほかの名前が暗号化されたまま残ります",
     "this file has {count} names (hard links); decrypting one would leave the others behind, "
     "still encrypted"},
    {TextId::kCauseShorterThanItsHeader,
     "ヘッダーが示す大きさより短く、切り詰められています: {count} バイトですが、ヘッダーからは "
     "{subject} バイトのはずです",
     "shorter than a .psw file of its header can be: the file has {count} bytes where its header "
     "implies {subject} (cut short)"},
    {TextId::kCauseBecameShorter, "読み込み中にファイルが短くなりました",
     "the file became shorter while it was read"},
    {TextId::kCauseChangedSize, "読み込み中にファイルの大きさが変わりました",
     "the file changed size while it was read"},
    {TextId::kCauseTailMissing, "ファイルが最後のバイトの前で終わっています",
     "the file ends before its last bytes"},
    {TextId::kCauseTailDamaged, "ファイルの最後のブロックが壊れています",
     "the file's last block is damaged"},
    {TextId::kCauseReplacedOrChanged,
     "読み込み中にファイルが置き換えられたか変更されました。そのままにしてあります",
     "the file was replaced or changed while it was read; it is left as it is"},
    {TextId::kCauseLinkedWhileConverted,
     "変換中にファイルに別の名前（ハードリンク）が付けられました。そのままにしてあります",
     "the file was given another name (a hard link) while it was converted; it is left as it is"},
    {TextId::kCauseSizeNotItsHeaders,
     "壊れています: ファイルは {count} バイトですが、ヘッダーからは {subject} "
     "バイトのはずです（切り詰められたか、付け足されています）",
     "damaged: the file has {count} bytes where its header implies {subject} (cut short or added "
     "to)"},
    {TextId::kCauseCannotReadFolder, "フォルダを読み込めません", "cannot read the folder"},
    {TextId::kCauseFolderNotEntered, "フォルダの中には入りません", "folder not entered"},
    {TextId::kCauseFolderNoLongerFolder,
     "フォルダ {subject} はもうフォルダではありません。たどりません",
     "the folder {subject} is no longer a folder; it is not followed"},
    {TextId::kCauseFolderIsOtherMount, "フォルダ {subject} は別のマウントです。中には入りません",
     "the folder {subject} is another mount; it is not entered"},
    {TextId::kCauseCannotOpenFolderNamed, "フォルダ {subject} を開けません",
     "cannot open the folder {subject}"},
    {TextId::kCauseFolderReplaced,
     "フォルダ {subject} は走査の後で置き換えられました。たどりません",
     "the folder {subject} was replaced since it was scanned; it is not followed"},
    {TextId::kCauseCannotCreateOutput, "{folder} にファイルを作れません",
     "cannot create a file in {folder}"},
    {TextId::kCauseOutputNameIsFolder, "出力の名前のフォルダがあります",
     "a folder has the output's name"},
    {TextId::kCauseCannotGiveAccess, "新しいファイルに元のファイルのアクセス権を与えられません",
     "cannot give the new file the source's access rights"},
    {TextId::kCauseNoWriteBuffer, "書き込みバッファのメモリがありません",
     "no memory for the write buffer"},
    {TextId::kCauseCannotWrite, "書き込めません", "cannot write"},
    {TextId::kCauseCannotSetAttributes, "ファイルの時刻かアクセス権を設定できません",
     "cannot set the file's times or permissions"},
    {TextId::kCauseCannotFlushFile, "ディスクに書き出せません", "cannot flush to disk"},
    {TextId::kCauseNotWritable, "{subject} に書き込めません", "cannot write {subject}"},
    {TextId::kCauseOutputNotComplete, "出力が完成していません", "the output is not complete"},
    {TextId::kCauseCannotReadOutputIdentity, "出力の識別情報を読み取れません",
     "cannot read the output's identity"},
    {TextId::kCauseConvertedByThisRun,
     "この実行の別のファイルがすでに {subject} に変換されています。このファイルはそのままです",
     "another file of this run was already converted to {subject}; this file is left as it is"},
    {TextId::kCauseCannotKeepExisting, "既存の {subject} を残せません",
     "cannot keep the existing {subject}"},
    {TextId::kCauseCannotClose, "{subject} を閉じられません", "cannot close {subject}"},
    {TextId::kCauseCannotRename, "{subject} に名前を変えられません",
     "cannot rename onto {subject}"},
    {TextId::kCauseCannotFlushFolder, "フォルダ {subject} をディスクに書き出せません",
     "cannot flush the folder {subject}"},
    {TextId::kCauseCannotFlushDisk, "{subject} のあるディスクに書き出せません",
     "cannot flush the disk holding {subject}"},
    {TextId::kCauseBytesAfterLastChunk, "最後のブロックの後に余分なバイトがあります",
     "unexpected bytes after the last chunk"},
    {TextId::kCauseCannotDelete, "削除できません", "cannot delete"},
    {TextId::kCauseStopped, "実行が中断されました。ファイルは元のままです",
     "the run was stopped; the file is as it was"},
    {TextId::kCauseUnknownFault, "原因の分からない変換の失敗です", "unknown conversion fault"},
    {TextId::kWriterCannotOpen, "({path})が書き込み用にオープンできません",
     "({path}) cannot be opened for writing"},
    {TextId::kWriterNoResources, "システムリソースが不足しています", "not enough system resources"},
    {TextId::kWriterDiskFull, "ハードディスクの容量が不足しています", "not enough disk space"},
    {TextId::kSkippedAlreadyPsw, "スキップしました: すでに .psw ファイルです",
     "skipped: already a .psw file"},
    {TextId::kSkippedNotPsw, "スキップしました: .psw ファイルではありません",
     "skipped: not a .psw file"},
    {TextId::kListCutLeftAsTheyAre,
     "ファイルが {count} 件を超えています: 一覧は {count} 件で打ち切りました。それより後のファイル"
     "はそのままです",
     "more than {count} files: the list was cut at {count}; the files past it are left as they "
     "are"},
    {TextId::kListCutNotInspected,
     "ファイルが {count} 件を超えています: 一覧は {count} 件で打ち切りました。それより後のファイル"
     "は調べていません",
     "more than {count} files: the list was cut at {count}; the files past it are not "
     "inspected"},
    {TextId::kCannotReadFolder, "フォルダを読み込めません: {cause}",
     "cannot read the folder: {cause}"},
    {TextId::kFolderNotEntered, "フォルダの中には入りません: {cause}",
     "folder not entered: {cause}"},
    {TextId::kStoppedOnRequest,
     "要求により中断しました（シグナル {signal}）。変換しなかったファイルはすべて元のままです",
     "stopped on request (signal {signal}); every file not converted is as it was"},
    {TextId::kCannotStartWorker, "作業スレッドを開始できません: {cause}",
     "cannot start the worker thread: {cause}"},
    {TextId::kNoPswFileToShow, "表示する .psw ファイルがありません", "no .psw file to show"},
    {TextId::kSizeHeading, "サイズ", "size"},
    {TextId::kDaysLeftHeading, "残り日数", "days left"},
    {TextId::kFileHeading, "ファイル", "file"},
    {TextId::kYesAnswer, "はい", "yes"},
    {TextId::kNoAnswer, "いいえ", "no"},
    {TextId::kNoneAnswer, "なし", "none"},
    {TextId::kNotSetAnswer, "未設定", "not set"},
    {TextId::kMasterKeySetLine, "マスターキー: 設定済み", "master key: set"},
    {TextId::kMasterKeyNotSetLine, "マスターキー: 未設定", "master key: none set"},
    {TextId::kMasterKeyStoreLine, "保存先: {path}", "store: {path}"},
    {TextId::kMasterKeyNoStoreLine,
     "保存先: なし（ProgramData も HOME も XDG_DATA_HOME も絶対パスのフォルダを示していません）",
     "store: none (neither ProgramData nor HOME or XDG_DATA_HOME names an absolute folder)"},
    {TextId::kPageOfflineLine,
     "このページはブラウザの中だけで動きます。ファイルはどこにも送信されません。",
     "This page works inside your browser, offline: no file is sent anywhere."},
    {TextId::kPageDropZone, "ここにファイルをドロップしてください", "Drop files here"},
    {TextId::kPageInspectButton, "内容確認", "Inspect"},
    {TextId::kPageSavedAs, "{name} として保存しました（名前はブラウザが変えることがあります）",
     "saved as {name} (the browser may change the name)"},
    {TextId::kPageOutputNotKept,
     "ブラウザが変換結果をメモリに保持できず、保存されていません（このページで扱うには大きすぎます"
     "。元のファイルはそのままです）",
     "the browser could not keep the output in its memory, so nothing was saved (too large for "
     "this page; the original is as it was)"},
};

namespace text_catalogue_detail {

// Runs at compile time over the whole table and returns false at the first fault. It does not
// compare placeholders between the languages or look for captions that repeat.
constexpr bool EveryRowInItsPlaceWithBothTexts() {
  // Needed as well as the loop: with the last row left out, every remaining row would still be in
  // its place.
  if (std::size(kCatalogue) != static_cast<std::size_t>(TextId::kCount)) return false;
  for (std::size_t i = 0; i < std::size(kCatalogue); ++i) {
    const CatalogueRow& row = kCatalogue[i];
    // Catches swapped, repeated and misplaced rows. If the rows for ids 3 and 4 change places,
    // index 3 holds id 4 and the build stops; without this, each would silently show the other's
    // words.
    if (static_cast<std::size_t>(row.id) != i) return false;
    // A row written with only one text still compiles as an aggregate, with the last view left
    // empty; this test is what rejects it.
    if (row.japanese.empty() || row.english.empty()) return false;
  }
  return true;
}

}  // namespace text_catalogue_detail

// Evaluated in every source file that includes this header, so a misplaced row stops the build and
// cannot show as a wrong word at run time.
static_assert(text_catalogue_detail::EveryRowInItsPlaceWithBothTexts(),
              "every TextId has its row, in the enum's order, with a Japanese and an English text");

// Does not depend on the process's language, and as a constexpr function it can fill tables built
// at compile time. In such a constant expression an id out of range fails to compile; at run time
// the index is unchecked.
constexpr std::string_view JapaneseText(TextId id) {
  return kCatalogue[static_cast<std::size_t>(id)].japanese;
}

// The text in `language` (UTF-8).
std::string_view TextIn(TextId id, Language language);
// The text in the process's language (language_choice.h).
std::string_view Text(TextId id);

// A placeholder's name, without its braces, and its value.
struct TextValue {
  // Compared exactly, case included. When two values in a call have the same name, the first one
  // is used.
  std::string_view name;
  // Only a view: the characters must last until the formatting call returns, after which the
  // result has its own copy. A temporary string in the call's argument list lasts long enough.
  std::string_view value;
};
// `pattern` with each "{name}" replaced by its value; a placeholder without a value stays.
std::string FillPlaceholders(std::string_view pattern, std::span<const TextValue> values);
// The text in the process's language with each "{name}" replaced by its value.
std::string FormatText(TextId id, std::initializer_list<TextValue> values);
// For a caller that chooses the language itself. Unlike FormatText it does not call
// ProcessLanguage, so it neither depends on that choice nor causes it to be made.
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
