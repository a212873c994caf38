// Shows the fatal run-time error: a system message box titled 错误 with an error icon, and the
// same text on standard error. Installed as the platform's fatal reporter.
#pragma once

namespace kit {
void installFatalReporter();
}
