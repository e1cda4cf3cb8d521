#include "base/data_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::filesystem::path test_program_folder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

struct LibraryFolder {
    explicit LibraryFolder(const std::string& folder) { data_file_set_library_folder(folder); }
    ~LibraryFolder() { data_file_set_library_folder(""); }
};

}  // namespace

// The places come in their order: beside the program, the data folder beside
// its folder, the library's installation the program was built against, the
// configured data folder; each once.
TEST(DataFiles, PlacesComeInTheirOrderEachOnce) {
    const std::filesystem::path program = test_program_folder();
    const std::string name = "frakt/default8x16.psf.gz";
    const std::vector<std::string> plain = data_file_places(name);
    ASSERT_GE(plain.size(), 2u);
    EXPECT_EQ(plain[0], (program / "share" / name).string());
    EXPECT_EQ(plain[1], (program.parent_path() / "share" / name).string());

    const LibraryFolder library("/opt/elsewhere/lib/../share");
    const std::vector<std::string> with = data_file_places(name);
    ASSERT_EQ(with.size(), plain.size() + 1);
    EXPECT_EQ(with[2], "/opt/elsewhere/share/" + name) << "after the program's places, normalised";
    EXPECT_EQ(with.back(), plain.back()) << "the configured folder stays last";

    // The library's folder where the program's own place already is: once.
    const LibraryFolder same((program / "share").string());
    EXPECT_EQ(data_file_places(name), plain);
}

// An absolute name is that file and no other; the first place that holds
// the file is the one found.
TEST(DataFiles, AbsoluteNamesAndTheFirstExistingPlace) {
    char folder[] = "/tmp/frakt-data-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/share/icons/x.png";
    std::filesystem::create_directories(std::string(folder) + "/share/icons");
    std::ofstream(file) << "png";
    EXPECT_EQ(data_file_places(file), std::vector<std::string>{file});
    EXPECT_EQ(data_file_find(file), file);
    EXPECT_EQ(data_file_find(file + ".missing"), "");
    {
        const LibraryFolder library(std::string(folder) + "/share");
        EXPECT_EQ(data_file_find("icons/x.png"), file) << "found in the library's folder";
    }
    EXPECT_EQ(data_file_find("icons/x.png"), "") << "not once the folder is forgotten";
    std::filesystem::remove_all(folder);
}
