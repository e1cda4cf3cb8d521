// Nothing outside a drive's folder can be reached: not by "..", not by
// symbolic links that lead out, not by host-looking names. Links that stay
// inside work. Every case runs twice: with the kernel's beneath-only
// resolution, and with the DOS's own walk used where the kernel has none.
#include "pc/dos/dos_beneath.h"
#include "pc/dos/dos_fixture.h"

namespace dos_test {
namespace {

using Names = std::set<std::string>;

// The bool parameter picks the resolver: false for the kernel's, true for the DOS's own walk. Both
// must give the same results, so no expectation below depends on it.
class DosConfine : public DosTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        DosTest::SetUp();
        pc_dos_walk_beneath(GetParam());
        put(outside / "secret.txt", "secret");
        fs::create_directories(c / "sub");
        put(c / "sub" / "data.txt", "data");
        put(c / "other" / "o.txt", "o");
        fs::create_directory_symlink("/etc", c / "etc");
        fs::create_directory_symlink("../outside", c / "out");
        fs::create_symlink("../outside/secret.txt", c / "outfile");
        // The target doesn't exist, so a create that followed this link would make new.dat
        // outside, where expect_outside_untouched would find it.
        fs::create_symlink("../outside/new.dat", c / "dangling");
        fs::create_symlink("loop", c / "loop");
        fs::create_directory_symlink(c / "sub", c / "absin");  // absolute, even though it points inside
        fs::create_directory_symlink("sub", c / "inlink");
        // From sub this leads to c/other. That is inside C: but outside a drive mapped to c/sub,
        // which the last test relies on.
        fs::create_directory_symlink("../other", c / "sub" / "sibling");
        fs::create_directory_symlink("../../outside", c / "sub" / "up2");
    }
    void TearDown() override {
        // The choice is made through a free function and not kept in the fixture, so it is put
        // back for whatever test runs next.
        pc_dos_walk_beneath(false);
        DosTest::TearDown();
    }
    void expect_outside_untouched() {
        // The set of names shows files added, removed or renamed, and the contents show a
        // truncation or overwrite.
        EXPECT_EQ(host_names(outside), (Names{"secret.txt"}));
        EXPECT_EQ(get(outside / "secret.txt"), "secret");
    }
};

TEST_P(DosConfine, LinksLeadingOutAreNotListed) {
    boot_ok();
    // Of the nine entries in the folder only three remain. Links that lead out, loop, dangle or
    // have an absolute target are left out as if they weren't there.
    EXPECT_EQ(names("*.*", 0x10), (Names{"SUB", "OTHER", "INLINK"}));
    EXPECT_EQ(names("sub\\*.*", 0x10), (Names{".", "..", "DATA.TXT", "SIBLING"}));
}

TEST_P(DosConfine, NothingOutsideCanBeRead) {
    boot_ok();
    const char* paths[] = {
        "OUTFILE",
        "OUT\\SECRET.TXT",
        "SUB\\UP2\\SECRET.TXT",
        "ETC\\PASSWD",
        "/etc/passwd",
        "..\\OUTSIDE\\SECRET.TXT",
        "\\..\\OUTSIDE\\SECRET.TXT",
        "SUB\\..\\..\\OUTSIDE\\SECRET.TXT",
        "ABSIN\\DATA.TXT",
        "LOOP",
        "DANGLING",
    };
    // Handles and streams are both tried, since each is a way for a program to open a file.
    for (const char* p : paths) {
        EXPECT_LT(open(p, 0), 0) << p;
        EXPECT_EQ(pc_fopen(p, "rb"), nullptr) << p;
    }
}

TEST_P(DosConfine, NothingOutsideCanBeListedOrEntered) {
    boot_ok();
    const char* dirs[] = {"OUT", "ETC", "SUB\\UP2", "ABSIN", "..", "\\..", "LOOP"};
    for (const char* d : dirs) {
        EXPECT_EQ(chdir(d), 3) << d;
        std::string wanted = std::string(d) + "\\*.*";
        // Starting from 0 makes sure that the 3, path not found, was set by this search.
        uint16_t e = 0;
        EXPECT_TRUE(names(wanted.c_str(), 0x10, &e).empty()) << d;
        EXPECT_EQ(e, 3) << d;
    }
    // A refused change must leave the current directory where it was, here the root.
    EXPECT_EQ(getcwd(), "");
}

TEST_P(DosConfine, NothingOutsideCanBeWrittenOrRemoved) {
    boot_ok();
    EXPECT_LT(create("OUT\\NEW.DAT"), 0);
    EXPECT_LT(create("DANGLING"), 0);    // would create ../outside/new.dat
    EXPECT_LT(create("OUTFILE"), 0);     // would truncate the secret
    EXPECT_LT(open("OUTFILE", 2), 0);
    EXPECT_EQ(pc_fopen("OUTFILE", "w+b"), nullptr);
    EXPECT_EQ(pc_fopen("OUT\\NEW.DAT", "wb"), nullptr);
    EXPECT_EQ(pc_fopen("SUB\\UP2\\NEW.DAT", "ab"), nullptr);
    // The source is a good file and only the target leads out, so this tests the check on the
    // second name.
    EXPECT_NE(rename("SUB\\DATA.TXT", "OUT\\DATA.TXT"), 0);
    EXPECT_NE(rename("SUB\\DATA.TXT", "SUB\\UP2\\DATA.TXT"), 0);
    EXPECT_NE(rename("OUTFILE", "MINE.TXT"), 0);
    EXPECT_NE(remove("OUTFILE"), 0);
    EXPECT_NE(remove("OUT\\SECRET.TXT"), 0);
    expect_outside_untouched();
    EXPECT_EQ(get(c / "sub" / "data.txt"), "data");
    // Removing or renaming a link that leads out is refused too, so the link itself must still be
    // there.
    EXPECT_TRUE(fs::is_symlink(c / "outfile"));
    EXPECT_TRUE(fs::is_symlink(c / "dangling"));
}

TEST_P(DosConfine, LinksThatStayInsideWork) {
    boot_ok();
    EXPECT_EQ(slurp("INLINK\\DATA.TXT"), "data");
    EXPECT_EQ(slurp("SUB\\SIBLING\\O.TXT"), "o");
    EXPECT_EQ(names("sub\\sibling\\*.*", 0), (Names{"O.TXT"}));
    // INLINK leads to c/sub, but the DOS keeps the name the program used. From there SIBLING leads
    // to c/other, whose host parent is c. Following the host's ".." would therefore end at the
    // root and not at INLINK.
    ASSERT_EQ(chdir("INLINK"), 0);
    EXPECT_EQ(getcwd(), "INLINK");
    int h = create("NEW.DAT");
    ASSERT_GE(h, 0);
    EXPECT_EQ(write(h, "n", 1), 1);
    close(h);
    EXPECT_EQ(get(c / "sub" / "new.dat"), "n");
    // ".." goes back the way the program came, not to the link's target's parent.
    ASSERT_EQ(chdir("SIBLING"), 0);
    ASSERT_EQ(chdir(".."), 0);
    EXPECT_EQ(getcwd(), "INLINK");
    // Both DOS paths lead to the same host folder, so this is a rename within c/sub reached by two
    // names.
    EXPECT_EQ(rename("\\SUB\\NEW.DAT", "\\INLINK\\MOVED.DAT"), 0);
    EXPECT_EQ(get(c / "sub" / "moved.dat"), "n");
    expect_outside_untouched();
}

TEST_P(DosConfine, ADriveMappedToASubfolderEndsThere) {
    // The mapping has to be in place before boot_ok, because the drives are set up from it at the
    // start.
    env["FRAKT_DRIVE_D"] = (c / "sub").string();
    boot_ok();
    EXPECT_EQ(slurp("D:DATA.TXT"), "data");
    EXPECT_EQ(chdir("D:.."), 3);
    EXPECT_LT(open("D:..\\OTHER\\O.TXT", 0), 0);
    EXPECT_LT(open("D:SIBLING\\O.TXT", 0), 0);  // inside C:, but outside D:
    // SIBLING and UP2 both climb above c/sub, so neither is listed here, although C: shows
    // SIBLING.
    EXPECT_EQ(names("D:*.*", 0x10), (Names{"DATA.TXT"}));
}

// The suffix in the test's name tells which resolver failed.
INSTANTIATE_TEST_SUITE_P(Resolution, DosConfine, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Walk" : "Kernel"; });

}  // namespace
}  // namespace dos_test
