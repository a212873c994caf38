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

#include <QFile>
#include <QPushButton>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>

namespace {

MainWindow *shownMainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *main = qobject_cast<MainWindow *>(w))
            return main;
    return nullptr;
}

// Hands the native event filters an X11 event of the given type about the given window, laid
// out as the xcb platform delivers it: type, pad, sequence, event window, window.
void deliverX11Event(std::uint8_t type, std::uint32_t window)
{
    std::array<std::uint8_t, 32> event{};
    event[0] = type;
    std::memcpy(&event[4], &window, sizeof window);
    std::memcpy(&event[8], &window, sizeof window);
    qintptr result = 0;
    QAbstractEventDispatcher::instance()->filterNativeEvent(
        "xcb_generic_event_t", event.data(), &result);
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

constexpr std::uint8_t x11DestroyNotify = 17;
constexpr std::uint8_t x11UnmapNotify = 18;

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
        QFile::remove(kit::fileNameToQString(configFilePath()));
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
        QFile::remove(QString::fromStdString(configFilePath()));
        bool keptThroughOtherEvents = false;
        bool stillRunning = false;
        QTimer stopGuard;
        stopGuard.setSingleShot(true);
        connect(&stopGuard, &QTimer::timeout, this, [&stillRunning] {
            stillRunning = true;
            QApplication::closeAllWindows();
        });
        whenMainWindowExposed([&](MainWindow *window) {
            const auto id = static_cast<std::uint32_t>(window->winId());
            deliverX11Event(x11UnmapNotify, id);
            deliverX11Event(x11DestroyNotify, id + 1);
            // Whatever the watch posted in answer has been handled.
            QCoreApplication::sendPostedEvents();
            keptThroughOtherEvents = window->isVisible();
            deliverX11Event(x11DestroyNotify, id);
            // Bounds the wait when the loop does not end; the end itself takes one loop turn.
            stopGuard.start(30000);
        });
        QCOMPARE(programEntry(), 0);
        QVERIFY(keptThroughOtherEvents);
        QVERIFY(!stillRunning);
        runExitRoutines();
        QVERIFY(!ResultNumbers);
    }

    void descriptionThatCannotBeLoadedIsFatal()
    {
        const ProbeEnd end = runFatalProbe("load");
        QCOMPARE(end.exitCode, 255);
        QVERIFY2(end.standardError.contains(
                     QString::fromUtf8("运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n")),
            qPrintable(end.standardError));
        QVERIFY(!end.standardOutput.contains("exit routine ran"));
    }

    // The run's result list outgrows a limited address space.
    void runOutOfMemoryIsFatal()
    {
        if (!addressLimit::kWorks)
            QSKIP(addressLimit::kSkipReason);
        const ProbeEnd end = runFatalProbe("out-of-memory");
        QFile::remove(QFileInfo(QStringLiteral(FATAL_PROBE)).dir().filePath("config.ini"));
        QCOMPARE(end.exitCode, 255);
        const QRegularExpressionMatch report = QRegularExpression(
            QString::fromUtf8("运行时出错!\r\n\r\n错误信息：分配 (\\d+) 字节内存失败!\r\n$"))
                                                   .match(end.standardError);
        QVERIFY2(report.hasMatch(), qPrintable(end.standardError));
        // The list's storage, not some small block.
        QVERIFY2(report.captured(1).toULongLong() >= 16u << 20, qPrintable(report.captured(1)));
        QVERIFY(!end.standardOutput.contains("exit routine ran"));
    }

private:
    struct ProbeEnd {
        int exitCode = -1;
        QString standardError;
        QByteArray standardOutput;
    };

    static ProbeEnd runFatalProbe(const char *mode)
    {
        QProcess probe;
        probe.start(QStringLiteral(FATAL_PROBE), {QString::fromLatin1(mode)});
        ProbeEnd end;
        if (!probe.waitForFinished(120000) || probe.exitStatus() != QProcess::NormalExit)
            return end;
        end.exitCode = probe.exitCode();
        end.standardError = QString::fromUtf8(probe.readAllStandardError());
        end.standardOutput = probe.readAllStandardOutput();
        return end;
    }
};

QTEST_MAIN(TestProgramEntry)
#include "test_program_entry.moc"
