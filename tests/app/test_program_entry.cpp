// Program entry and shut-down: Qt's own texts in Chinese; a normal end releases ResultNumbers once,
// after the window is gone; a window description that cannot be loaded ends with the fatal message
// and exit code -1.
#include "app/main_window.h"
#include "app/program_entry.h"
#include "generator/result_numbers.h"
#include "kit/edit_box.h"
#include "kit/message_box.h"
#include "kit/text.h"
#include "platform/exit_list.h"
#include "storage/settings_file.h"
#include "support/address_limit.h"
#include "support/allocators.h"
#include "support/modal.h"
#include "support/x11_events.h"

#include <QDialog>
#include <QFile>
#include <QPushButton>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <sys/resource.h>
#include <xcb/xcb.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <functional>

namespace {

MainWindow *shownMainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *main = qobject_cast<MainWindow *>(w))
            return main;
    return nullptr;
}

// Runs act once programEntry has shown the main window and the window system has exposed it,
// however long the start takes. A window still not exposed after half a minute ends the loop
// without act.
void whenMainWindowExposed(std::function<void(MainWindow *)> act)
{
    auto *poll = new QTimer;
    poll->setInterval(10);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act, waited] {
        MainWindow *window = shownMainWindow();
        const bool exposed = window && window->isVisible() && window->windowHandle()
            && window->windowHandle()->isExposed();
        if (!exposed && !waited.hasExpired(30000))
            return;
        poll->stop();
        poll->deleteLater();
        if (exposed)
            act(window);
        else
            QCoreApplication::quit();
    });
    poll->start();
}

// Bounds the wait for a loop that should end by itself: once started, closes every window after
// half a minute and notes that it had to.
struct StopGuard {
    StopGuard()
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            fired = true;
            QApplication::closeAllWindows();
        });
    }
    void start() { timer.start(30000); }
    QTimer timer;
    bool fired = false;
};

// Destroys a window through a connection of its own to the X server, as another program would.
// Waits for the server's answer: requests that are merely sent before the connection closes may
// be dropped.
bool destroyWindowAsAnotherClient(std::uint32_t window)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    bool destroyed = false;
    if (!xcb_connection_has_error(connection)) {
        xcb_generic_error_t *error
            = xcb_request_check(connection, xcb_destroy_window_checked(connection, window));
        destroyed = !error;
        std::free(error);
    }
    xcb_disconnect(connection);
    return destroyed;
}

} // namespace

class TestProgramEntry : public QObject {
    Q_OBJECT
private slots:
    // Qt's own dialogs (the save dialog, its prompts) speak Chinese whatever the locale.
    void qtTextsAreChinese()
    {
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Save As"), QStringLiteral("Save As"));
        QString saveAs;
        whenMainWindowExposed([&saveAs](MainWindow *) {
            saveAs = QCoreApplication::translate("QFileDialog", "Save As");
            QApplication::closeAllWindows();
        });
        QCOMPARE(programEntry(), 0);
        QCOMPARE(saveAs, QStringLiteral("另存为"));
        runExitRoutines();
    }

    // Beyond the file-size limit (ulimit -f) an export fails with EFBIG and shows its box, instead
    // of the signal ending the program.
    void fileSizeLimitSignalIsIgnored()
    {
        bool ignored = false;
        whenMainWindowExposed([&ignored](MainWindow *) {
            struct sigaction action { };
            ignored = ::sigaction(SIGXFSZ, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
            QApplication::closeAllWindows();
        });
        QCOMPARE(programEntry(), 0);
        QVERIFY(ignored);
        runExitRoutines();
    }

    void normalEndReleasesResultsOnce()
    {
        bool windowShown = false;
        bool noResultsWhileShown = false;
        whenMainWindowExposed([&](MainWindow *) {
            windowShown = true;
            noResultsWhileShown = ResultNumbers && ResultNumbers->count() == 0;
            QApplication::closeAllWindows();
        });
        QCOMPARE(programEntry(), 0);
        QVERIFY(windowShown);
        QVERIFY(noResultsWhileShown);
        QVERIFY(ResultNumbers);
        runExitRoutines();
        QVERIFY(!ResultNumbers);
        runExitRoutines(); // a second exit processing runs nothing
        QVERIFY(!ResultNumbers);
    }

    void closingInTheMiddleOfARunEndsNormally()
    {
        QFile::remove(kit::fileNameToQString(configFilePath().value()));
        kit::messageBoxSeam::clearShown();
        kit::messageBoxSeam::pushAnswer(2); // not watched
        int madeWhenClosed = -1;
        QTimer closeOnceSomeAreMade;
        whenMainWindowExposed([&](MainWindow *window) {
            window->countBox->setEditText("5000000");
            // Runs inside the generation's message pump, at each step, until a number is made.
            connect(&closeOnceSomeAreMade, &QTimer::timeout, this, [&, window] {
                if (ResultNumbers->count() == 0)
                    return;
                closeOnceSomeAreMade.stop();
                madeWhenClosed = ResultNumbers->count();
                window->close();
            });
            closeOnceSomeAreMade.start(0);
            window->startButton->click();
        });
        QCOMPARE(programEntry(), 0);
        QVERIFY(madeWhenClosed > 0);
        QVERIFY(madeWhenClosed < 5000000);
        // The run stopped at its next step: no further number, no time box.
        QCOMPARE(ResultNumbers->count(), madeWhenClosed);
        QCOMPARE(kit::messageBoxSeam::shown().size(), size_t(1));
        runExitRoutines();
        QVERIFY(!ResultNumbers);
    }

    void nativeWindowDestroyedByAnotherProgramEndsTheLoop()
    {
        QFile::remove(QString::fromStdString(configFilePath().value()));
        bool keptThroughOtherEvents = false;
        StopGuard stopGuard;
        whenMainWindowExposed([&](MainWindow *window) {
            const auto id = static_cast<std::uint32_t>(window->winId());
            testX11::deliverEvent(testX11::unmapNotify, id);
            testX11::deliverEvent(testX11::destroyNotify, id + 1);
            // Whatever the watch posted in answer has been handled.
            QCoreApplication::sendPostedEvents();
            keptThroughOtherEvents = window->isVisible();
            testX11::deliverEvent(testX11::destroyNotify, id);
            // Bounds the wait when the loop does not end; the end itself takes one loop turn.
            stopGuard.start();
        });
        QCOMPARE(programEntry(), 0);
        QVERIFY(keptThroughOtherEvents);
        QVERIFY(!stopGuard.fired);
        runExitRoutines();
        QVERIFY(!ResultNumbers);
    }

    // The time box's window destroyed by another program: the box counts as closed, the main
    // window takes input again, and its own destruction then still ends the loop.
    void messageBoxDestroyedByAnotherProgramCountsAsClosed()
    {
        QFile::remove(kit::fileNameToQString(configFilePath().value()));
        kit::messageBoxSeam::clearShown();
        kit::messageBoxSeam::pushAnswer(2); // not watched
        bool boxWasOpen = false;
        bool windowFreed = false;
        StopGuard stopGuard;
        whenMainWindowExposed([&](MainWindow *window) {
            testModal::whenOpen<QDialog>([&, window](QDialog *box) {
                boxWasOpen = box->windowTitle() == QStringLiteral("耗时 :");
                testX11::deliverEvent(
                    testX11::destroyNotify, static_cast<std::uint32_t>(box->winId()));
                testModal::whenNoneOpen([&, window] {
                    windowFreed = window->isVisible();
                    testX11::deliverEvent(
                        testX11::destroyNotify, static_cast<std::uint32_t>(window->winId()));
                    stopGuard.start();
                });
                // Bounds the wait when the box stays open.
                stopGuard.start();
            });
            window->startButton->click();
        });
        QCOMPARE(programEntry(), 0);
        QVERIFY(boxWasOpen);
        QVERIFY(windowFreed);
        QVERIFY(!stopGuard.fired);
        QCOMPARE(kit::messageBoxSeam::shown().size(), size_t(2));
        runExitRoutines();
        QVERIFY(!ResultNumbers);
    }

    void descriptionThatCannotBeLoadedIsFatal_data() { allocators::addRows(); }

    void descriptionThatCannotBeLoadedIsFatal()
    {
        QFETCH(QStringList, environment);
        if (!allocators::kPreloadWorks && !environment.isEmpty())
            QSKIP(allocators::kPreloadSkipReason);
        const ProbeEnd end = runFatalProbe("load", environment);
        QVERIFY2(!end.standardError.contains(QLatin1String(allocators::kNotPreloaded)),
            qPrintable(end.standardError));
        QVERIFY2(end.exitCode == 255, qPrintable(end.standardError));
        QVERIFY2(end.standardError.contains(
                     QString::fromUtf8("运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n")),
            qPrintable(end.standardError));
        QVERIFY(!end.standardOutput.contains("exit routine ran"));
    }

    // Another X client (xdotool windowclose, a session manager) destroys the fatal box's window:
    // the box counts as its OK, and the program ends with -1 instead of running on for good.
    void fatalBoxDestroyedByAnotherProgramEnds()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server (DISPLAY): the fatal box is shown on a windowing platform "
                  "only, and another X client destroys its window");
        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        probe.setProcessEnvironment(environment);
        probe.start(QStringLiteral(FATAL_PROBE), {QStringLiteral("load")});
        const QRegularExpression boxLine(QStringLiteral("fatal box (\\d+)\n"));
        QByteArray output;
        std::uint32_t box = 0;
        QElapsedTimer waited;
        waited.start();
        while (!box && probe.state() != QProcess::NotRunning && !waited.hasExpired(60000)) {
            probe.waitForReadyRead(1000);
            output += probe.readAllStandardOutput();
            const QRegularExpressionMatch match = boxLine.match(QString::fromLatin1(output));
            if (match.hasMatch())
                box = match.captured(1).toUInt();
        }
        const bool destroyed = box && destroyWindowAsAnotherClient(box);
        const bool ended = probe.waitForFinished(30000);
        if (!ended) {
            probe.kill();
            probe.waitForFinished();
        }
        const QString standardError = QString::fromUtf8(probe.readAllStandardError());
        output += probe.readAllStandardOutput();
        QVERIFY2(box, qPrintable(standardError));
        QVERIFY(destroyed);
        QVERIFY2(ended,
            qPrintable(QStringLiteral("the program runs on after its fatal box was destroyed\n")
                + standardError));
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 255);
        QVERIFY2(standardError.contains(
                     QString::fromUtf8("运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n")),
            qPrintable(standardError));
        QVERIFY(!output.contains("exit routine ran"));
    }

    // Painting waits for pieces of its work given to the global thread pool; a pool thread that
    // cannot be started (no address space left for its stack) would leave a piece undone and the
    // program waiting for good.
    void threadsThatCannotStartHangNothing()
    {
        const ProbeEnd atStart = runFatalProbe("no-thread");
        QVERIFY2(atStart.exitCode == 255, qPrintable(atStart.standardError));
        QVERIFY2(QRegularExpression(
                     QString::fromUtf8("运行时出错!\r\n\r\n错误信息：分配 \\d+ 字节内存失败!\r\n$"))
                     .match(atStart.standardError)
                     .hasMatch(),
            qPrintable(atStart.standardError));
        QVERIFY(!atStart.standardOutput.contains("exit routine ran"));

        const ProbeEnd onceShown = runFatalProbe("no-new-thread");
        QVERIFY2(onceShown.exitCode == 0, qPrintable(onceShown.standardError));
        QVERIFY(onceShown.standardOutput.contains("painted"));
    }

    void runOutOfMemoryIsFatal_data() { allocators::addRows(); }

    // The run's result list outgrows a limited address space.
    void runOutOfMemoryIsFatal()
    {
        QFETCH(QStringList, environment);
        if (!addressLimit::kWorks)
            QSKIP(addressLimit::kSkipReason);
        const ProbeEnd end = runFatalProbe("out-of-memory", environment);
        QVERIFY2(!end.standardError.contains(QLatin1String(allocators::kNotPreloaded)),
            qPrintable(end.standardError));
        QFile::remove(QFileInfo(QStringLiteral(FATAL_PROBE)).dir().filePath("config.ini"));
        QVERIFY2(end.exitCode == 255, qPrintable(end.standardError));
        const QRegularExpressionMatch report = QRegularExpression(
            QString::fromUtf8("运行时出错!\r\n\r\n错误信息：分配 (\\d+) 字节内存失败!\r\n$"))
                                                   .match(end.standardError);
        QVERIFY2(report.hasMatch(), qPrintable(end.standardError));
        // The list's storage, not some small block.
        QVERIFY2(report.captured(1).toULongLong() >= 16u << 20, qPrintable(report.captured(1)));
        QVERIFY(!end.standardOutput.contains("exit routine ran"));
    }

    // The toolkit is given no command line either: its options (-platform here, as -reverse or
    // -style) change nothing, while its environment variables still count. Named in the
    // environment, a platform that does not exist ends the program at once.
    void toolkitReadsNoCommandLine()
    {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
        program.setProcessEnvironment(environment);
        program.setChildProcessModifier([] {
            const rlimit noCore = {0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
        });
        program.start(QStringLiteral(PHONEGEN_PROGRAM),
            {QStringLiteral("-platform"), QStringLiteral("offscreen")});
        const bool ended = program.waitForFinished(60000);
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        QVERIFY2(ended, "the program runs on the platform named on its command line");
        const QByteArray standardError = program.readAllStandardError();
        QVERIFY2(standardError.contains("no-such-platform"), standardError.constData());
    }

private:
    // Every box asked for is on record for the checks.
    kit::messageBoxSeam::Recorder boxRecorder_;
    struct ProbeEnd {
        int exitCode = -1;
        QString standardError;
        QByteArray standardOutput;
    };

    // environment: NAME=value settings added to the probe's.
    static ProbeEnd runFatalProbe(const char *mode, const QStringList &environment = {})
    {
        QProcess probe;
        QProcessEnvironment probeEnvironment = QProcessEnvironment::systemEnvironment();
        for (const QString &setting : environment)
            probeEnvironment.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
        probe.setProcessEnvironment(probeEnvironment);
        probe.start(QStringLiteral(FATAL_PROBE), {QString::fromLatin1(mode)});
        ProbeEnd end;
        if (!probe.waitForFinished(120000)) {
            probe.kill();
            probe.waitForFinished();
        }
        end.standardError = QString::fromUtf8(probe.readAllStandardError());
        end.standardOutput = probe.readAllStandardOutput();
        if (probe.exitStatus() == QProcess::NormalExit)
            end.exitCode = probe.exitCode();
        else
            end.standardError += QStringLiteral("\n[the probe crashed or did not end]");
        return end;
    }
};

QTEST_MAIN(TestProgramEntry)
#include "test_program_entry.moc"
