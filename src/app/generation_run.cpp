/*
 * Runs one generation from the Start button: it refuses while a run or the progress bar is busy,
 * asks whether to watch, empties the list, calls the custom or random generator into
 * ResultNumbers, fills the list when watching and shows the time taken. ShowProcess, set from the
 * answer, decides whether fillResultList fills anything. closed_ is checked after every step that
 * pumps messages, so a window closed meanwhile is left alone. RunScope keeps runDepth_ raised for
 * all of onStartClicked, every return included.
 */
#include "app/generation_run.h"

#include "app/main_window.h"
#include "kit/controls.h"
#include "kit/edit_box.h"
#include "kit/message_box.h"
#include "kit/report_list.h"
#include "kit/text.h"
#include "platform/system.h"
#include "platform/text.h"

std::string timeTakenText(std::uint32_t t0, std::uint32_t t1)
{
    // Unsigned subtraction wraps, so t0 = 0xFFFFFF00 and t1 = 0x100 give 512 ms, formatted from
    // 0.512 seconds.
    const std::uint32_t elapsedMs = t1 - t0;
    return "  " + formatNumber(elapsedMs / 1000.0, 2) + kit::gbk("秒");
}

void showBusyBox()
{
    kit::MessageBoxOptions options;
    options.width = -190;
    kit::kitMessageBox(kit::gbk("生成状态中，请等待生成结束。"), 0, kit::gbk("提示 :"), options);
}

std::string watchQuestionText()
{
    return kit::gbk("是否查看生成过程？ \r\n"
                    "不显示生成过程请按（否键，适用于生成大量数据）；\r\n"
                    "显示请按（是键，因为使用了UI导致显示效率缓慢）；\r\n"
                    "8秒无响应自动选择（是键）");
}

namespace {

// Marks a run in progress for as long as it lives.
class RunScope {
public:
    explicit RunScope(int &depth)
        : depth_(depth)
    {
        ++depth_;
    }
    ~RunScope() { --depth_; }
    RunScope(const RunScope &) = delete;
    RunScope &operator=(const RunScope &) = delete;

private:
    int &depth_;
};

} // namespace

void MainWindow::onStartClicked()
{
    // A Start inside the pump of a running generation would empty the list that run is still
    // appending to, so it is refused like a Start on a busy progress bar.
    if (runInProgress() || isGenerating()) {
        showBusyBox();
        return;
    }
    RunScope run(runDepth_);
    emptyResultNumbers();

    kit::MessageBoxOptions question;
    question.timeoutMs = 8000;
    question.defaultButton = 1;
    question.owner = this;
    const int answer = kit::kitMessageBox(watchQuestionText(), 4, kit::gbk("温馨提示 :"), question);
    // Answer 2 turns watching off, while 1 and 0 both turn it on; any other answer leaves
    // ShowProcess as it was.
    if (answer == 1)
        ShowProcess = 1;
    if (answer == 2)
        ShowProcess = 0;
    if (answer == 0)
        ShowProcess = 1;

    resultList->deleteAllListRows();
    // t0 is taken after the question, so the time spent answering it is not counted.
    const std::uint32_t t0 = tickCountMs();

    if (customModeRadio->radioSelected() == 1) {
        const std::int32_t count = valueToInt(countBox->editText());
        const std::int32_t carrier = carrierBox->selectedItem();
        generateCustom(*this, carrier, count, ResultNumbers);
    } else if (randomModeRadio->radioSelected() == 1) {
        const std::int32_t count = valueToInt(countBox->editText());
        generateRandom(*this, count, ResultNumbers);
    } else {
        // With neither mode selected the run ends here with no time box, and RunScope still lowers
        // the depth.
        return;
    }
    if (closed_)
        return;
    fillResultList();
    if (closed_)
        return;

    kit::MessageBoxOptions timeBox;
    timeBox.width = -100;
    kit::kitMessageBox(timeTakenText(t0, tickCountMs()), 0, kit::gbk("耗时 :"), timeBox);
}

bool MainWindow::isGenerating()
{
    const std::int32_t position = progressBar->progressPosition();
    const std::int32_t maximum = progressBar->progressMaximum();
    // A bar at its maximum or at its minimum counts as idle: with minimum 0 and maximum 100,
    // position 40 means generating, while 0 or 100 does not.
    if (position == maximum)
        return false;
    const std::int32_t positionAgain = progressBar->progressPosition();
    const std::int32_t minimum = progressBar->progressMinimum();
    return positionAgain != minimum;
}

void MainWindow::fillResultList()
{
    if (ShowProcess != 1)
        return;
    const int n = ResultNumbers->count();
    progressBar->setProgressMaximum(n);
    // Row i gets serial i in column 1 and ResultNumbers->at(i) in column 2. The bar ends at n, its
    // maximum, so isGenerating reports idle afterwards.
    for (int i = 1; i <= n; ++i) {
        progressBar->setProgressPosition(i);
        const int row = resultList->appendListRow();
        resultList->setListCellText(row, 1, valueToText(static_cast<std::int32_t>(i)));
        resultList->setListCellText(row, 2, ResultNumbers->at(i));
        pumpPendingMessages();
        if (closed_)
            return;
    }
    // With no numbers the loop never sets the position, so it is put at the maximum here to leave
    // the bar reading idle.
    if (n == 0)
        progressBar->setProgressPosition(progressBar->progressMaximum());
}
