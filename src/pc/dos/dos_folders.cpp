// The DOS names of the host's folders: one map per folder, read from the
// folder once and then kept, so that a folder of a hundred thousand names is
// not read and named anew at every look-up. The DOS's own changes bring a map
// up to date; a change by anyone else shows in the folder's status and has
// the folder read again.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <unordered_map>

#include "pc/dos/dos.h"

namespace frakt {

namespace {

// A change whose time lies closer than this to the moment the folder was
// read may share its clock tick with a later one (kernels with coarse file
// times): such a map is read once more for a listing after this has passed.
constexpr int64_t RACY_NS = 50'000'000;

using Stamp = int64_t[5];

void stamp_of(const struct stat& sb, int64_t* out) {
    out[0] = sb.st_mtim.tv_sec;
    out[1] = sb.st_mtim.tv_nsec;
    out[2] = sb.st_ctim.tv_sec;
    out[3] = sb.st_ctim.tv_nsec;
    out[4] = sb.st_size;
}

bool same(const int64_t* a, const int64_t* b) { return std::equal(a, a + 5, b); }

int64_t ns_since(int64_t sec, int64_t nsec) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return (int64_t(now.tv_sec) - sec) * 1'000'000'000 + (int64_t(now.tv_nsec) - nsec);
}

struct HostSide {
    std::string dos;
    DosNamed* named = nullptr;  // by_dos's entry of dos, so that a reading finds it without a look-up
    unsigned seen = 0;          // the reading that last found it
};

}  // namespace

struct DosFolder {
    bool valid = false;  // the map matched the folder at `stamp`
    bool racy = false;
    Stamp stamp = {};
    unsigned readings = 0;
    std::unordered_map<std::string, HostSide> by_host;
    std::unordered_map<std::string, DosNamed> by_dos;
    // Per alias stem and extension: every alias below this number is given
    // out (or kept for a name that went).
    std::unordered_map<std::string, unsigned> next_alias;
    // The DOS names of host names that went, kept for them for the rest of
    // the run: a listed name never comes to mean another file. An alias is
    // given to no other host name (not even as a name of its own); a name of
    // its own may be taken by a file of the same name in other letter case.
    struct Gone {
        std::string host;
        bool alias;
    };
    std::unordered_map<std::string, Gone> gone;           // by DOS name
    std::unordered_map<std::string, std::string> last_alias;  // host name -> the alias it had
    std::set<std::string> hidden;  // names starting with "."
    std::vector<DosNamedRef> sorted;  // by_dos in DOS-name order, while sorted_ok
    bool sorted_ok = false;
};

namespace {

std::map<std::pair<uint64_t, uint64_t>, DosFolder> g_folders;

bool dos_less(DosNamedRef a, DosNamedRef b) { return a->first < b->first; }

void record(DosFolder& f, const struct stat& sb) {
    stamp_of(sb, f.stamp);
    f.valid = true;
    f.racy = ns_since(sb.st_ctim.tv_sec, sb.st_ctim.tv_nsec) < RACY_NS;
}

// Whether a DOS name is kept for a host name other than host.
bool kept_for_other(const DosFolder& f, const std::string& dos, const std::string& host, bool aliases_only) {
    auto it = f.gone.find(dos);
    return it != f.gone.end() && it->second.host != host && (it->second.alias || !aliases_only);
}

std::string make_alias(DosFolder& f, const std::string& host) {
    // A name that comes back gets the alias it had.
    if (auto last = f.last_alias.find(host); last != f.last_alias.end()) {
        if (!f.by_dos.count(last->second) && !kept_for_other(f, last->second, host, false)) return last->second;
    }
    std::string stem, ext;
    dos_alias_basis(host, stem, ext);
    unsigned& n = f.next_alias[stem + "." + ext];
    for (n = std::max(n, 1u); n < 10000000; ++n) {
        std::string name = dos_alias_name(stem, ext, n);
        if (!f.by_dos.count(name) && !kept_for_other(f, name, host, false)) return name;
    }
    return {};  // not reached: a folder cannot hold that many names
}

void add(DosFolder& f, std::string host, std::string dos, uint8_t type) {
    auto it = f.by_dos.emplace(dos, DosNamed{host, type}).first;
    f.by_host.emplace(std::move(host), HostSide{std::move(dos), &it->second, f.readings});
    if (f.sorted_ok) {
        DosNamedRef ref = &*it;
        f.sorted.insert(std::lower_bound(f.sorted.begin(), f.sorted.end(), ref, dos_less), ref);
    }
}

// Names for new host names, sorted: valid names claim themselves first
// (unless that name is another's alias that went; `chosen`: the DOS itself
// made the file under that name, which is then its own), the rest get
// aliases in turn.
void name_fresh(DosFolder& f, std::vector<std::pair<std::string, uint8_t>>& fresh, bool chosen = false) {
    std::sort(fresh.begin(), fresh.end());
    std::vector<std::size_t> need_alias;
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        std::string own = dos_own_name(fresh[i].first);
        if (!own.empty() && !f.by_dos.count(own) && (chosen || !kept_for_other(f, own, fresh[i].first, true)))
            add(f, std::move(fresh[i].first), std::move(own), fresh[i].second);
        else
            need_alias.push_back(i);
    }
    for (std::size_t i : need_alias) {
        std::string alias = make_alias(f, fresh[i].first);
        add(f, std::move(fresh[i].first), std::move(alias), fresh[i].second);
    }
}

void drop(DosFolder& f, const std::string& host) {
    auto it = f.by_host.find(host);
    if (it == f.by_host.end()) return;
    const std::string& dos = it->second.dos;
    const bool alias = dos != dos_own_name(host);
    f.gone[dos] = DosFolder::Gone{host, alias};
    if (alias) f.last_alias[host] = dos;
    auto d = f.by_dos.find(dos);
    if (f.sorted_ok) {
        DosNamedRef ref = &*d;
        auto at = std::lower_bound(f.sorted.begin(), f.sorted.end(), ref, dos_less);
        if (at != f.sorted.end() && *at == ref) f.sorted.erase(at);
    }
    f.by_dos.erase(d);
    f.by_host.erase(it);
}

int read_folder(int dirfd, DosFolder& f) {
    int fd = ::openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        int e = errno;
        ::close(fd);
        return e;
    }
    std::vector<std::pair<std::string, uint8_t>> fresh;
    std::set<std::string> hidden;
    const unsigned reading = ++f.readings;
    errno = 0;
    while (dirent* de = ::readdir(dir)) {
        if (de->d_name[0] == '.') {
            hidden.insert(de->d_name);  // "." and ".." as well; no prefix asked for matches them
        } else if (auto it = f.by_host.find(de->d_name); it != f.by_host.end()) {
            it->second.seen = reading;
            it->second.named->type = de->d_type;
        } else {
            fresh.emplace_back(de->d_name, de->d_type);
        }
        errno = 0;
    }
    int e = errno;
    ::closedir(dir);
    if (e) return e;

    // A vanished name takes its DOS name with it (kept for it); the others
    // keep theirs.
    std::vector<std::string> gone;
    for (const auto& [host, side] : f.by_host)
        if (side.seen != reading) gone.push_back(host);
    if (gone.size() + fresh.size() > 64) {  // sorted again at once when next asked for
        f.sorted_ok = false;
        f.sorted.clear();
    }
    for (const auto& host : gone) drop(f, host);
    f.by_host.reserve(f.by_host.size() + fresh.size());
    f.by_dos.reserve(f.by_dos.size() + fresh.size());
    name_fresh(f, fresh);
    f.hidden = std::move(hidden);
    return 0;
}

}  // namespace

int dos_folder_names(int dirfd, bool listing, DosFolder*& out) {
    struct stat sb;
    if (::fstat(dirfd, &sb) != 0) return errno;
    DosFolder& f = g_folders[{static_cast<uint64_t>(sb.st_dev), static_cast<uint64_t>(sb.st_ino)}];
    Stamp now;
    stamp_of(sb, now);
    bool again = listing && f.racy && ns_since(sb.st_ctim.tv_sec, sb.st_ctim.tv_nsec) >= RACY_NS;
    if (!f.valid || !same(f.stamp, now) || again) {
        f.valid = false;
        if (int e = read_folder(dirfd, f)) return e;
        // The status from before the reading: a change during it shows next time.
        record(f, sb);
    }
    out = &f;
    return 0;
}

const DosNamed* dos_folder_host(const DosFolder& folder, const std::string& dos) {
    auto it = folder.by_dos.find(dos);
    return it == folder.by_dos.end() ? nullptr : &it->second;
}

const std::vector<DosNamedRef>& dos_folder_entries(DosFolder& f) {
    if (!f.sorted_ok) {
        // Sorted by the first eight bytes held beside each entry, the rest of
        // the name only where those are equal: far fewer visits to the
        // entries themselves in a large folder.
        std::vector<std::pair<uint64_t, DosNamedRef>> keyed;
        keyed.reserve(f.by_dos.size());
        for (const auto& entry : f.by_dos) {
            uint64_t key = 0;
            for (std::size_t i = 0; i < 8; ++i)
                key = key << 8 | (i < entry.first.size() ? static_cast<uint8_t>(entry.first[i]) : 0);
            keyed.emplace_back(key, &entry);
        }
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : dos_less(a.second, b.second);
        });
        f.sorted.clear();
        f.sorted.reserve(keyed.size());
        for (const auto& k : keyed) f.sorted.push_back(k.second);
        f.sorted_ok = true;
    }
    return f.sorted;
}

std::vector<std::string> dos_folder_hidden(const DosFolder& folder, const std::string& prefix) {
    std::vector<std::string> out;
    for (auto it = folder.hidden.lower_bound(prefix); it != folder.hidden.end() && it->rfind(prefix, 0) == 0; ++it)
        out.push_back(*it);
    return out;
}

DosFolderChange dos_folder_before(int dirfd) {
    DosFolderChange c;
    struct stat sb;
    if (::fstat(dirfd, &sb) != 0) return c;
    c.dev = static_cast<uint64_t>(sb.st_dev);
    c.ino = static_cast<uint64_t>(sb.st_ino);
    stamp_of(sb, c.stamp);
    c.ok = true;
    return c;
}

void dos_folder_after(const DosFolderChange& change, int dirfd, const std::string& removed,
                      const std::string& added, uint8_t added_type) {
    if (!change.ok) return;
    auto it = g_folders.find({change.dev, change.ino});
    if (it == g_folders.end()) return;
    DosFolder& f = it->second;
    struct stat sb;
    if (!f.valid || !same(f.stamp, change.stamp) || ::fstat(dirfd, &sb) != 0) {
        f.valid = false;  // changed behind the DOS's back before: read it again
        return;
    }
    if (!removed.empty()) {
        if (removed[0] == '.')
            f.hidden.erase(removed);
        else
            drop(f, removed);
    }
    if (!added.empty()) {
        if (added[0] == '.') {
            f.hidden.insert(added);
        } else if (auto h = f.by_host.find(added); h != f.by_host.end()) {
            h->second.named->type = added_type;  // replaced: the name stays
        } else {
            std::vector<std::pair<std::string, uint8_t>> fresh{{added, added_type}};
            name_fresh(f, fresh, true);
        }
    }
    record(f, sb);
}

void dos_folders_reset() { g_folders.clear(); }

}  // namespace frakt
