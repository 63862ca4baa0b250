#pragma once
// The desktop's link and mail handlers for SystemHelper::platform(): links open with the
// system's URL handler ("xdg-open"), which gets the link as its one argument, never through a
// shell; mails become "mailto:" links (Mail::send).
//
//   KorvaneHelper::DesktopPlatform::install();   // at start-up, before the crash reporter

#include <string>
#include <sys/types.h>

namespace KorvaneHelper {

class DesktopPlatform {
public:
    DesktopPlatform() = delete;

    // Fills the link and mail hooks of SystemHelper::platform() that are not set yet.
    static void install();

    // Hands `url` to the system's URL handler and returns at once. Refuses (with an error) an
    // empty link and one that begins with "-", which the handler would read as an option.
    // False when the handler could not be started.
    static bool openUrl(const std::string& url);

    // Starts `program`, looked up on PATH, with `argument` as its only argument (no shell, so
    // nothing in it is interpreted). The new process id, or -1 (with an error) when it could
    // not be started. The caller waits for it.
    static pid_t launch(const char* program, const std::string& argument);
};

}  // namespace KorvaneHelper
