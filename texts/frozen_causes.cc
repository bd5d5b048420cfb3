/*
 * Gives each cause code one fixed English text that depends on neither the catalogue nor the
 * process's language, and fills it with the cause's values. The filling is FillCause's, shared
 * with the translated words, so a change to its number format, placeholder names or separator
 * changes the frozen values too. FrozenCauseText alone returns the raw pattern, braces included.
 */
#include "texts/frozen_causes.h"

#include "texts/cause_wording.h"

namespace kestrune {

// FROZEN: never reword a value below (see the header).
std::string_view FrozenCauseText(FileCause code) {
  // Each branch returns a string literal, so the view stays valid for the life of the program. A
  // pattern may use only the names FillCause supplies: subject, folder and count.
  switch (code) {
    case FileCause::kNone:
      return "";
    // Has words of its own, unlike in CauseTextId, because no outcome label comes before a frozen
    // value.
    case FileCause::kReadFailed:
      return "read error";
    case FileCause::kWriteFailed:
      return "write error";
    case FileCause::kEmptyFile:
      return "empty file";
    case FileCause::kProgramsOwnFile:
      return "one of the program's own files";
    case FileCause::kTemporaryOutput:
      return "a temporary file of an unfinished run (safe to delete)";
    case FileCause::kKeptCopy:
      return "an earlier file kept by an unfinished run (it may be the only copy)";
    case FileCause::kRunningProgram:
      return "the running program itself";
    case FileCause::kPasswordDoesNotFit:
      return "the password does not fit the header (over 31 bytes or a zero byte)";
    case FileCause::kShorterThanHeader:
      return "shorter than a .psw header";
    case FileCause::kNotSealedHere:
      return "not a .psw file sealed under this installation's header key";
    case FileCause::kNoTextMatches:
      return "neither the password nor the master key matches";
    case FileCause::kDeadlinePassed:
      return "the decryption deadline has passed";
    case FileCause::kPathTooLong:
      return "the path is longer than 1,023 bytes";
    case FileCause::kCannotOpenFolder:
      return "cannot open its folder";
    case FileCause::kCannotReadSize:
      return "cannot read the file's size";
    case FileCause::kNotRegularFile:
      return "not a regular file (a link, folder or device)";
    case FileCause::kCannotOpen:
      return "cannot open";
    case FileCause::kCannotReadAccess:
      return "cannot read the file's access rights";
    // The count is the file's number of names: 3 gives "this file has 3 names (hard links); ...".
    // The encrypting and decrypting codes stay apart because what is left under the other names
    // differs.
    case FileCause::kOtherNamesEncrypting:
      return "this file has {count} names (hard links); encrypting one would leave its content "
             "readable under the others";
    case FileCause::kOtherNamesDecrypting:
      return "this file has {count} names (hard links); decrypting one would leave the others "
             "behind, still encrypted";
    // The count is the size found and the subject is the size expected, already as text: 40 and
    // "96" give "the file has 40 bytes where its header implies 96 (cut short)".
    case FileCause::kShorterThanItsHeader:
      return "shorter than a .psw file of its header can be: the file has {count} bytes where its "
             "header implies {subject} (cut short)";
    case FileCause::kBecameShorter:
      return "the file became shorter while it was read";
    case FileCause::kChangedSize:
      return "the file changed size while it was read";
    case FileCause::kTailMissing:
      return "the file ends before its last bytes";
    case FileCause::kTailDamaged:
      return "the file's last block is damaged";
    case FileCause::kReplacedOrChanged:
      return "the file was replaced or changed while it was read; it is left as it is";
    case FileCause::kLinkedWhileConverted:
      return "the file was given another name (a hard link) while it was converted; it is left as "
             "it is";
    // Takes its two sizes in the same way as kShorterThanItsHeader, but covers a file that is too
    // long as well as one that is too short.
    case FileCause::kSizeNotItsHeaders:
      return "damaged: the file has {count} bytes where its header implies {subject} (cut short or "
             "added to)";
    case FileCause::kCannotReadFolder:
      return "cannot read the folder";
    case FileCause::kFolderNotEntered:
      return "folder not entered";
    // Here the subject is the folder itself and is inserted whole.
    case FileCause::kFolderNoLongerFolder:
      return "the folder {subject} is no longer a folder; it is not followed";
    case FileCause::kFolderIsOtherMount:
      return "the folder {subject} is another mount; it is not entered";
    case FileCause::kCannotOpenFolderNamed:
      return "cannot open the folder {subject}";
    case FileCause::kFolderReplaced:
      return "the folder {subject} was replaced since it was scanned; it is not followed";
    // Here the subject is a path inside the folder, and FillCause derives {folder} from it with
    // PathFolderPart.
    case FileCause::kCannotCreateOutput:
      return "cannot create a file in {folder}";
    case FileCause::kOutputNameIsFolder:
      return "a folder has the output's name";
    case FileCause::kCannotGiveAccess:
      return "cannot give the new file the source's access rights";
    case FileCause::kNoWriteBuffer:
      return "no memory for the write buffer";
    case FileCause::kCannotWrite:
      return "cannot write";
    case FileCause::kCannotSetAttributes:
      return "cannot set the file's times or permissions";
    case FileCause::kCannotFlushFile:
      return "cannot flush to disk";
    // Begins with the same words as kCannotWrite, so a prefix does not tell the two apart: that
    // one continues with ": " and a reason, or ends there, while this one continues with the
    // subject.
    case FileCause::kNotWritable:
      return "cannot write {subject}";
    case FileCause::kOutputNotComplete:
      return "the output is not complete";
    case FileCause::kCannotReadOutputIdentity:
      return "cannot read the output's identity";
    // The subject is the output name that two files of the run share, not the file being reported.
    case FileCause::kConvertedByThisRun:
      return "another file of this run was already converted to {subject}; this file is left as it "
             "is";
    case FileCause::kCannotKeepExisting:
      return "cannot keep the existing {subject}";
    case FileCause::kCannotClose:
      return "cannot close {subject}";
    case FileCause::kCannotRename:
      return "cannot rename onto {subject}";
    case FileCause::kCannotFlushFolder:
      return "cannot flush the folder {subject}";
    case FileCause::kCannotFlushDisk:
      return "cannot flush the disk holding {subject}";
    case FileCause::kBytesAfterLastChunk:
      return "unexpected bytes after the last chunk";
    case FileCause::kCannotDelete:
      return "cannot delete";
    case FileCause::kStopped:
      return "the run was stopped; the file is as it was";
    case FileCause::kUnknownFault:
      return "unknown conversion fault";
  }
  // Same words as kUnknownFault, so a value outside the enumerators reads like that code. Keep the
  // two literals equal.
  return "unknown conversion fault";
}

// Only the part from the pattern is fixed. With a failed status the system's reason follows, as in
// "cannot delete: Access denied", and that tail is whatever the status holds. There is no early
// return for kNone: its empty pattern gives "" as long as the status is OK.
std::string FrozenCauseValue(const Cause& cause) {
  return FillCause(FrozenCauseText(cause.code), cause);
}

}  // namespace kestrune
