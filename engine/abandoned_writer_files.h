// RemoveAbandonedWriterFiles: the cleanup of what writers killed outright (power cut, SIGKILL)
// left in a folder. A writer holds the lock of its temporary file and of its kept copy while
// it lives, so a file of those names whose lock can be taken belongs to no live run:
//   - an abandoned temporary (".tmp") is removed: its source still exists, or it was already
//     renamed, so it holds nothing that is not elsewhere;
//   - an abandoned kept copy (".old") is removed only while the file has another name too;
//     otherwise it may be the only copy of the earlier file of an output's name, and it stays.
// Thread rule: any thread; touches only the files named above in the folder given.
#pragma once

#include <string>

#include "platform/env.h"

namespace kestrune {

// Lists `folder` once and removes its abandoned writer files as above. Returns how many went;
// a folder that cannot be listed, or a file that cannot be examined, is left as it is.
int RemoveAbandonedWriterFiles(Folder& folder);
// The same for the folder the path names (opened following links); 0 when it cannot be opened.
int RemoveAbandonedWriterFiles(Env& env, const std::string& folder);

}  // namespace kestrune
