// What emscripten's C library declares but does not have, for the PC's
// files that use it (browser build only).
#ifdef __EMSCRIPTEN__
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

extern "C" {

// No eventfd: the PC then wakes a sleeping program through the front end's
// wait alone, which the page's input ends.
int eventfd(unsigned int, int) {
    errno = ENOSYS;
    return -1;
}

// Random bytes from the browser's crypto.getRandomValues, by getentropy's
// pieces of at most 256 bytes.
ssize_t getrandom(void* buf, std::size_t length, unsigned int) {
    auto* out = static_cast<unsigned char*>(buf);
    std::size_t done = 0;
    while (done < length) {
        const std::size_t n = length - done < 256 ? length - done : 256;
        if (::getentropy(out + done, n) != 0) return done ? static_cast<ssize_t>(done) : -1;
        done += n;
    }
    return static_cast<ssize_t>(done);
}

}  // extern "C"
#endif
