// Resolving a host path beneath a drive's folder without the kernel's
// openat2: component by component, each link read and followed by hand, with
// the refusals openat2(RESOLVE_BENEATH) makes. Used where openat2 is missing
// (the browser), and by tests against the same cases as the kernel's way.
// Only the dos*.cpp files include this.
#pragma once

#include <string>

#include "frakt/base/namespace.h"

namespace frakt {

// Opens rel (host names joined by '/', "" for root itself) below the folder
// descriptor root with flags and mode as openat takes them. Fails with errno
// EXDEV when the path leaves root ("..", a link leading out, any absolute
// link), ELOOP after 40 links, and as openat fails otherwise. Returns the
// descriptor or -1.
int dos_beneath_open(int root, const std::string& rel, int flags, unsigned mode);

// Whether dos_open_beneath walks itself instead of asking the kernel: always
// where the kernel's way is missing; tests switch it on elsewhere.
bool dos_beneath_walking();
void pc_dos_walk_beneath(bool on);

// Renames old_name in old_dir to new_name in new_dir unless new_name exists
// (EEXIST then), for hosts with neither a no-replace rename nor hard links.
// Sound only where nothing else writes the folders meanwhile, as in the
// browser, whose file system only the program itself changes. 0 or errno.
int dos_beneath_rename(int old_dir, const std::string& old_name, int new_dir, const std::string& new_name);

}  // namespace frakt
