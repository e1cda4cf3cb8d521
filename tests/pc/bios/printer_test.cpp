// Printer BIOS 17h: ports mapped to host files, unmapped ports time out,
// host write errors show as I/O errors.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "pc/internal.h"

namespace fs = std::filesystem;

namespace {

// Drives the printer interrupt handler directly, without starting a whole PC, and compares its
// status byte with what lands in host files. init() hands the port mappings over as a made-up
// environment, call() then prints or asks for the status, and read() fetches the file. Each test
// works in a folder of its own, and the ports must be initialised before the first call.
class Printer : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep parallel runs apart; a folder left by an earlier run is
        // removed first.
        dir_ = fs::temp_directory_path() /
               ("frakt_printer_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::string error;
        init({}, error);  // closes the ports' files
        fs::remove_all(dir_);
    }

    bool init(std::map<std::string, std::string> env, std::string& error) {
        // Kept in a member because the getenv function below returns pointers into these strings,
        // which must outlive its call.
        env_ = std::move(env);
        PcConfig c;
        c.getenv = [this](const char* name) -> const char* {
            auto it = env_.find(name);
            // An absent variable gives null and an empty one gives "", so a test can tell the two
            // cases apart.
            return it == env_.end() ? nullptr : it->second.c_str();
        };
        return pc_printer_init(c, error);
    }

    static Regs call(uint8_t fn, uint16_t port, uint8_t ch = 0) {
        Regs r;
        // The function goes in AH, the character in AL and the port in DX, counted from 0: DX = 1
        // is LPT2.
        r.ax = static_cast<uint16_t>((fn << 8) | ch);
        r.dx = port;
        pc_printer_int(r);
        return r;
    }

    static std::string read(const fs::path& p) {
        // Binary mode, so that control bytes and line ends compare exactly as printed.
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir_;
    std::map<std::string, std::string> env_;
};

TEST_F(Printer, UnmappedAndMissingPortsTimeOut) {
    std::string error;
    ASSERT_TRUE(init({{"FRAKT_LPT2", (dir_ / "lpt2.txt").string()}}, error)) << error;
    // Only LPT2 is mapped. Ports 0 and 2 exist without a mapping, while 3 and FFFFh lie beyond the
    // last port; all must answer alike.
    struct Case { uint8_t fn; uint16_t port; } cases[] = {
        {0x00, 0}, {0x01, 0}, {0x02, 0}, {0x00, 2}, {0x02, 2},
        {0x00, 3}, {0x02, 3}, {0x02, 0xFFFF},
    };
    for (const auto& c : cases) {
        Regs r = call(c.fn, c.port, 'x');
        // The mask 29h picks the error bits: time-out (01h), I/O error (08h) and out of paper
        // (20h). Only the time-out may be set.
        EXPECT_EQ(r.ah() & 0x29, 0x01) << "function " << int(c.fn) << " port " << c.port;
        if (c.fn == 0) {
            EXPECT_EQ(r.al(), 'x');
        }
    }
    EXPECT_FALSE(fs::exists(dir_ / "lpt2.txt"));  // nothing printed there
}

TEST_F(Printer, MappedPortAppendsEveryByteAndAnswersReady) {
    fs::path file = dir_ / "druck.txt";
    { std::ofstream(file, std::ios::binary) << "alt\n"; }
    // The text already in the file has to survive, which shows that the port appends rather than
    // truncates.
    std::string error;
    ASSERT_TRUE(init({{"FRAKT_LPT2", file.string()}}, error)) << error;
    EXPECT_EQ(call(0x02, 1).ah(), 0x90);
    EXPECT_EQ(call(0x01, 1).ah(), 0x90);
    // The literal is split after \xE1 because the following e would be read as another hex digit.
    // The length 9 is given since the text contains a zero byte.
    const std::string text = std::string("Gr\x81\xE1" "e\r\n\0\xFF", 9);
    for (char c : text) {
        Regs r = call(0x00, 1, static_cast<uint8_t>(c));
        // 90h is not busy (80h) plus selected (10h), with no error bit.
        EXPECT_EQ(r.ah(), 0x90);
        EXPECT_EQ(r.ah() & 0x29, 0);
        EXPECT_EQ(r.al(), static_cast<uint8_t>(c));
    }
    // The port is still open here, so each byte must have reached the file without waiting for a
    // close.
    EXPECT_EQ(read(file), "alt\n" + text);
    EXPECT_EQ(call(0x00, 0, 'y').ah(), 0x01);  // LPT1 is not mapped
}

TEST_F(Printer, FileIsCreatedAtFirstUseOnly) {
    fs::path file = dir_ / "lpt1.prn";
    std::string error;
    ASSERT_TRUE(init({{"FRAKT_LPT1", file.string()}, {"FRAKT_LPT3", ""}}, error)) << error;
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(call(0x00, 0, 'A').ah(), 0x90);
    EXPECT_EQ(read(file), "A");
    EXPECT_EQ(call(0x02, 2).ah(), 0x01);  // empty mapping: not attached
}

TEST_F(Printer, WriteErrorsAreIoErrors) {
    fs::path sub = dir_ / "weg";
    fs::create_directories(sub);
    std::string error;
    // /dev/full opens normally and fails on writing, so the first port tests the write and the
    // second, whose folder is removed below, the late opening.
    ASSERT_TRUE(init({{"FRAKT_LPT1", "/dev/full"}, {"FRAKT_LPT2", (sub / "x.prn").string()}}, error)) << error;
    EXPECT_EQ(call(0x00, 0, 'A').ah() & 0x29, 0x08);  // disk full
    fs::remove_all(sub);  // the folder went away before the first print
    EXPECT_EQ(call(0x00, 1, 'A').ah() & 0x29, 0x08);
    // A status query shows the error too, and neither call may create the folder again.
    EXPECT_EQ(call(0x02, 1).ah() & 0x29, 0x08);
    EXPECT_FALSE(fs::exists(sub));
}

TEST_F(Printer, BadMappingsAreStartUpErrors) {
    struct Case { const char* var; std::string path; const char* says; } cases[] = {
        {"FRAKT_LPT1", (dir_ / "nix" / "lpt1.txt").string(), "does not exist"},
        {"FRAKT_LPT3", dir_.string(), "folder"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(init({{c.var, c.path}}, error)) << c.var;
        // The message has to name the variable as well as the reason, so the user knows which
        // mapping to correct.
        EXPECT_NE(error.find(c.var), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    EXPECT_FALSE(fs::exists(dir_ / "nix"));
}

TEST_F(Printer, OtherFunctionsLeaveTheRegistersAlone) {
    std::string error;
    ASSERT_TRUE(init({}, error));
    Regs r;
    r.ax = 0x0341;
    r.dx = 0;
    pc_printer_int(r);
    EXPECT_EQ(r.ax, 0x0341);
}

}  // namespace
