#include "foundation/DesktopPlatform.h"

#include "foundation/Logx.h"
#include "foundation/Mail.h"
#include "foundation/SystemHelper.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace KorvaneHelper {

void DesktopPlatform::install() {
    SystemHelper::Platform& p = SystemHelper::platform();
    if (!p.openUrl) p.openUrl = [](const std::string& url) { openUrl(url); };
    if (!p.sendMail) p.sendMail = &Mail::send;
}

bool DesktopPlatform::openUrl(const std::string& url) {
    if (url.empty() || url.front() == '-') {
        Logx::error("DesktopPlatform: refused a link that is empty or begins with \"-\"");
        return false;
    }
    const pid_t pid = launch("xdg-open", url);
    if (pid < 0) return false;
    // The handler may take a while (it starts the mail app or the browser): it is reaped off
    // the main thread so that the game does not wait and leaves no zombie behind.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

pid_t DesktopPlatform::launch(const char* program, const std::string& argument) {
    std::string programName = program ? program : "";
    std::string arg = argument;
    char* argv[] = {programName.data(), arg.data(), nullptr};
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, programName.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Logx::error("DesktopPlatform: cannot start {0}: {1}", programName, std::strerror(rc));
        return -1;
    }
    return pid;
}

}  // namespace KorvaneHelper
