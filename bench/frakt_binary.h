// The frakt program a benchmark starts: the path it was given, else the frakt
// built beside the benchmark itself.
#pragma once

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

// `given` may be null. Empty, with a line on stderr naming `bench`, when the
// path is not an executable.
inline std::string frakt_binary(const char* given, const char* bench) {
    std::string frakt;
    if (given) {
        frakt = given;
    } else {
        char self[PATH_MAX];
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        const std::string path = n > 0 ? std::string(self, std::size_t(n)) : std::string(".");
        frakt = path.substr(0, path.rfind('/')) + "/frakt";
    }
    if (::access(frakt.c_str(), X_OK) == 0) return frakt;
    std::fprintf(stderr, "%s: %s is not an executable\n", bench, frakt.c_str());
    return "";
}
