// The fatal run-time error: report, then end the process with exit code -1 without running the
// exit routines.
#pragma once

#include <string>

// "运行时出错!\r\n\r\n错误信息：" + message + "\r\n", code page 936.
std::string fatalErrorText(const std::string &message);

using FatalReporter = void (*)(const std::string &text);
// The reporter shows the text; without one the text goes to standard error.
void setFatalReporter(FatalReporter reporter);

[[noreturn]] void fatalError(const std::string &message);
// "分配 N 字节内存失败!"
[[noreturn]] void fatalOutOfMemory(long long bytes);
