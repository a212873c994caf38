// Shows the fatal run-time error: a system message box titled 错误 with an error icon and an OK
// button, and the same text on standard error (the box only on the UI thread of a windowing
// platform). The box ends when it is closed in any way, its window destroyed by another program
// included. Installed as the platform's fatal reporter.
#pragma once

namespace kit {
void installFatalReporter();
}
