// frakt-png [--square N] PICTURE [OUT.png]: turns a picture file of frakt
// (one mode byte, then one colour byte per pixel, row by row) into a PNG with
// the colours the PC shows in that mode, at the mode's size, or with --square
// as an N × N cut from the middle of the picture as its monitor showed it
// (the icons are made so). OUT defaults to the picture's name with the
// extension .png. An existing file is never replaced, and a failed run leaves
// no output behind.
//
// Exit status: 0 done (a short picture is drawn as far as it goes, with a
// warning), 1 the picture or the output was unusable, 2 wrong arguments.
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <frakt/pc/adapter.h>

#include "new_file.h"
#include "png_out.h"
#include "square.h"

namespace {

constexpr int EXIT_BAD = 1;
constexpr int EXIT_USAGE = 2;


int usage(std::FILE* to, int status) {
    std::fprintf(to,
                 "usage: frakt-png [--square N] PICTURE [OUT.png]\n"
                 "       frakt-png --help | --version\n"
                 "Turns a picture file of frakt (modes %s) into a PNG image.\n"
                 "OUT.png defaults to PICTURE with the extension .png; it must not exist yet.\n"
                 "--square N: an N x N picture (1 to %d) of the middle of the picture as shown.\n"
                 "See frakt-png(1).\n",
                 PC_PICTURE_MODE_LIST, SQUARE_MAX);
    return status;
}

// A whole decimal number from 1 to SQUARE_MAX, else 0.
int square_side(const char* text) {
    int n = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9' || c - text > 4) return 0;
        n = n * 10 + (*c - '0');
    }
    return n <= SQUARE_MAX ? n : 0;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "frakt-png: %s\n", message.c_str());
    return EXIT_BAD;
}

// "bild.dat" → "bild.png", "bild" → "bild.png"; only the last part of the
// path counts, and a leading dot is not an extension.
std::string default_output(const std::string& input) {
    const std::size_t slash = input.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = input.rfind('.');
    if (dot != std::string::npos && dot > start) return input.substr(0, dot) + ".png";
    return input + ".png";
}

// Reads at most limit bytes of the file.
bool read_head(const std::string& path, std::size_t limit, std::vector<uint8_t>& bytes, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st;
    if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        error = path + " is a folder, not a picture";
        return false;
    }
    bytes.resize(limit);
    std::size_t n = std::fread(bytes.data(), 1, limit, f);
    const bool failed = std::ferror(f);
    const int err = errno;
    std::fclose(f);
    if (failed) {
        error = "cannot read " + path + ": " + std::strerror(err);
        return false;
    }
    bytes.resize(n);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // A write past the file-size limit fails (EFBIG) as on a full disk: the
    // tool says so and removes its temporary file, instead of being ended in
    // the middle of the write.
    signal(SIGXFSZ, SIG_IGN);
    if (argc == 2 && (!std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "--help"))) return usage(stdout, 0);
    if (argc == 2 && !std::strcmp(argv[1], "--version")) {
        std::printf("frakt-png %s\n", FRAKT_VERSION);
        return 0;
    }
    int square = 0;
    char** args = argv + 1;
    int count = argc - 1;
    if (count >= 1 && !std::strcmp(args[0], "--square")) {
        if (count < 2 || !(square = square_side(args[1]))) {
            std::fprintf(stderr, "frakt-png: --square takes a side of 1 to %d pixels\n", SQUARE_MAX);
            return usage(stderr, EXIT_USAGE);
        }
        args += 2;
        count -= 2;
    }
    if (count < 1 || count > 2 || !*args[0] || (count == 2 && !*args[1])) return usage(stderr, EXIT_USAGE);
    // A picture whose name begins with a dash is given as ./-name.
    if (args[0][0] == '-') {
        std::fprintf(stderr, "frakt-png: unknown option %s\n", args[0]);
        return usage(stderr, EXIT_USAGE);
    }
    const std::string input = args[0];
    const std::string output = count == 2 ? args[1] : default_output(input);

    // One byte more than the largest picture, to notice a file that is longer.
    std::vector<uint8_t> file;
    std::string error;
    if (!read_head(input, PC_PICTURE_MAX_BYTES + 1, file, error)) return fail(error);
    if (file.empty()) return fail(input + " is empty, not a picture");

    const uint8_t mode = file[0];
    const PcVideoMode* info = pc_video_mode_info(mode);
    if (info && mode < 0x80 && info->text)
        return fail(input + ": mode " + std::to_string(mode) + " is a text mode; pictures are of the modes " +
                    PC_PICTURE_MODE_LIST);
    PcPicture decoded;
    if (!pc_picture_decode(file.data(), file.size(), decoded))
        return fail(input + ": mode " + std::to_string(mode) + " is not a picture mode (" + PC_PICTURE_MODE_LIST + ")");
    const std::size_t pixels = decoded.indexes.size();
    const std::size_t have = decoded.pixel_bytes;
    if (have < pixels)
        std::fprintf(stderr, "frakt-png: warning: %s is short: %zu of %zu pixel bytes; the rest is black\n",
                     input.c_str(), have, pixels);
    else if (have > pixels)
        std::fprintf(stderr, "frakt-png: warning: %s is longer than a picture of mode %d (%zu bytes); "
                     "the rest is ignored\n", input.c_str(), mode, pixels + 1);

    PngPicture picture;
    picture.width = decoded.info->width;
    picture.height = decoded.info->height;
    picture.indexes = decoded.indexes.data();
    picture.palette = decoded.palette;
    picture.colors = decoded.info->colors;
    picture.display_w = 4;
    picture.display_h = 3;
    std::vector<uint8_t> square_rgb;
    if (square) picture = square_picture(picture, square, square_rgb);

    NewFile out;
    if (!new_file_begin(out, output, error)) return fail(error);
    if (!png_out_write(out.stream, picture, error)) {
        new_file_abandon(out);
        return fail("cannot write " + output + ": " + error);
    }
    if (!new_file_commit(out, error)) return fail(error);
    return 0;
}
