#pragma once

#include "foundation/FileDescriptor.h"
#include "foundation/TypeString.h"

namespace molvex {

// Access below one open directory, for the confined areas whose names come from requests and
// scripts. A name is checked and used in one step: it is resolved from the directory's descriptor,
// so a directory of the name renamed or swapped for a link after a check cannot lead the use
// elsewhere. Names take "/" or "\" as separators.

// Opens what the relative path names below the directory root as a path descriptor (O_PATH,
// close-on-exec), or fails with errno set. Symbolic links are followed while they stay below root:
// a relative target as the system reads it, an absolute one when it lies under root's own path;
// any other (and a ".." above root, or an absolute path) fails with EXDEV. followLast false opens
// a link in the last place as the link itself. An empty path opens root again.
// Uses openat2 with RESOLVE_BENEATH and falls back to OpenBeneathWalk where the kernel lacks it or
// refuses an absolute link that may lead inside.
TFileDescriptor OpenBeneath(int root, TStringView path, bool followLast = true);
// OpenBeneath's walk alone: one component at a time, each opened from the one before without
// following it, every link read and resolved by the walk itself, ".." taken back along the
// descriptors already open rather than by name.
TFileDescriptor OpenBeneathWalk(int root, TStringView path, bool followLast = true);

// The name of what an open descriptor leads to, for calls that take a path: "/proc/self/fd/<fd>",
// with "/" and name appended when name is not empty. The system resolves it to the very file or
// directory the descriptor holds, wherever that has been moved since.
TString DescriptorPath(int fd, TStringView name = TStringView());
// The path the system gives for what the descriptor leads to now; empty when it gives none.
TString DescriptorTarget(int fd);

// Deletes the directory name inside the open directory with everything in it. No link is ever
// followed: a link inside is deleted itself, and name must be a directory of its own. The first
// failure stops and gives false, the tree left partly emptied.
bool DeleteTreeAt(int directory, TStringView name);

}  // namespace molvex
