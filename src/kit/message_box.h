// The kit's modal message box, and the seam that lets tests answer it without showing it.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kit {

// Button sets, buttons numbered from 1 in this order:
// 0 确定; 1 确定 取消; 2 放弃 重试 忽略; 3 取消 是 否; 4 是 否; 5 重试 取消.
struct MessageBoxOptions {
    int timeoutMs = 0; // 0: none. On time-out the result is the default button.
    int defaultButton = 0; // 0: none (the first button has the initial focus)
    QWidget *owner = nullptr;
    int width = 0; // -N: fixed width N; N > 0: minimum width; 0: fitted to the text
};

// Shows the box modally and returns the number of the button pressed, the default button when
// the time-out runs out (its caption counts down " (N秒)" meanwhile), 0 when closed with the close
// button or when another program destroys its window. Texts are code page 936. The frame has a
// title and a close button only, and the box keeps the size it is laid out with: a fixed width
// wraps the text and the box grows to hold every line. While the box is open, its time-out is its
// child QTimer named "timeOut", which tests may run out early.
int kitMessageBox(const std::string &text, int style, const std::string &title,
    const MessageBoxOptions &options = {});

// What a box asked; recorded while a Recorder lives, answered by the seam or not.
struct ShownMessageBox {
    std::string text;
    int style = 0;
    std::string title;
    MessageBoxOptions options;
};

namespace messageBoxSeam {
// While answers are queued, kitMessageBox shows nothing and returns the next answer.
// A callback answer runs inside the call (so a test can act "while the box is open").
void pushAnswer(int answer);
void pushAnswer(std::function<int()> answer);
void clear();
int pendingAnswers();

// Records every box asked for while at least one recorder lives; the record is dropped when the
// last one ends. Nothing is recorded otherwise.
class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;
};
const std::vector<ShownMessageBox> &shown();
void clearShown();
} // namespace messageBoxSeam

} // namespace kit
