// The DACL of an open file, read through its handle in the form FileAccess carries it, and given
// to an output through the output's handle: a self-relative security descriptor holding the
// source's whole DACL, each entry in its place with its inherited mark cleared, and protected.
// So an output has exactly its source's access, whatever its folder hands down now or later (a
// file moved within a volume keeps the entries its old folder gave it, still marked inherited,
// and its folder's may be wider). A file without a DACL (a null DACL, open to everyone, or a file
// system that keeps none) gives none, and its output inherits, which is never wider. Stateless;
// safe from any thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/status.h"

namespace kestrune {

// The descriptor an output of the file whose security descriptor is `source` is given: every
// entry of its DACL in order, INHERITED_ACE cleared, the DACL protected. Empty when `source` has
// no DACL or a null one.
Status OutputDaclOf(PSECURITY_DESCRIPTOR source, std::vector<std::uint8_t>* dacl);
// OutputDaclOf the open file. Needs READ_CONTROL on the handle. Empty where the system keeps no
// DACL of a file (Wine).
Status ReadDaclThroughHandle(HANDLE handle, std::vector<std::uint8_t>* dacl);
// Gives the file the protected DACL `dacl` holds (from OutputDaclOf); nothing when it is empty.
// Needs WRITE_DAC (and READ_CONTROL) on the handle.
Status SetDaclThroughHandle(HANDLE handle, const std::vector<std::uint8_t>& dacl);

}  // namespace kestrune
