// Runs the program on the PC with a front end attached, the same way in every
// host program: whatever way the program ends, the last screen is shown and
// the front end gives the terminal, window or page back before the PC goes.
#include <exception>

#include "frontend/frontend.h"

namespace frakt {

int frontend_run(FrontEnd& frontend, const std::function<void()>& program, std::string& crash) {
    pc_set_frontend(&frontend);
    int status = 0;
    crash.clear();
    try {
        status = pc_run(program);
    } catch (const std::exception& e) {
        crash = e.what();
        status = 1;
    } catch (...) {
        crash = "unknown exception";
        status = 1;
    }
    try {
        pc_present_now();
    } catch (...) {
    }
    frontend.close();
    pc_set_frontend(nullptr);
    pc_shutdown();
    return status;
}

}  // namespace frakt
