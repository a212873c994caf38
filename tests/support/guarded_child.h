// Runs a piece of a test in a forked child that an alarm ends, so that code which hangs or reads
// without end makes the test fail instead of stopping the suite.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <QString>

#include <cerrno>
#include <csignal>
#include <functional>

namespace guardedChild {

// What became of the child: empty when job returned true, else why not.
inline QString run(const std::function<bool()> &job, unsigned seconds = 20)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return QStringLiteral("fork failed");
    if (pid == 0) {
        std::signal(SIGALRM, SIG_DFL);
        ::alarm(seconds);
        // The child never returns into the test: that would run the rest of it twice.
        bool ok = false;
        try {
            ok = job();
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return QStringLiteral("lost the child");
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGALRM
            ? QStringLiteral("still running after %1 s").arg(seconds)
            : QStringLiteral("ended by signal %1").arg(WTERMSIG(status));
    if (WEXITSTATUS(status) == 2)
        return QStringLiteral("threw an exception");
    return WEXITSTATUS(status) == 0 ? QString() : QStringLiteral("gave a wrong result");
}

} // namespace guardedChild
