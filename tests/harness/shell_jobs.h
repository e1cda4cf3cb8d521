// Jobs started from the command shell, for the tests that check that none of
// them outlives frakt's shell: the lines that start them (each job writes its
// pid into a file in the shell's folder) and a look at whether they live.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace frakt_test {

struct ShellJob {
    const char* what;
    const char* line;      // typed into an interactive sh, without the Enter
    const char* pid_file;  // written by the job, below the shell's folder
};

// A background job, one that ignores the hang-up, and a nohup job: all
// three belong to the shell's session and must not outlive it.
inline const std::vector<ShellJob>& shell_jobs_to_end() {
    static const std::vector<ShellJob> jobs = {
        {"background job", "sleep 1234 & echo $! >bg.pid", "bg.pid"},
        {"job ignoring SIGHUP", "(trap '' HUP; exec sleep 1235) & echo $! >ig.pid", "ig.pid"},
        {"nohup job", "nohup sleep 1236 >/dev/null 2>&1 & echo $! >nh.pid", "nh.pid"},
    };
    return jobs;
}

// A job that starts a session of its own: not the shell's business.
inline const ShellJob& shell_job_own_session() {
    static const ShellJob job = {"job in a session of its own",
                                 "setsid sh -c 'echo $$ >own.pid; exec sleep 1237' &", "own.pid"};
    return job;
}

// The pid a job wrote, 0 while there is none yet.
inline pid_t shell_job_pid(const std::filesystem::path& dir, const ShellJob& job) {
    std::ifstream in(dir / job.pid_file);
    long pid = 0;
    if (!(in >> pid) || pid <= 1) return 0;
    return pid_t(pid);
}

// Whether the process still lives (a zombie does not).
inline bool process_alive(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return false;
    const std::size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z' &&
           stat[paren + 2] != 'X';
}

// Waits up to ms for the process to be gone.
inline bool process_gone_within(pid_t pid, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (process_alive(pid)) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Kills a job a failed test left running (only if it is still a sleep).
inline void shell_job_cleanup(pid_t pid) {
    if (pid <= 1 || !process_alive(pid)) return;
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
    std::string name;
    std::getline(in, name, '\0');
    if (name == "sleep") ::kill(pid, SIGKILL);
}

}  // namespace frakt_test
