// DOS path names: drive letters, one current directory per drive, "." and
// "..", and their resolution to host names below the drive's folder.
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "pc/dos/dos.h"

namespace frakt {

namespace {

bool is_sep(char c) { return c == '\\' || c == '/'; }

// A path as the program wrote it, taken apart without looking at the disk.
struct Parsed {
    int drive = 0;
    bool absolute = false;
    bool trailing_sep = false;
    std::vector<std::string_view> parts;
};

uint16_t parse(const char* path, Parsed& out) {
    out.drive = dos_current_drive();
    if (!path) return DOS_ENOPATH;
    std::size_t n = ::strnlen(path, DOS_PATH_MAX + 1);
    if (n > DOS_PATH_MAX) return DOS_ENOPATH;
    std::string_view p(path, n);
    while (!p.empty() && p.back() == ' ') p.remove_suffix(1);
    if (p.size() >= 2 && p[1] == ':') {
        uint8_t letter = dos_upcase(static_cast<uint8_t>(p[0]));
        if (letter < 'A' || letter > 'Z') return DOS_EDRIVE;
        out.drive = letter - 'A';
        p.remove_prefix(2);
    }
    if (!dos_drive(out.drive).present) return DOS_EDRIVE;
    std::size_t i = 0;
    if (i < p.size() && is_sep(p[i])) {
        out.absolute = true;
        ++i;
    }
    while (i < p.size()) {
        std::size_t j = i;
        while (j < p.size() && !is_sep(p[j])) ++j;
        if (j == i) return DOS_ENOPATH;  // two separators in a row
        out.parts.push_back(p.substr(i, j - i));
        if (j < p.size()) {
            ++j;
            if (j == p.size()) out.trailing_sep = true;
        }
        i = j;
    }
    return DOS_OK;
}

// Applies directory components to a directory list, DOS's way: "." stays,
// ".." goes up (not above the root), names must be valid, and the whole
// directory path must stay within DOS's length. *lowest: the fewest
// directories the list had on the way.
uint16_t apply_dirs(std::vector<std::string>& dirs, const std::vector<std::string_view>& parts, std::size_t count,
                    std::size_t* lowest) {
    *lowest = dirs.size();
    for (std::size_t k = 0; k < count; ++k) {
        std::string_view part = parts[k];
        if (part == ".") continue;
        if (part == "..") {
            if (dirs.empty()) return DOS_ENOPATH;
            dirs.pop_back();
            *lowest = std::min(*lowest, dirs.size());
            continue;
        }
        std::string name;
        if (!dos_parse_name(part, false, name)) return DOS_ENOPATH;
        dirs.push_back(name);
        if (dos_dir_string(dirs).size() > DOS_DIR_MAX) return DOS_ENOPATH;
    }
    return DOS_OK;
}

// Walks a directory list on the host. err: a host errno of a failed read;
// otherwise the DOS error (ENOPATH when a component is missing or no
// folder, or when the folder reached after `check` of them is not the
// folder `id`).
struct Walk {
    int err = 0;
    uint16_t dos = DOS_OK;
};
struct Expected {
    std::size_t check = 0;  // 0: nothing to check
    DosFolderId id;
};
Walk walk(int root, const std::vector<std::string>& dirs, std::string& rel, const Expected& expected = {}) {
    rel.clear();
    for (std::size_t i = 0; i < dirs.size(); ++i) {
        std::string host;
        DosStat st;
        if (int e = dos_lookup(root, rel, dirs[i], host, st)) return {e, DOS_ENOPATH};
        if (st.kind != DosKind::Dir) return {0, DOS_ENOPATH};
        rel = dos_join(rel, host);
        if (expected.check == i + 1 && !(dos_folder_id(root, rel) == expected.id)) return {0, DOS_ENOPATH};
    }
    return {};
}

Expected current_folder(const DosDrive& d) { return {d.cwd.size(), d.cwd_id}; }

}  // namespace

std::string dos_dir_string(const std::vector<std::string>& dos) {
    if (dos.empty()) return "\\";
    std::string s;
    for (const auto& d : dos) s += "\\" + d;
    return s;
}

uint16_t dos_drive_root(int drive, bool write, DosArea area, DosFd& owned, int& root) {
    for (;;) {
        DosDrive& d = dos_drive(drive);
        if (!d.diskette) {
            root = d.root.get();
            return DOS_OK;
        }
        if (!d.host.empty()) {
            int fd = ::open(d.host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (fd >= 0) {
                owned.reset(fd);
                root = fd;
                return DOS_OK;
            }
        }
        if (!dos_crit(drive, CRIT_NOT_READY, write, area)) return DOS_ECRITFAIL;
    }
}

int dos_cwd_check(int drive, int root, std::string& rel, bool& gone) {
    const DosDrive& d = dos_drive(drive);
    Walk w = walk(root, d.cwd, rel, current_folder(d));
    gone = w.err || w.dos;
    if (w.err && dos_crit_code(w.err, false, DosArea::Directory) >= 0) return w.err;
    return 0;
}

uint16_t dos_resolve(const char* path, DosWant want, bool write, DosArea area, DosPath& out) {
    Parsed p;
    if (uint16_t e = parse(path, p)) return e == DOS_EDRIVE ? uint16_t(DOS_ENOPATH) : e;
    std::size_t dir_count = p.parts.size();
    if (want == DosWant::Dir) {
        if (p.parts.empty() && !p.absolute) return DOS_ENOPATH;
    } else {
        if (p.parts.empty() || p.trailing_sep) return want == DosWant::File ? DOS_ENOENT : DOS_ENOPATH;
        dir_count = p.parts.size() - 1;
    }

    // The last component as a name or a pattern.
    std::string name;
    if (want != DosWant::Dir) {
        std::string_view last = p.parts.back();
        if (want == DosWant::Pattern && (last == "." || last == "..")) {
            name = std::string(last);
        } else if (last == "." || last == "..") {
            return DOS_ENOENT;
        } else if (!dos_parse_name(last, want == DosWant::Pattern, name)) {
            return DOS_ENOPATH;
        }
    }

    out = DosPath{};
    out.drive = p.drive;
    out.name = name;
    for (;;) {  // again when the critical-error handler asks for a retry
        int root = -1;
        if (uint16_t e = dos_drive_root(p.drive, write, area, out.owned_root, root)) return e;
        out.root = root;

        int err = 0;
        uint16_t result = DOS_OK;
        std::vector<std::string> dirs;
        std::string rel;
        // A relative path is taken from the current directory's names; one
        // that passes through the current directory must find the very folder
        // made current there, never another that took its place or names.
        Expected current;
        if (!p.absolute) dirs = dos_drive(p.drive).cwd;
        std::size_t lowest = 0;
        result = apply_dirs(dirs, p.parts, dir_count, &lowest);
        if (!p.absolute && lowest == dos_drive(p.drive).cwd.size()) current = current_folder(dos_drive(p.drive));
        if (result == DOS_OK) {
            Walk w = walk(root, dirs, rel, current);
            err = w.err;
            result = w.dos;
        }
        if (!err && result == DOS_OK && want == DosWant::File) {
            err = dos_lookup(root, rel, name, out.host_name, out.stat);
            if (err) result = DOS_ENOPATH;
        }
        if (err) {
            int code = dos_crit_code(err, write, area);
            if (code < 0) return result ? result : uint16_t(DOS_ENOPATH);
            if (!dos_crit(p.drive, static_cast<uint8_t>(code), write, area)) return DOS_ECRITFAIL;
            continue;
        }
        if (result) return result;
        out.dos = std::move(dirs);
        out.rel = std::move(rel);
        return DOS_OK;
    }
}

int dos_path_drive(const char* path) {
    Parsed p;
    uint16_t e = parse(path, p);
    return e == DOS_EDRIVE || !path ? -1 : p.drive;
}

int dos_open_folders(const DosPath& from, const DosPath& to, DosFd& from_dir, DosFd& to_dir) {
    from_dir.reset(dos_open_beneath(from.root, from.rel, O_PATH | O_DIRECTORY));
    if (!from_dir) return errno;
    to_dir.reset(dos_open_beneath(to.root, to.rel, O_PATH | O_DIRECTORY));
    return to_dir ? 0 : errno;
}

}  // namespace frakt
