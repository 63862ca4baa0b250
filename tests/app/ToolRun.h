#pragma once
// Runs a built program (bin/kart, bin/servertool) as a child process, headless, with its own data
// folder: its status and its stdout (stderr dropped).

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace app_tests {

namespace fs = std::filesystem;

struct ToolRun {
    int status = -1;
    std::string out;
};

inline fs::path binFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// Runs bin/`program` with `args`, headless, its data under `dataHome`; stdout kept, stderr
// dropped.
inline ToolRun runTool(const std::string& program, const std::vector<std::string>& args, const fs::path& dataHome) {
    const fs::path out = dataHome / (program + "-stdout.txt");
    const fs::path exe = binFolder() / program;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int nullFd = ::open("/dev/null", O_WRONLY);
        if (outFd < 0 || nullFd < 0 || ::dup2(outFd, 1) < 0 || ::dup2(nullFd, 2) < 0) _exit(127);
        ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        std::vector<char*> argv;
        const std::string path = exe.string();
        argv.push_back(const_cast<char*>(path.c_str()));
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(path.c_str(), argv.data());
        _exit(127);
    }
    ToolRun run;
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    std::ifstream in(out, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    run.out = text.str();
    return run;
}

}  // namespace app_tests
