// The fatal run-time error: report, then end the process with exit code -1 without running the
// exit routines.
#pragma once

#include <cstddef>
#include <string>

// "运行时出错!\r\n\r\n错误信息：" + message + "\r\n", code page 936.
std::string fatalErrorText(const std::string &message);
// "分配 N 字节内存失败!", N the whole byte count in decimal.
std::string outOfMemoryMessage(std::size_t bytes);

using FatalReporter = void (*)(const std::string &text);
// The reporter shows the text; without one the text goes to standard error.
void setFatalReporter(FatalReporter reporter);

// A fatal error raised while the report of another is under way ends the process at once; one
// raised meanwhile on another thread waits for that end.
[[noreturn]] void fatalError(const std::string &message);
// Frees the emergency reserve before it builds the message.
[[noreturn]] void fatalOutOfMemory(std::size_t bytes);
