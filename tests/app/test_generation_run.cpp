// One generation run through the real window: the busy test, the watch question and its answer,
// the list fill, the time text, a Start refused while a run is in progress, and the window closed
// in the middle of a run.
#include "app/generation_run.h"
#include "app/main_window.h"
#include "generator/prefix_table.h"
#include "generator/result_numbers.h"
#include "kit/controls.h"
#include "kit/edit_box.h"
#include "kit/message_box.h"
#include "kit/report_list.h"
#include "kit/save_dialog.h"
#include "kit/text.h"
#include "platform/system.h"
#include "storage/settings_file.h"
#include "support/modal.h"
#include "support/test_files.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <set>
#include <utility>

namespace {

// The tick source installed in initTestCase reads this value, so a run's clock moves only when a
// test or a pump callback changes it. init sets it to 1000 before each test, so an untouched run
// measures zero milliseconds.
std::uint32_t fakeTick = 0;
// Handed to setTickSource as a plain function; having no capture, it can only read the global
// above.
std::uint32_t readFakeTick()
{
    return fakeTick;
}

// Answers pushed to the message-box seam for the watch question; the data rows also use 0 for the
// close button and 7 for a result that is neither.
const int Yes = 1;
const int No = 2;
// No answer: the real question box is shown and left to run out.
const int TimeOut = -1;

// Calls back once in every message pump that runs while the window is inside a Start; a pump is
// told apart from the next by the numbers made and the rows listed so far.
class PumpProbe : public QObject {
public:
    // The window is not owned and must outlive the probe: cleanup and openWindow both reset the
    // probe before the window goes.
    explicit PumpProbe(MainWindow *window)
        : window_(window)
    {
    }

    // Called with the 1-based pump number of the run.
    std::function<void(int)> onPump;

    // Arms the probe and queues the first call. A queued call runs only when some event loop
    // processes events, so it lands inside the first pump the window runs after the click, or else
    // in the test's own loop.
    void start()
    {
        armed_ = true;
        post();
    }
    // Only clears the flag; the call already queued still runs once, returns early and queues no
    // other, which ends the chain.
    void stop() { armed_ = false; }

private:
    // Queued on this object, so a call still pending when the probe is destroyed is dropped with
    // it.
    void post()
    {
        QMetaObject::invokeMethod(
            this, [this] { fire(); }, Qt::QueuedConnection);
    }
    // The next call is queued before any check, so a skipped pass does not break the chain and
    // every later pump still gets a call. Passes outside a run are ignored, and inside_ stops a
    // nested pump (one the callback itself runs, by clicking Start or closing the window) from
    // calling the callback again.
    void fire()
    {
        if (!armed_)
            return;
        post();
        if (inside_ || !window_->runInProgress())
            return;
        // The pair changes whenever an item is made or a row is listed, so several event passes
        // within one step share a key and count once.
        const std::pair<int, int> key{ResultNumbers->count(), window_->resultList->listRowCount()};
        // insert reports false for a pair seen before; such a pass belongs to a pump already
        // reported.
        if (!seen_.insert(key).second)
            return;
        inside_ = true;
        // The set only grows, so its size is the 1-based number of this pump; startProbe makes a
        // new probe per run, which restarts the numbering.
        if (onPump)
            onPump(static_cast<int>(seen_.size()));
        inside_ = false;
    }

    MainWindow *window_;
    bool armed_ = false;
    bool inside_ = false;
    std::set<std::pair<int, int>> seen_;
};

// ResultNumbers is read from index 1 to count, so the vector holds the numbers in made order, with
// element i holding item i + 1.
std::vector<std::string> resultNumbers()
{
    std::vector<std::string> numbers;
    for (int i = 1; i <= ResultNumbers->count(); ++i)
        numbers.push_back(ResultNumbers->at(i));
    return numbers;
}

// The program's texts are cp936 bytes; kit::toQString decodes them and toStdString gives UTF-8,
// which matches the literals in this source.
std::string utf8Of(const std::string &cp936)
{
    return kit::toQString(cp936).toStdString();
}

} // namespace

// Each test drives the window as a user does, with a real click on Start, and every message box is
// answered in turn from the seam's queue.
class TestGenerationRun : public QObject {
    Q_OBJECT
private slots:
    // The fake tick stays installed for every test in the case and is removed once at the end.
    void initTestCase() { setTickSource(readFakeTick); }
    void cleanupTestCase() { setTickSource(nullptr); }

    // The order matters: the config file is removed and ResultNumbers created before openWindow,
    // because loading the window reads config.ini and a run writes into ResultNumbers.
    void init()
    {
        QFile::remove(kit::fileNameToQString(configFilePath().value()));
        createResultNumbers();
        ShowProcess = 0;
        fakeTick = 1000;
        kit::messageBoxSeam::clear();
        kit::messageBoxSeam::clearShown();
        kit::saveDialogSeam::clear();
        openWindow();

        // A box the test did not answer would block; close it and count it as a fault.
        unansweredBoxes = 0;
        // Every 200 ms any modal widget still open is closed and counted, so a test whose queued
        // answers run short fails in cleanup instead of hanging. The time-out case stops the guard
        // so the real question box can run out.
        boxGuard = std::make_unique<QTimer>();
        connect(boxGuard.get(), &QTimer::timeout, this, [this] {
            if (QWidget *box = QApplication::activeModalWidget()) {
                ++unansweredBoxes;
                box->close();
            }
        });
        boxGuard->start(200);
    }
    void cleanup()
    {
        // The guard and the probe go first, since the probe keeps a raw pointer to the window;
        // ResultNumbers is released only after the window is destroyed. The checks then require
        // that no box went unanswered and that every queued answer was used.
        boxGuard.reset();
        probe.reset();
        // As in the program, the window is closed before it is destroyed.
        window->close();
        window.reset();
        releaseResultNumbers();
        QCOMPARE(unansweredBoxes, 0);
        QCOMPARE(kit::messageBoxSeam::pendingAnswers(), 0);
        kit::messageBoxSeam::clear();
        kit::saveDialogSeam::clear();
    }

    // No probe advances the fake tick, so the time box reports 0.00 seconds; the answer No keeps
    // the run unwatched, and the queued 1 closes the time box.
    void questionAndTimeBoxes()
    {
        useRandomMode(3);
        kit::messageBoxSeam::pushAnswer(No);
        kit::messageBoxSeam::pushAnswer(1);
        clickStart();

        const auto &shown = kit::messageBoxSeam::shown();
        // A plain run shows just two boxes: the watch question first, then the time box.
        QCOMPARE(shown.size(), size_t(2));
        const kit::ShownMessageBox &question = shown[0];
        const std::string expectedText
            = kit::gbk("是否查看生成过程？ \r\n"
                       "不显示生成过程请按（否键，适用于生成大量数据）；\r\n"
                       "显示请按（是键，因为使用了UI导致显示效率缓慢）；\r\n"
                       "8秒无响应自动选择（是键）");
        // The length is counted in the text's cp936 bytes, checked beside the content.
        QCOMPARE(question.text.size(), size_t(146));
        QCOMPARE(question.text, expectedText);
        QCOMPARE(question.style, 4);
        QCOMPARE(question.title, kit::gbk("温馨提示 :"));
        QCOMPARE(question.options.timeoutMs, 8000);
        QCOMPARE(question.options.defaultButton, 1);
        // The question belongs to the window and waits 8000 ms with button 1 as default; the time
        // box below has no owner and no time-out.
        QCOMPARE(question.options.owner, static_cast<QWidget *>(window.get()));
        QCOMPARE(question.options.width, 0);

        const kit::ShownMessageBox &time = shown[1];
        QCOMPARE(time.text, kit::gbk("  0.00秒"));
        QCOMPARE(time.style, 0);
        QCOMPARE(time.title, kit::gbk("耗时 :"));
        QCOMPARE(time.options.timeoutMs, 0);
        QCOMPARE(time.options.defaultButton, 0);
        QVERIFY(!time.options.owner);
        QCOMPARE(time.options.width, -100);
    }

    // Each row gives the question's result, ShowProcess before the click, and its value after. 1,
    // a time-out and the close button's 0 give 1; 2 gives 0; any other result, 7 here, keeps the
    // earlier value.
    void answerDecidesWatching_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("watched");
        QTest::newRow("是") << 1 << 0 << 1;
        QTest::newRow("time-out gives 是") << TimeOut << 0 << 1;
        QTest::newRow("否") << 2 << 1 << 0;
        QTest::newRow("closed with the close button") << 0 << 0 << 1;
        QTest::newRow("other result keeps 0") << 7 << 0 << 0;
        QTest::newRow("other result keeps 1") << 7 << 1 << 1;
    }
    void answerDecidesWatching()
    {
        QFETCH(int, answer);
        QFETCH(int, before);
        QFETCH(int, watched);
        ShowProcess = before;
        useRandomMode(4);
        QString yesCaption;
        // No answer is queued for the question here, so the real box opens; the guard is stopped
        // so it cannot close that box first.
        if (answer == TimeOut) {
            boxGuard->stop();
            // The callback runs once the question is on screen. The time box's answer is queued
            // only then, because an answer queued before the click would be taken by the question
            // instead.
            testModal::whenOpen<QDialog>([&](QDialog *box) {
                // The first push button's caption carries the countdown, checked after the run.
                yesCaption = box->findChildren<QPushButton *>().value(0)->text();
                // The time box that follows is answered here, once the question is open.
                kit::messageBoxSeam::pushAnswer(1);
                // Fires the box's own timer at once instead of waiting 8 seconds.
                runOutNow(box);
            });
        } else {
            kit::messageBoxSeam::pushAnswer(answer);
            kit::messageBoxSeam::pushAnswer(1);
        }
        clickStart();

        if (answer == TimeOut)
            QCOMPARE(yesCaption, QStringLiteral("是 (8秒)"));
        QCOMPARE(ShowProcess, watched);
        QCOMPARE(ResultNumbers->count(), 4);
        // Rows are listed only for a watched run, but the bar reaches the count either way.
        QCOMPARE(window->resultList->listRowCount(), watched ? 4 : 0);
        QCOMPARE(window->progressBar->progressMaximum(), 4);
        QCOMPARE(window->progressBar->progressPosition(), 4);
        QVERIFY(!window->isGenerating());
    }

    void fillListsEveryNumberInOrder()
    {
        // A first watched run leaves rows that the second one clears.
        useRandomMode(5);
        runOnce(Yes);
        QCOMPARE(window->resultList->listRowCount(), 5);

        // Fixed blocks and the smallest carrier table: the same number is made more than once.
        useCustomMode(3, "1", "1", "5", "5");
        // The count set here replaces whatever useCustomMode left in the box.
        window->countBox->setEditText("20");
        runOnce(Yes);

        const std::vector<std::string> numbers = resultNumbers();
        QCOMPARE(numbers.size(), size_t(20));
        // Fewer distinct numbers than items proves duplicates were made, so the list must keep one
        // row per item, duplicates included.
        QVERIFY(std::set<std::string>(numbers.begin(), numbers.end()).size() < numbers.size());
        kit::ReportList *list = window->resultList;
        QCOMPARE(list->listRowCount(), 20);
        // Column 1 holds the 1-based row number as text and column 2 the number made at that
        // position; row 20 holds numbers[19].
        for (int row = 1; row <= 20; ++row) {
            QCOMPARE(list->listCellText(row, 1), std::to_string(row));
            QCOMPARE(list->listCellText(row, 2), numbers[static_cast<size_t>(row - 1)]);
        }
        QCOMPARE(window->progressBar->progressMaximum(), 20);
        QCOMPARE(window->progressBar->progressPosition(), 20);
    }

    void busyTestDuringAndAfterRuns_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("count");
        // One letter a pump, in pump order: B busy, i idle. A watched run pumps once per item
        // while generating, then (after the |) once per row while filling.
        QTest::addColumn<QString>("states");
        // An unwatched run of 4 reads busy at its first three pumps and idle at the last, and a
        // run of 1 reads idle at its only pump. A watched run reads idle all through generation
        // and then follows the same pattern while filling.
        QTest::newRow("unwatched, count 1") << No << 1 << "i";
        QTest::newRow("unwatched, count 4") << No << 4 << "BBBi";
        QTest::newRow("watched, count 1") << Yes << 1 << "i|i";
        QTest::newRow("watched, count 4") << Yes << 4 << "iiii|BBBi";
    }
    void busyTestDuringAndAfterRuns()
    {
        QFETCH(int, answer);
        QFETCH(int, count);
        QFETCH(QString, states);

        // Twice: the first run starts from the bar at rest, the second from where the first left
        // it.
        for (int run = 1; run <= 2; ++run) {
            useRandomMode(count);
            QString seen;
            // Each pump appends one letter, so the string's length is also the number of pumps.
            startProbe([&](int) { seen += window->isGenerating() ? 'B' : 'i'; });
            runOnce(answer);
            probe->stop();
            // QString::remove works in place, so on the second run states has no bar left and the
            // call changes nothing.
            QCOMPARE(seen, states.remove(u'|'));
            QVERIFY(!window->isGenerating());
            // After each run the bar stands at count of count from 0, which is where the second
            // run starts.
            QCOMPARE(window->progressBar->progressPosition(), count);
            QCOMPARE(window->progressBar->progressMaximum(), count);
            QCOMPARE(window->progressBar->progressMinimum(), 0);
        }
    }

    void countZero_data()
    {
        // earlierRun 0 means no earlier run; 100 fills the list and the bar first, so the zero run
        // has something to clear.
        QTest::addColumn<int>("earlierRun");
        QTest::addColumn<int>("answer");
        QTest::newRow("否, first run") << 0 << No;
        QTest::newRow("是, after a run of 100") << 100 << Yes;
    }
    void countZero()
    {
        QFETCH(int, earlierRun);
        QFETCH(int, answer);
        if (earlierRun) {
            useRandomMode(earlierRun);
            runOnce(Yes);
            QCOMPARE(window->resultList->listRowCount(), earlierRun);
        }

        // A count of 0 still asks the question and shows the time box, then leaves the list empty
        // and the bar at 0 of 0.
        useRandomMode(0);
        kit::messageBoxSeam::clearShown();
        kit::messageBoxSeam::pushAnswer(answer);
        kit::messageBoxSeam::pushAnswer(1);
        clickStart();

        QCOMPARE(ResultNumbers->count(), 0);
        QCOMPARE(window->resultList->listRowCount(), 0);
        QCOMPARE(window->progressBar->progressMaximum(), 0);
        QCOMPARE(window->progressBar->progressPosition(), 0);
        const auto &shown = kit::messageBoxSeam::shown();
        QCOMPARE(shown.size(), size_t(2));
        QCOMPARE(shown[1].title, kit::gbk("耗时 :"));
        QCOMPARE(shown[1].text, kit::gbk("  0.00秒"));

        // The next Start is accepted: it asks the question again.
        useRandomMode(2);
        kit::messageBoxSeam::clearShown();
        runOnce(No);
        // The first box being the watch question, not the busy notice, shows the zero run has
        // ended.
        QCOMPARE(kit::messageBoxSeam::shown().front().title, kit::gbk("温馨提示 :"));
        QCOMPARE(ResultNumbers->count(), 2);
    }

    void neitherModeSelected()
    {
        useRandomMode(3);
        runOnce(Yes);
        QCOMPARE(window->resultList->listRowCount(), 3);

        // With both radios cleared, Start still asks the question and its No sets ShowProcess to
        // 0. The numbers and the list are emptied, but no time box appears and the bar keeps the
        // earlier run's 3 of 3.
        window->customModeRadio->setRadioSelected(0);
        window->randomModeRadio->setRadioSelected(0);
        kit::messageBoxSeam::clearShown();
        kit::messageBoxSeam::pushAnswer(No);
        clickStart();

        const auto &shown = kit::messageBoxSeam::shown();
        QCOMPARE(shown.size(), size_t(1));
        QCOMPARE(shown[0].title, kit::gbk("温馨提示 :"));
        QCOMPARE(ShowProcess, 0);
        QCOMPARE(window->resultList->listRowCount(), 0);
        QCOMPARE(ResultNumbers->count(), 0);
        QCOMPARE(window->progressBar->progressMaximum(), 3);
        QCOMPARE(window->progressBar->progressPosition(), 3);
    }

    void timeText_data()
    {
        // The elapsed time is t1 - t0 in unsigned 32-bit arithmetic, shown in seconds with two
        // decimals and halves rounded up: 1005 ms gives 1.01 and 5 ms gives 0.01, while 4 ms gives
        // 0.00.
        QTest::addColumn<quint32>("t0");
        QTest::addColumn<quint32>("t1");
        QTest::addColumn<QString>("seconds");
        QTest::newRow("530 ms") << 0u << 530u << "0.53";
        QTest::newRow("1005 ms") << 0u << 1005u << "1.01";
        QTest::newRow("4 ms") << 0u << 4u << "0.00";
        QTest::newRow("5 ms") << 0u << 5u << "0.01";
        QTest::newRow("nothing") << 77u << 77u << "0.00";
        QTest::newRow("whole seconds") << 1000u << 3000u << "2.00";
        // 0x800001F4 - 0x7FFFFF00 is 0x2F4, or 756 ms, shown as 0.76. In the next row 0x000001F4 -
        // 0xFFFFFC18 wraps to 1500 ms, shown as 1.50.
        QTest::newRow("across 2147483647 to -2147483648") << 0x7FFFFF00u << 0x800001F4u << "0.76";
        QTest::newRow("across -1 to 0") << 0xFFFFFC18u << 0x000001F4u << "1.50";
    }
    void timeText()
    {
        QFETCH(quint32, t0);
        QFETCH(quint32, t1);
        QFETCH(QString, seconds);
        // The text is two spaces, the seconds, then the 秒 suffix, compared after conversion to
        // UTF-8.
        QCOMPARE(utf8Of(timeTakenText(t0, t1)), "  " + seconds.toStdString() + "秒");
    }

    void timeCoversGenerationAndFillOnly()
    {
        // The first watched run leaves three rows, which show whether the list is cleared before
        // or after the question.
        useRandomMode(3);
        runOnce(Yes);
        QCOMPARE(window->resultList->listRowCount(), 3);

        useRandomMode(4);
        fakeTick = 1000;
        kit::messageBoxSeam::clearShown();
        int rowsWhileAsked = -1;
        int numbersWhileAsked = -1;
        // The answer is a callback that records the state while the question is up and adds a
        // minute to the tick. The 2.00 seconds reported below shows that minute is not counted, so
        // timing starts after the answer.
        kit::messageBoxSeam::pushAnswer([&] {
            rowsWhileAsked = window->resultList->listRowCount();
            numbersWhileAsked = ResultNumbers->count();
            fakeTick += 60000;
            return Yes;
        });
        kit::messageBoxSeam::pushAnswer(1);
        // Four pumps while generating and four while filling, 250 ms each.
        startProbe([](int) { fakeTick += 250; });
        clickStart();
        probe->stop();

        // While the question is up the old rows are still listed, but the numbers are already
        // cleared.
        QCOMPARE(rowsWhileAsked, 3);
        QCOMPARE(numbersWhileAsked, 0);
        QCOMPARE(window->resultList->listRowCount(), 4);
        const auto &shown = kit::messageBoxSeam::shown();
        QCOMPARE(shown.size(), size_t(2));
        // Four generating and four filling pumps of 250 ms each give 2000 ms; the 60000 ms added
        // during the question are left out.
        QCOMPARE(utf8Of(shown[1].text), std::string("  2.00秒"));
    }

    void timeOfRunAcrossTickWrap()
    {
        useRandomMode(3);
        // The run starts 256 ms before the tick passes 0x7FFFFFFF. Every pump sets the tick to the
        // same value beyond it, so the elapsed time is 756 ms whichever pump is the last.
        fakeTick = 0x7FFFFF00u;
        startProbe([](int) { fakeTick = 0x800001F4u; });
        runOnce(No);
        const auto &shown = kit::messageBoxSeam::shown();
        QCOMPARE(shown.size(), size_t(2));
        QCOMPARE(utf8Of(shown[1].text), std::string("  0.76秒"));
    }

    void startRefusedWhileRunning_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("pump");
        QTest::newRow("unwatched, middle item") << No << 4 << 2;
        QTest::newRow("unwatched, last item") << No << 4 << 4;
        QTest::newRow("watched, generating, first item") << Yes << 4 << 1;
        QTest::newRow("watched, generating, last item") << Yes << 4 << 4;
        QTest::newRow("watched, filling, middle row") << Yes << 4 << 6;
        QTest::newRow("watched, filling, last row") << Yes << 4 << 8;
    }
    void startRefusedWhileRunning()
    {
        QFETCH(int, answer);
        QFETCH(int, count);
        QFETCH(int, pump);
        useRandomMode(count);
        // Three answers, used in the order the boxes appear: the question, the busy notice from
        // the refused Start, then the time box.
        kit::messageBoxSeam::pushAnswer(answer);
        kit::messageBoxSeam::pushAnswer(1);
        kit::messageBoxSeam::pushAnswer(1);

        bool clicked = false;
        // At the chosen pump the state is saved and Start is clicked again from inside the run.
        // The refused click may add only the busy notice, and it must leave the numbers, the
        // ResultNumbers object, the rows, the bar and ShowProcess as they were.
        startProbe([&](int n) {
            if (n != pump)
                return;
            clicked = true;
            NumberList *list = ResultNumbers;
            const std::vector<std::string> numbers = resultNumbers();
            const int rows = window->resultList->listRowCount();
            const int position = window->progressBar->progressPosition();
            const int maximum = window->progressBar->progressMaximum();
            const int showProcess = ShowProcess;
            clickStart();
            QCOMPARE(kit::messageBoxSeam::shown().size(), size_t(2));
            QCOMPARE(ResultNumbers, list);
            QCOMPARE(resultNumbers(), numbers);
            QCOMPARE(window->resultList->listRowCount(), rows);
            QCOMPARE(window->progressBar->progressPosition(), position);
            QCOMPARE(window->progressBar->progressMaximum(), maximum);
            QCOMPARE(ShowProcess, showProcess);
        });
        clickStart();
        probe->stop();
        // Proves the chosen pump happened, so the checks inside the callback really ran.
        QVERIFY(clicked);

        const auto &shown = kit::messageBoxSeam::shown();
        QCOMPARE(shown.size(), size_t(3));
        // The busy notice sits between the question and the time box, so the interrupted run went
        // on to finish and report its time.
        const kit::ShownMessageBox &busy = shown[1];
        QCOMPARE(utf8Of(busy.text), std::string("生成状态中，请等待生成结束。"));
        QCOMPARE(busy.style, 0);
        QCOMPARE(busy.title, kit::gbk("提示 :"));
        QCOMPARE(busy.options.width, -190);
        QVERIFY(!busy.options.owner);
        QCOMPARE(busy.options.timeoutMs, 0);
        QCOMPARE(busy.options.defaultButton, 0);
        QCOMPARE(shown[2].title, kit::gbk("耗时 :"));

        const std::vector<std::string> numbers = resultNumbers();
        QCOMPARE(numbers.size(), size_t(count));
        // When watched, the interrupted run still lists every number in order, so the refused
        // Start dropped nothing.
        if (answer == Yes) {
            QCOMPARE(window->resultList->listRowCount(), count);
            for (int row = 1; row <= count; ++row)
                QCOMPARE(window->resultList->listCellText(row, 2),
                    numbers[static_cast<size_t>(row - 1)]);
        } else {
            QCOMPARE(window->resultList->listRowCount(), 0);
        }
        QVERIFY(!window->isGenerating());
        QVERIFY(!window->runInProgress());
    }

    void closeInTheMiddleOfARun_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("pump");
        QTest::addColumn<int>("numbers");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("maximum");
        // Count 5; a watched run pumps 5 times generating, then once per row.
        QTest::newRow("unwatched, item 2") << No << 2 << 1 << 0 << 2 << 5;
        // The rows show the pattern: a close while generating keeps one number fewer than the
        // pump's index (pump 2 keeps 1, pump 5 keeps 4), and a close while filling keeps the rows
        // listed so far, with the bar at that row of 5.
        QTest::newRow("unwatched, last item") << No << 5 << 4 << 0 << 5 << 5;
        QTest::newRow("watched, generating") << Yes << 3 << 2 << 0 << 0 << 100;
        QTest::newRow("watched, filling row 2") << Yes << 7 << 5 << 2 << 2 << 5;
        QTest::newRow("watched, filling last row") << Yes << 10 << 5 << 5 << 5 << 5;
    }
    void closeInTheMiddleOfARun()
    {
        QFETCH(int, answer);
        QFETCH(int, pump);
        QFETCH(int, numbers);
        QFETCH(int, rows);
        QFETCH(int, position);
        QFETCH(int, maximum);
        useRandomMode(5);
        // Only the question is answered, because the time box never appears once the window is
        // closed.
        kit::messageBoxSeam::pushAnswer(answer);

        int pumpsAfterClose = 0;
        bool closed = false;
        // Any callback after the close would be a pump the run made after the window closed; the
        // test requires there be none.
        startProbe([&](int n) {
            if (closed)
                ++pumpsAfterClose;
            if (n == pump) {
                closed = true;
                window->close();
            }
        });
        clickStart();
        probe->stop();

        QVERIFY(closed);
        QCOMPARE(pumpsAfterClose, 0);
        QCOMPARE(kit::messageBoxSeam::shown().size(), size_t(1));
        QVERIFY(!window->runInProgress());
        QVERIFY(!window->isVisible());
        // The closed run leaves ResultNumbers in place, holding the numbers made so far.
        QVERIFY(ResultNumbers);
        QCOMPARE(ResultNumbers->count(), numbers);
        QCOMPARE(window->resultList->listRowCount(), rows);
        QCOMPARE(window->progressBar->progressPosition(), position);
        QCOMPARE(window->progressBar->progressMaximum(), maximum);
        // ResultNumbers is released once, by cleanup, as the program's exit routine does.
    }

    void customNumbersFollowCarrierAndRanges_data()
    {
        // bounds are the expected inclusive limits. A minimum typed above its maximum is swapped,
        // so 4000 and 3990 give 3990 to 4000, and random mode uses 1 to 9999 whatever the boxes
        // hold.
        QTest::addColumn<bool>("custom");
        QTest::addColumn<int>("carrier");
        QTest::addColumn<QStringList>("ranges");
        QTest::addColumn<QList<int>>("bounds"); // middle low, high, last low, high
        QTest::newRow("移动") << true << 1 << QStringList{"1200", "1300", "1", "9"}
                              << QList<int>{1200, 1300, 1, 9};
        QTest::newRow("联通") << true << 2 << QStringList{"5", "5", "9990", "9999"}
                              << QList<int>{5, 5, 9990, 9999};
        QTest::newRow("电信, minimum above maximum")
            << true << 3 << QStringList{"4000", "3990", "20", "10"}
            << QList<int>{3990, 4000, 10, 20};
        QTest::newRow("random mode ignores the ranges")
            << false << 2 << QStringList{"5", "5", "5", "5"} << QList<int>{1, 9999, 1, 9999};
    }
    void customNumbersFollowCarrierAndRanges()
    {
        QFETCH(bool, custom);
        QFETCH(int, carrier);
        QFETCH(QStringList, ranges);
        QFETCH(QList<int>, bounds);
        useCustomMode(carrier, ranges[0].toStdString(), ranges[1].toStdString(),
            ranges[2].toStdString(), ranges[3].toStdString());
        // The custom values are set first and then dropped by switching to random mode, so the
        // boxes hold values that random mode must ignore.
        if (!custom)
            QTest::mouseClick(window->randomModeRadio, Qt::LeftButton);
        window->countBox->setEditText("300");
        runOnce(No);

        // The list to check prefixes against: every prefix in random mode, otherwise the list of
        // carrier 1, 2 or 3.
        const PrefixList &prefixes = !custom ? CarrierPrefixTable.all
            : carrier == 1                   ? CarrierPrefixTable.mobile
            : carrier == 2                   ? CarrierPrefixTable.unicom
                                             : CarrierPrefixTable.telecom;
        const std::vector<std::string> numbers = resultNumbers();
        QCOMPARE(numbers.size(), size_t(300));
        std::set<std::string> prefixesSeen;
        for (const std::string &number : numbers) {
            // Each number is 11 characters: a 3-character prefix, a 4-digit middle block and a
            // 4-digit last block; stoi reads "0005" as 5.
            QCOMPARE(number.size(), size_t(11));
            const std::string prefix = number.substr(0, 3);
            QVERIFY2(std::find(prefixes.begin(), prefixes.end(), prefix) != prefixes.end(),
                number.c_str());
            prefixesSeen.insert(prefix);
            const int middle = std::stoi(number.substr(3, 4));
            const int last = std::stoi(number.substr(7, 4));
            QVERIFY2(middle >= bounds[0] && middle <= bounds[1], number.c_str());
            QVERIFY2(last >= bounds[2] && last <= bounds[3], number.c_str());
        }
        // Over 300 numbers more than one prefix turns up, so a run does not stick to a single
        // prefix.
        QVERIFY(prefixesSeen.size() > 1);
    }

    void runWithNoCarrierLeavesTheBarAtRest()
    {
        // Written before a second openWindow, because the window that init opened has already read
        // config.ini.
        QVERIFY(writeSetting(Setting::Carrier, "0"));
        openWindow();
        QCOMPARE(window->carrierBox->selectedItem(), 0);

        useRandomMode(10);
        runOnce(No);
        QTest::mouseClick(window->customModeRadio, Qt::LeftButton);
        window->countBox->setEditText("3");
        // With carrier 0 a custom run of 3 makes no numbers, yet it moves the bar to 3 of 3 and
        // ends the run.
        runOnce(No);
        QCOMPARE(ResultNumbers->count(), 0);
        QCOMPARE(window->progressBar->progressMaximum(), 3);
        QCOMPARE(window->progressBar->progressPosition(), 3);
        QVERIFY(!window->isGenerating());

        // Start asks the question again, and the watched run's rows can be exported.
        useRandomMode(2);
        kit::messageBoxSeam::clearShown();
        runOnce(Yes);
        QCOMPARE(kit::messageBoxSeam::shown().front().title, kit::gbk("温馨提示 :"));
        QCOMPARE(window->resultList->listRowCount(), 2);

        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("numbers.txt"));
        // The save-dialog seam supplies the file name, and the queued 1 closes the success box.
        kit::saveDialogSeam::pushFileName(target.toStdString());
        kit::messageBoxSeam::pushAnswer(1);
        QTest::mouseClick(window->exportButton, Qt::LeftButton);
        QCOMPARE(kit::messageBoxSeam::shown().back().title, kit::gbk("保存成功 :"));
        const QByteArray saved = testFiles::readFile(target);
        // Each listed number must appear somewhere in the saved file.
        for (int row = 1; row <= 2; ++row)
            QVERIFY(saved.contains(
                QByteArray::fromStdString(window->resultList->listCellText(row, 2))));
    }

    void rangeEditInAPumpAppliesFromThatItem()
    {
        // Both blocks are fixed single values, so any middle block other than 1111 shows the edit
        // took effect.
        useCustomMode(1, "1111", "1111", "2222", "2222");
        window->countBox->setEditText("6");
        // Pump 4 belongs to the fourth item, so items 1 to 3 keep 1111 and items 4 to 6 must use
        // the new 5555 to 6666 range.
        startProbe([&](int n) {
            if (n != 4)
                return;
            // Tab from the carrier box into the ring: the box gains focus with its text selected,
            // and four typed digits hand the focus on to the next box.
            window->carrierBox->setFocus();
            QTest::keyClick(window->carrierBox, Qt::Key_Tab);
            QTest::keyClicks(QApplication::focusWidget(), "5555");
            // After the second four digits the focus moves on again; the last block's texts are
            // not touched and stay 2222.
            QTest::keyClicks(QApplication::focusWidget(), "6666");
        });
        runOnce(No);

        QCOMPARE(window->middleMinBox->editText(), std::string("5555"));
        QCOMPARE(window->middleMaxBox->editText(), std::string("6666"));
        const std::vector<std::string> numbers = resultNumbers();
        QCOMPARE(numbers.size(), size_t(6));
        for (size_t i = 0; i < numbers.size(); ++i) {
            const int middle = std::stoi(numbers[i].substr(3, 4));
            if (i < 3)
                QCOMPARE(middle, 1111);
            else
                QVERIFY2(middle >= 5555 && middle <= 6666, numbers[i].c_str());
            QCOMPARE(numbers[i].substr(7), std::string("2222"));
        }
    }

private:
    // Every box asked for is on record for the checks.
    kit::messageBoxSeam::Recorder boxRecorder_;
    // A fresh main window, loaded from config.ini as the program loads it; an open one is closed
    // first.
    void openWindow()
    {
        // The probe points at the current window, so it goes before that window is closed and
        // replaced.
        probe.reset();
        if (window)
            window->close();
        // load builds the window from the .ui resource; a null result fails the check below.
        window = MainWindow::load(QStringLiteral(":/mainwindow.ui"));
        QVERIFY(window);
        window->show();
        // Clicks and keys reach the window only once it is active.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // This probe stays unarmed; startProbe replaces it when a test needs pump callbacks.
        probe = std::make_unique<PumpProbe>(window.get());
    }

    // Lets an open box's 8-second time-out run out at once, through the box's own timer.
    static void runOutNow(QDialog *box)
    {
        // The box's own timer is named timeOut. Restarting it with interval 0 makes it fire on the
        // next event-loop pass, so the box behaves as if its 8 seconds had run out.
        auto *timeOut = box->findChild<QTimer *>(QStringLiteral("timeOut"));
        QVERIFY(timeOut && timeOut->isActive());
        QCOMPARE(timeOut->interval(), 8000);
        timeOut->start(0);
    }

    void clickStart() { QTest::mouseClick(window->startButton, Qt::LeftButton); }

    // A Start answered with the given watch answer and its time box closed.
    void runOnce(int answer)
    {
        // The two answers are used in order: the watch question, then the time box.
        kit::messageBoxSeam::pushAnswer(answer);
        kit::messageBoxSeam::pushAnswer(1);
        clickStart();
    }

    void useRandomMode(int count)
    {
        // A real click, so the window's own radio handler runs; the check confirms it took effect.
        QTest::mouseClick(window->randomModeRadio, Qt::LeftButton);
        QCOMPARE(window->randomModeRadio->radioSelected(), 1);
        window->countBox->setEditText(std::to_string(count));
    }

    void useCustomMode(int carrier, const std::string &middleMin, const std::string &middleMax,
        const std::string &lastMin, const std::string &lastMax)
    {
        QTest::mouseClick(window->customModeRadio, Qt::LeftButton);
        QCOMPARE(window->customModeRadio->radioSelected(), 1);
        // The carrier is given by item index; the four range texts are set directly, with no focus
        // change or key events.
        window->carrierBox->setSelectedItem(carrier);
        window->middleMinBox->setEditText(middleMin);
        window->middleMaxBox->setEditText(middleMax);
        window->lastMinBox->setEditText(lastMin);
        window->lastMaxBox->setEditText(lastMax);
    }

    void startProbe(std::function<void(int)> onPump)
    {
        // A new probe per run starts with an empty seen set, so the callback's pump numbers start
        // at 1.
        probe = std::make_unique<PumpProbe>(window.get());
        probe->onPump = std::move(onPump);
        probe->start();
    }

    std::unique_ptr<MainWindow> window;
    std::unique_ptr<PumpProbe> probe;
    std::unique_ptr<QTimer> boxGuard;
    int unansweredBoxes = 0;
};

QTEST_MAIN(TestGenerationRun)
#include "test_generation_run.moc"
