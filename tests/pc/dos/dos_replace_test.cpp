// A file that takes another's place in one step (pc_freplace): the old file
// stays whole until the new one is complete, links are replaced and never
// written through, a failed write leaves neither file, and hidden files left
// by a killed writer go with the next one.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "harness/small_disk.h"
#include "pc/dos/dos_fixture.h"

namespace dos_test {
namespace {

class DosReplace : public DosTest {
protected:
    // The hidden names of a folder.
    static std::set<std::string> hidden(const fs::path& dir) {
        std::set<std::string> out;
        for (const auto& n : host_names(dir))
            if (n[0] == '.') out.insert(n);
        return out;
    }
    static std::string picture(std::size_t n, char seed) {
        std::string s(n, '\0');
        for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i * 7);
        return s;
    }
    // Writes bytes through a replacing stream; pc_fclose's result.
    static int replace(const char* name, const std::string& bytes, PcFile** open_stream = nullptr) {
        PcFile* f = pc_freplace(name);
        if (!f) return -2;
        pc_fwrite(bytes.data(), 1, bytes.size(), f);
        if (open_stream) {
            *open_stream = f;
            return 0;
        }
        return pc_fclose(f);
    }
    void writers_in_one_folder(bool unnamed);
};

// Both ways of making the new file: without a name until it is complete
// (where the file system has unnamed files), or under a hidden one.
TEST_F(DosReplace, TheOldFileStaysWholeUntilTheNewOneIsClosed) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "hidden name");
        fs::remove_all(c);
        put(c / "fraktmp.dat", "old picture");
        boot_ok();
        pc_dos_refuse_tmpfile(!unnamed);
        PcFile* f = nullptr;
        ASSERT_EQ(replace("FRAKTMP.DAT", picture(64001, 3), &f), 0);
        EXPECT_EQ(get(c / "fraktmp.dat"), "old picture");
        EXPECT_EQ(hidden(c).size(), unnamed ? 0u : 1u);
        EXPECT_EQ(names("*.*", 0x10), (std::set<std::string>{"FRAKTMP.DAT"})) << "the file in the making is not shown";
        EXPECT_EQ(pc_fclose(f), 0);
        EXPECT_EQ(get(c / "fraktmp.dat"), picture(64001, 3));
        EXPECT_TRUE(hidden(c).empty());
        EXPECT_EQ(host_names(c), (std::set<std::string>{"fraktmp.dat"}));

        // A new name; and the stream reads back what it wrote.
        f = pc_freplace("sub.dat");
        ASSERT_NE(f, nullptr);
        pc_fwrite("abc", 1, 3, f);
        EXPECT_EQ(hidden(c).size(), unnamed ? 0u : 1u);
        EXPECT_FALSE(fs::exists(c / "sub.dat")) << "not named before it is complete";
        EXPECT_EQ(pc_fclose(f), 0);
        EXPECT_EQ(get(c / "sub.dat"), "abc");
        EXPECT_EQ(slurp("SUB.DAT"), "abc");
        EXPECT_EQ(names("*.*", 0x10), (std::set<std::string>{"FRAKTMP.DAT", "SUB.DAT"}));
        pc_shutdown();
    }
}

TEST_F(DosReplace, LinksAreReplacedNeverWrittenThrough) {
    struct Case {
        const char* name;
        void (*make)(const fs::path& c, const fs::path& outside);
    };
    const Case cases[] = {
        {"HardLinkOutside", [](const fs::path& c, const fs::path& o) { fs::create_hard_link(o / "mine.dat", c / "fraktmp.dat"); }},
        {"SymlinkOutside", [](const fs::path& c, const fs::path& o) { fs::create_symlink(o / "mine.dat", c / "fraktmp.dat"); }},
        {"SymlinkInside", [](const fs::path& c, const fs::path&) { fs::create_symlink("ziel.dat", c / "fraktmp.dat"); }},
        {"SymlinkToAFolder", [](const fs::path& c, const fs::path&) { fs::create_directory_symlink("sub", c / "fraktmp.dat"); }},
        {"DanglingSymlink", [](const fs::path& c, const fs::path&) { fs::create_symlink("nowhere", c / "fraktmp.dat"); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        fs::remove_all(c);
        fs::create_directories(c / "sub");
        put(outside / "mine.dat", "outside");
        put(c / "ziel.dat", "inside");
        k.make(c, outside);
        boot_ok();
        EXPECT_EQ(replace("fraktmp.dat", "new"), 0);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c / "fraktmp.dat")));
        EXPECT_EQ(fs::hard_link_count(c / "fraktmp.dat"), 1u);
        EXPECT_EQ(get(c / "fraktmp.dat"), "new");
        EXPECT_EQ(get(outside / "mine.dat"), "outside");
        EXPECT_EQ(get(c / "ziel.dat"), "inside");
        EXPECT_TRUE(fs::is_directory(c / "sub"));
        EXPECT_TRUE(hidden(c).empty());
        pc_shutdown();
    }
}

TEST_F(DosReplace, AFolderAPipeOrADeviceIsNeverReplaced) {
    fs::create_directories(c / "fraktmp.dat");
    put(c / "fraktmp.dat" / "inner.txt", "mine");
    ASSERT_EQ(::mkfifo((c / "pipe.dat").c_str(), 0600), 0);
    boot_ok();
    for (const char* name : {"fraktmp.dat", "pipe.dat", "nul", "PRN.DAT", "com1", "nosuch\\x.dat", "a*.dat", ""})
        EXPECT_EQ(pc_freplace(name), nullptr) << name;
    EXPECT_EQ(get(c / "fraktmp.dat" / "inner.txt"), "mine");
    EXPECT_EQ(host_names(c), (std::set<std::string>{"fraktmp.dat", "pipe.dat"}));
}

TEST_F(DosReplace, AFailedWriteLeavesNeitherFile) {
    // An I/O error in the middle: the critical-error handler (none) fails it.
    put(c / "fraktmp.dat", "old picture");
    boot_ok();
    PcFile* f = pc_freplace("fraktmp.dat");
    ASSERT_NE(f, nullptr);
    const std::string row(320, 'x');
    for (int y = 0; y < 20; ++y) pc_fwrite(row.data(), 1, row.size(), f);
    pc_dos_raise_crit_next(0x1B02, 0x000A);  // a write fault on C:
    for (int y = 0; y < 20; ++y) pc_fwrite(row.data(), 1, row.size(), f);
    EXPECT_EQ(pc_fclose(f), -1);
    EXPECT_EQ(host_names(c), (std::set<std::string>{}));

    // The device fails as the new file is made.
    put(c / "fraktmp.dat", "old picture");
    pc_dos_raise_crit_next(0x1B02, 0x000A);
    EXPECT_EQ(pc_freplace("fraktmp.dat"), nullptr);
    EXPECT_EQ(host_names(c), (std::set<std::string>{}));
}

// With every handle taken the new file is not begun: the old one stays and
// nothing hidden is left.
TEST_F(DosReplace, WithoutAFreeHandleNothingIsBegun) {
    put(c / "fraktmp.dat", "old picture");
    boot_ok();
    std::vector<int> held;
    for (int h; (h = open("fraktmp.dat", 0)) >= 0;) held.push_back(h);
    ASSERT_EQ(held.size(), 15u);
    EXPECT_EQ(pc_freplace("fraktmp.dat"), nullptr);
    EXPECT_EQ(host_names(c), (std::set<std::string>{"fraktmp.dat"}));
    for (int h : held) close(h);
    EXPECT_EQ(replace("fraktmp.dat", "new"), 0);
    EXPECT_EQ(get(c / "fraktmp.dat"), "new");
}

// Where the file system refuses the no-replace flag, a new name is still
// taken, with a link and the removal of the hidden name.
TEST_F(DosReplace, ANewNameIsTakenWithoutTheNoReplaceFlag) {
    boot_ok();
    pc_dos_refuse_noreplace(true);
    pc_dos_refuse_tmpfile(true);
    EXPECT_EQ(replace("fraktmp.dat", "new"), 0);
    EXPECT_EQ(get(c / "fraktmp.dat"), "new");
    EXPECT_EQ(host_names(c), (std::set<std::string>{"fraktmp.dat"}));
}

// A file that appears under a free name while the new one is written is
// neither replaced nor, when the new file then fails, removed.
TEST_F(DosReplace, WhatAppearsMeanwhileIsLeftAlone) {
    boot_ok();
    PcFile* f = pc_freplace("fraktmp.dat");
    ASSERT_NE(f, nullptr);
    pc_fwrite("new", 1, 3, f);
    put(c / "fraktmp.dat", "someone else's");
    EXPECT_EQ(pc_fclose(f), -1);
    EXPECT_EQ(get(c / "fraktmp.dat"), "someone else's");
    EXPECT_EQ(host_names(c), (std::set<std::string>{"fraktmp.dat"}));

    // Replaced by another file while the new one failed: that one stays.
    f = pc_freplace("fraktmp.dat");
    ASSERT_NE(f, nullptr);
    fs::remove(c / "fraktmp.dat");
    put(c / "fraktmp.dat", "newer still");
    pc_dos_raise_crit_next(0x1B02, 0x000A);
    pc_fwrite(std::string(600, 'x').data(), 1, 600, f);
    EXPECT_EQ(pc_fclose(f), -1);
    EXPECT_EQ(get(c / "fraktmp.dat"), "newer still");
    EXPECT_EQ(host_names(c), (std::set<std::string>{"fraktmp.dat"}));
}

TEST_F(DosReplace, AFullDiskLeavesNeitherFile) {
    frakt_test::SmallDisk disk;
    const bool mounted = disk.mount(c, 96 * 1024);
    put(c / "fraktmp.dat", picture(64001, 1));
    put(c / "other.dat", "kept");
    if (!mounted) {
        ASSERT_TRUE(disk.limit_files(32768));
    }
    boot_ok();
    PcFile* f = pc_freplace("fraktmp.dat");
    ASSERT_NE(f, nullptr);
    const std::string pic = picture(64001, 2);
    EXPECT_LT(pc_fwrite(pic.data(), 1, pic.size(), f), pic.size());
    EXPECT_EQ(pc_fclose(f), -1);
    EXPECT_EQ(host_names(c), (std::set<std::string>{"other.dat"})) << (mounted ? "tmpfs" : "file-size limit");
    // With the old picture gone there is room again.
    EXPECT_EQ(replace("fraktmp.dat", pic), 0);
    EXPECT_EQ(get(c / "fraktmp.dat"), pic);
    pc_shutdown();
    disk.release();
}

TEST_F(DosReplace, HiddenFilesOfAKilledWriterGoWithTheNextOne) {
    put(c / ".fraktmp.dat.frakt-k1ll3d", "stray");
    put(c / ".fraktmp.dat.frakt-s3c0nd", "stray");
    put(c / ".fraktmp.dat.frakt-h0ld3n", "being written");
    put(c / ".fraktmp.dat.backup", "not ours");
    put(c / ".bild.dat.frakt-0th3rs", "of another name");
    fs::create_directories(c / ".fraktmp.dat.frakt-f0ld3r");
    // A writer still at work holds its file.
    int held = ::open((c / ".fraktmp.dat.frakt-h0ld3n").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    boot_ok();
    EXPECT_EQ(names("*.*", 0x10), (std::set<std::string>{})) << "hidden files are not shown";
    EXPECT_EQ(replace("fraktmp.dat", "new"), 0);
    ::close(held);
    EXPECT_EQ(host_names(c), (std::set<std::string>{"fraktmp.dat", ".fraktmp.dat.frakt-h0ld3n", ".fraktmp.dat.backup",
                                                     ".bild.dat.frakt-0th3rs", ".fraktmp.dat.frakt-f0ld3r"}));
    // Strays that appear while the PC runs are found too.
    put(c / ".fraktmp.dat.frakt-l4t3r0", "stray");
    EXPECT_EQ(replace("fraktmp.dat", "newer"), 0);
    EXPECT_FALSE(fs::exists(c / ".fraktmp.dat.frakt-l4t3r0"));
    EXPECT_FALSE(fs::exists(c / ".fraktmp.dat.frakt-h0ld3n")) << "no longer held";
    EXPECT_EQ(get(c / "fraktmp.dat"), "newer");
}

// Several programs drawing into one folder: each one's stray removal runs
// while the others make their new files, and must never take one of them.
// Every write of every program lands.
TEST_F(DosReplace, WritersInOneFolderNeverTakeEachOthersFile) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "hidden name");
        writers_in_one_folder(unnamed);
    }
}

void DosReplace::writers_in_one_folder(bool unnamed) {
    constexpr int WRITERS = 8, ROUNDS = 400;
    put(c / "fraktmp.dat", "old picture");
    std::vector<pid_t> children;
    for (int w = 0; w < WRITERS; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::string error;
            if (!pc_init(config(), error)) ::_exit(255);
            pc_dos_refuse_tmpfile(!unnamed);
            const std::string pic = picture(4096, static_cast<char>(w));
            int lost = 0;
            for (int i = 0; i < ROUNDS; ++i)
                if (replace("fraktmp.dat", pic) != 0) ++lost;
            pc_shutdown();
            ::_exit(std::min(lost, 254));
        }
        children.push_back(pid);
    }
    int lost = 0;
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 255) << "a writer could not start its PC";
        lost += WEXITSTATUS(status);
    }
    EXPECT_EQ(lost, 0) << "of " << WRITERS * ROUNDS << " writes";
    EXPECT_EQ(get(c / "fraktmp.dat").size(), 4096u);
    EXPECT_TRUE(hidden(c).empty());
}

// A folder that lets no name go (append-only, immutable): a new file could
// never take the old one's place there, nor be removed, so none is begun;
// nothing is left behind. Needs a file system with the flags and the right
// to set them (root); skipped elsewhere.
TEST_F(DosReplace, AFolderThatKeepsEveryNameGetsNoNewFile) {
    const struct {
        const char* name;
        int flag;
        bool old_file;
    } cases[] = {
        {"AppendOnlyReplacing", FS_APPEND_FL, true},
        {"AppendOnlyNewName", FS_APPEND_FL, false},
        {"ImmutableReplacing", FS_IMMUTABLE_FL, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const fs::path logs = c / "logs";
        fs::create_directories(logs);
        if (k.old_file) put(logs / "fraktmp.dat", "old picture");
        FolderFlag flag(logs, k.flag);
        if (!flag.set()) GTEST_SKIP() << "no folder flags here (needs root and a file system that keeps them)";
        const std::set<std::string> before = host_names(logs);
        boot_ok();
        ASSERT_EQ(chdir("LOGS"), 0);
        EXPECT_EQ(pc_freplace("fraktmp.dat"), nullptr);
        EXPECT_EQ(host_names(logs), before);
        if (k.old_file) {
            EXPECT_EQ(get(logs / "fraktmp.dat"), "old picture");
        }
        pc_shutdown();
        flag.clear();
        fs::remove_all(logs);
    }
}

// Only what a writer makes is taken for a stray: a plain file named exactly
// ".NAME.frakt-" and six of its letters and digits. Anything else that
// merely starts so is someone's own and stays, as does what is not a file.
TEST_F(DosReplace, OnlyHiddenFilesOfTheExactFormAreStrays) {
    enum Kind { File, Pipe, Link, Folder };
    const struct {
        const char* name;
        Kind kind;
        bool stray;
    } cases[] = {
        {".fraktmp.dat.frakt-abc123", File, true},
        {".fraktmp.dat.frakt-my notes.txt", File, false},
        {".fraktmp.dat.frakt-", File, false},
        {".fraktmp.dat.frakt-abc12", File, false},
        {".fraktmp.dat.frakt-abc1234", File, false},
        {".fraktmp.dat.frakt-ABC123", File, false},
        {".fraktmp.dat.frakt-ab.123", File, false},
        {".fraktmp.dat.frakt-ab c12", File, false},
        {".fraktmp.dat.frakt-p1p3ab", Pipe, false},
        {".fraktmp.dat.frakt-l1nkab", Link, false},
        {".fraktmp.dat.frakt-d1rabc", Folder, false},
    };
    put(outside / "mine.dat", "outside");
    std::set<std::string> kept;
    for (const auto& k : cases) {
        const fs::path p = c / k.name;
        switch (k.kind) {
        case File: put(p, "x"); break;
        case Pipe: ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); break;
        case Link: fs::create_symlink(outside / "mine.dat", p); break;
        case Folder: fs::create_directories(p); break;
        }
        if (!k.stray) kept.insert(k.name);
    }
    boot_ok();
    EXPECT_EQ(replace("fraktmp.dat", "new"), 0);
    kept.insert("fraktmp.dat");
    EXPECT_EQ(host_names(c), kept);
    EXPECT_EQ(get(outside / "mine.dat"), "outside");
}

}  // namespace
}  // namespace dos_test
