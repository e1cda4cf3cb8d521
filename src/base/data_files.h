// The files installed with the library and its programs (the PC's font, the
// window's icon), found from where the running program is, so that a build
// tree, a package and an installation under any prefix each use their own.
//
// A name such as "frakt/default8x16.psf.gz" is looked for below
//   1. `share/` beside the program (the build tree keeps the files so),
//   2. the data folder beside the program's folder (installed: bin/../share),
//   3. the data folder of the installed library the program was built
//      against, where the host entry was told it (a program built outside
//      this tree, with the library's package moved or not),
//   4. the data folder the build was configured for (when the program's own
//      place cannot be read).
// An absolute name is that file alone.
#pragma once

#include <string>
#include <vector>

#include "frakt/base/namespace.h"

namespace frakt {

// Place 3; empty: none (the default).
void data_file_set_library_folder(const std::string& folder);

// The places, in that order, without repeats.
std::vector<std::string> data_file_places(const std::string& name);

// The first place where the file exists; empty when there is none.
std::string data_file_find(const std::string& name);

}  // namespace frakt
