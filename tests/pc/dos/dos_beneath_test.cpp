// The DOS's own walk beneath a drive's folder, for hosts without openat2: the
// errors it gives for each way out (the confinement tests run the DOS on it
// too), and the no-replace rename of such hosts.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pc/dos/dos_beneath.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own temporary tree: a root folder that stands for the drive, and beside it an
// outside folder holding the file no path may reach. Tests hand paths relative to root to the walk
// and compare plain errno values.
class DosBeneath : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char templ[] = "/tmp/frakt-beneath-XXXXXX";
        ASSERT_NE(::mkdtemp(templ), nullptr);
        base = templ;
        root_dir = base / "root";
        fs::create_directories(root_dir / "sub" / "deep");
        fs::create_directories(base / "outside");
        std::ofstream(root_dir / "sub" / "f.txt") << "f";
        std::ofstream(base / "outside" / "s.txt") << "s";
        fs::create_symlink("../outside/s.txt", root_dir / "out");
        fs::create_symlink("/etc/passwd", root_dir / "abs");
        // The two links name each other, so following either one can't end. The walk has to give
        // up with ELOOP.
        fs::create_symlink("a", root_dir / "b");
        fs::create_symlink("b", root_dir / "a");
        fs::create_symlink("sub/deep/../f.txt", root_dir / "in");
        fs::create_symlink("..", root_dir / "sub" / "up");
        fs::create_symlink(".", root_dir / "dot");
        // O_PATH gives a descriptor that can't read the folder but can serve as the start of a
        // walk.
        root = ::open(root_dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(root, 0);
    }
    void TearDown() override {
        ::close(root);
        fs::remove_all(base);
    }
    // errno of a failed open, 0 when it opened.
    int open_errno(const std::string& rel, int flags = O_RDONLY) {
        errno = 0;
        int fd = dos_beneath_open(root, rel, flags, 0644);
        // errno is taken before any other call can change it.
        if (fd < 0) return errno;
        ::close(fd);
        return 0;
    }
    fs::path base, root_dir;
    int root = -1;
};

TEST_F(DosBeneath, RefusesEveryWayOutAsTheKernelDoes) {
    // A path may climb as long as it stays below root. "sub/up/.." shows the limit: up leads from
    // sub back to root, and the last ".." then steps out, giving EXDEV.
    const struct {
        const char* rel;
        int flags;
        int err;
    } cases[] = {
        {"..", O_RDONLY | O_DIRECTORY, EXDEV},
        {"sub/../..", O_RDONLY | O_DIRECTORY, EXDEV},
        {"../outside/s.txt", O_RDONLY, EXDEV},
        {"out", O_RDONLY, EXDEV},
        {"out", O_WRONLY | O_CREAT | O_TRUNC, EXDEV},
        {"abs", O_RDONLY, EXDEV},
        {"sub/up/..", O_RDONLY | O_DIRECTORY, EXDEV},
        {"a", O_RDONLY, ELOOP},
        {"missing", O_RDONLY, ENOENT},
        {"missing/x", O_WRONLY | O_CREAT, ENOENT},
        {"sub/f.txt/x", O_RDONLY, ENOTDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rel);
        EXPECT_EQ(open_errno(c.rel, c.flags), c.err);
    }
    // One row opens the link with O_TRUNC. Had it been followed, the file would be empty and get()
    // would return end of file instead of 's'.
    EXPECT_EQ(std::ifstream(base / "outside" / "s.txt").get(), 's');
}

TEST_F(DosBeneath, LinksThatStayInsideAndNewFilesWork) {
    EXPECT_EQ(open_errno(""), 0);
    EXPECT_EQ(open_errno("sub/f.txt"), 0);
    EXPECT_EQ(open_errno("in"), 0);          // a link with ".." that stays inside
    EXPECT_EQ(open_errno("sub/up/sub/f.txt"), 0);
    EXPECT_EQ(open_errno("dot/sub/f.txt"), 0);
    // With O_EXCL success proves that this call made the file.
    EXPECT_EQ(open_errno("sub/new.dat", O_WRONLY | O_CREAT | O_EXCL), 0);
    EXPECT_TRUE(fs::exists(root_dir / "sub" / "new.dat"));
}

TEST_F(DosBeneath, RenameNeverReplaces) {
    int dir = dos_beneath_open(root, "sub", O_PATH | O_DIRECTORY, 0);
    ASSERT_GE(dir, 0);
    std::ofstream(root_dir / "sub" / "g.txt") << "g";
    // The result is the error number itself, not -1 with errno set.
    EXPECT_EQ(dos_beneath_rename(dir, "g.txt", dir, "f.txt"), EEXIST);
    EXPECT_EQ(std::ifstream(root_dir / "sub" / "f.txt").get(), 'f');
    EXPECT_EQ(dos_beneath_rename(dir, "g.txt", dir, "h.txt"), 0);
    EXPECT_TRUE(fs::exists(root_dir / "sub" / "h.txt"));
    EXPECT_FALSE(fs::exists(root_dir / "sub" / "g.txt"));
    EXPECT_EQ(dos_beneath_rename(dir, "gone.txt", dir, "x.txt"), ENOENT);
    ::close(dir);
}

}  // namespace
