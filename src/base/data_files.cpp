// Finding the files installed with the library and its programs, from the
// running program's place.
#include "base/data_files.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace frakt {

// The installed data folder relative to the installed programs' folder, and
// where it was configured to be; the build defines both.
#ifndef FRAKT_DATA_FROM_BIN
#define FRAKT_DATA_FROM_BIN "../share"
#endif
#ifndef FRAKT_DATA_DIR
#define FRAKT_DATA_DIR "/usr/local/share"
#endif

namespace {

std::string g_library_folder;

// The folder of the running program (symbolic links resolved); empty where
// the kernel does not say.
std::filesystem::path program_folder() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buf) return {};
    return std::filesystem::path(std::string(buf, static_cast<std::size_t>(n))).parent_path();
}

}  // namespace

void data_file_set_library_folder(const std::string& folder) { g_library_folder = folder; }

std::vector<std::string> data_file_places(const std::string& name) {
    std::vector<std::filesystem::path> folders;
    const std::filesystem::path program = program_folder();
    if (!program.empty()) {
        folders.push_back(program / "share");
        folders.push_back(program / FRAKT_DATA_FROM_BIN);
    }
    if (!g_library_folder.empty()) folders.push_back(g_library_folder);
    folders.push_back(FRAKT_DATA_DIR);
    std::vector<std::string> places;
    for (const std::filesystem::path& folder : folders) {
        const std::string place = (folder / name).lexically_normal().string();
        if (std::find(places.begin(), places.end(), place) == places.end()) places.push_back(place);
    }
    return places;
}

std::string data_file_find(const std::string& name) {
    for (const std::string& place : data_file_places(name)) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(place, ec)) return place;
    }
    return {};
}

}  // namespace frakt
