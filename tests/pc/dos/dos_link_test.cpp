// The rename of a file alone (pc_frename): a plain file gets a free name on
// its drive through a descriptor of its own, so that a folder (or anything
// else) under the old name, even one swapped in while the rename runs, is
// never renamed. Each way the host allows is tried: a link from the
// descriptor, a link through /proc, and a copy where there are no hard links.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "harness/small_disk.h"
#include "pc/dos/dos_fixture.h"

namespace dos_test {
namespace {

enum class Way { Link, ThroughProc, Copy };
constexpr Way WAYS[] = {Way::Link, Way::ThroughProc, Way::Copy};
const char* way_name(Way w) { return w == Way::Link ? "link" : w == Way::ThroughProc ? "through /proc" : "copy"; }

class DosFrename : public DosTest {
protected:
    static void use(Way w) {
        pc_dos_refuse_empty_path(w == Way::ThroughProc);
        pc_dos_refuse_links(w == Way::Copy);
    }
    // Every path below dir with its kind and contents.
    static std::string tree(const fs::path& dir) {
        std::string out;
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
            out += e.path().lexically_relative(dir).string();
            const auto st = fs::symlink_status(e.path());
            if (fs::is_symlink(st)) out += "@";
            else if (fs::is_directory(st)) out += "/";
            else if (fs::is_regular_file(st)) out += "=" + get(e.path());
            else out += "|";
            out += " ";
        }
        return out;
    }
};

TEST_F(DosFrename, APlainFileGetsItsNewName) {
    for (const Way way : WAYS) {
        SCOPED_TRACE(way_name(way));
        fs::remove_all(c);
        fs::create_directories(c / "sub");
        const std::string picture(64001, '\x2A');
        put(c / "fraktmp.dat", picture);
        put(c / "mein bild.dat", "long name");
        ASSERT_EQ(::chmod((c / "fraktmp.dat").c_str(), 0640), 0);
        const timespec times[2] = {{1000000000, 0}, {1100000000, 500}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (c / "fraktmp.dat").c_str(), times, 0), 0);
        struct stat before {};
        ASSERT_EQ(::stat((c / "fraktmp.dat").c_str(), &before), 0);
        boot_ok();
        use(way);

        EXPECT_EQ(pc_frename("fraktmp.dat", "Bild.DAT"), 0);
        EXPECT_EQ(host_names(c), (std::set<std::string>{"bild.dat", "mein bild.dat", "sub"}));
        EXPECT_EQ(get(c / "bild.dat"), picture);
        struct stat after {};
        ASSERT_EQ(::stat((c / "bild.dat").c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, 0640u);
        EXPECT_EQ(after.st_mtim.tv_sec, 1100000000);
        EXPECT_EQ(after.st_nlink, 1u);
        if (way != Way::Copy) {
            EXPECT_EQ(after.st_ino, before.st_ino) << "the very file, not a copy";
        }
        EXPECT_EQ(names("*.*", 0x10), (std::set<std::string>{"BILD.DAT", "MEINBI~1.DAT", "SUB"}));

        // Into a folder, and by an alias.
        EXPECT_EQ(pc_frename("bild.dat", "sub\\x.dat"), 0);
        EXPECT_EQ(get(c / "sub" / "x.dat"), picture);
        EXPECT_EQ(pc_frename("MEINBI~1.DAT", "C:\\SUB\\KURZ.DAT"), 0);
        EXPECT_EQ(get(c / "sub" / "kurz.dat"), "long name");
        EXPECT_EQ(host_names(c), (std::set<std::string>{"sub"}));
        EXPECT_EQ(names("SUB\\*.*", 0), (std::set<std::string>{"KURZ.DAT", "X.DAT"}));
        pc_shutdown();
    }
}

// What is not a plain file, or a name that is taken, invalid or elsewhere:
// the rename fails and nothing changes.
TEST_F(DosFrename, WhatCannotBeRenamedStaysAsItIs) {
    const struct {
        const char* from;
        const char* to;
    } cases[] = {
        {"nosuch.dat", "bild.dat"},    {"ordner", "bild.dat"},       {"pipe.dat", "bild.dat"},
        {"link.dat", "bild.dat"},      {"fraktmp.dat", "ziel.dat"},  {"fraktmp.dat", "ZIEL.DAT"},
        {"fraktmp.dat", "ordner"},     {"fraktmp.dat", "fraktmp.dat"}, {"fraktmp.dat", "nul"},
        {"fraktmp.dat", "prn.dat"},    {"fraktmp.dat", "a:bild.dat"}, {"fraktmp.dat", "nix\\bild.dat"},
        {"fraktmp.dat", "a*b"},        {"fraktmp.dat", ""},          {"con", "bild.dat"},
        {"fraktmp.dat", "ordner\\..\\..\\bild.dat"},
    };
    put(c / "fraktmp.dat", "picture");
    put(c / "ziel.dat", "old");
    put(c / "ordner" / "inhalt.txt", "mine");
    ASSERT_EQ(::mkfifo((c / "pipe.dat").c_str(), 0600), 0);
    fs::create_symlink("ziel.dat", c / "link.dat");
    const std::string before = tree(c);
    boot_ok();
    for (const auto& k : cases) {
        EXPECT_EQ(pc_frename(k.from, k.to), -1) << k.from << " -> " << k.to;
        EXPECT_EQ(tree(c), before) << k.from << " -> " << k.to;
    }
}

// Another program exchanges the file and a folder under the two names as
// fast as it can while the renames run: a folder is never renamed, whichever
// way the file gets its name.
TEST_F(DosFrename, AFolderSwappedInIsNeverRenamed) {
    const fs::path work = c / "fraktmp.dat", folder = c / "ordner";
    for (const Way way : WAYS) {
        SCOPED_TRACE(way_name(way));
        boot_ok();
        use(way);
        int renamed = 0;
        for (int round = 0; round < 200; ++round) {
            put(work, "picture");
            put(folder / "inhalt.txt", "mine");
            std::atomic<bool> stop{false};
            std::thread swapper([&] {
                while (!stop.load()) ::renameat2(AT_FDCWD, work.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE);
            });
            const std::string name = "b" + std::to_string(round) + ".dat";
            const int result = pc_frename("fraktmp.dat", name.c_str());
            stop = true;
            swapper.join();
            const fs::path saved = c / name;
            ASSERT_FALSE(fs::is_directory(saved)) << "round " << round << ": " << tree(c);
            if (result == 0) {
                ++renamed;
                EXPECT_EQ(get(saved), "picture");
            }
            const fs::path now = fs::is_directory(folder) ? folder : work;
            ASSERT_EQ(get(now / "inhalt.txt"), "mine") << "round " << round << ": " << tree(c);
            for (const auto& p : {work, folder, saved}) fs::remove_all(p);
        }
        EXPECT_GT(renamed, 0) << "the file was renamed when it stood there";
        pc_shutdown();
    }
}

// A folder that lets no name go keeps the old name too: the file is not
// renamed out of it (it would stand under both names). Into such a folder
// a file may go. Skipped without the flags.
TEST_F(DosFrename, NotOutOfAFolderThatKeepsItsNames) {
    const fs::path logs = c / "logs";
    put(logs / "fraktmp.dat", "in logs");
    put(c / "fraktmp.dat", "in c");
    FolderFlag flag(logs, FS_APPEND_FL);
    if (!flag.set()) GTEST_SKIP() << "no folder flags here (needs root and a file system that keeps them)";
    const std::string before = tree(c);
    boot_ok();
    for (const Way way : WAYS) {
        SCOPED_TRACE(way_name(way));
        use(way);
        EXPECT_EQ(pc_frename("logs\\fraktmp.dat", "bild.dat"), -1);
        EXPECT_EQ(tree(c), before);
    }
    EXPECT_EQ(pc_frename("fraktmp.dat", "logs\\bild.dat"), 0);
    EXPECT_EQ(get(logs / "bild.dat"), "in c");
    pc_shutdown();
    flag.clear();
}

// Without hard links the file is copied: a copy that does not fit is
// removed again, and the file stays under its old name.
TEST_F(DosFrename, ACopyThatDoesNotFitLeavesTheFile) {
    frakt_test::SmallDisk disk;
    const bool mounted = disk.mount(c, 96 * 1024);
    const std::string picture(64001, '\x2A');
    put(c / "fraktmp.dat", picture);
    if (!mounted) {
        ASSERT_TRUE(disk.limit_files(32768));
    }
    boot_ok();
    use(Way::Copy);
    EXPECT_EQ(pc_frename("fraktmp.dat", "bild.dat"), -1);
    EXPECT_EQ(host_names(c), (std::set<std::string>{"fraktmp.dat"})) << (mounted ? "tmpfs" : "file-size limit");
    EXPECT_EQ(get(c / "fraktmp.dat"), picture);
    EXPECT_EQ(names("*.*", 0), (std::set<std::string>{"FRAKTMP.DAT"}));
    pc_shutdown();
    disk.release();
}

}  // namespace
}  // namespace dos_test
