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
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <array>
#include <cstdint>
#include <cstring>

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
        QTimer::singleShot(100, [&saveAs] {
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
        QTimer::singleShot(200, [&windowShown] {
            windowShown = !QApplication::topLevelWidgets().isEmpty()
                && QApplication::topLevelWidgets().first()->isVisible();
            QVERIFY(ResultNumbers && ResultNumbers->count() == 0);
            QApplication::closeAllWindows();
        });
        QCOMPARE(programEntry(), 0);
        QVERIFY(windowShown);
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
        QTimer::singleShot(100, [&madeWhenClosed] {
            MainWindow *window = shownMainWindow();
            QVERIFY(window);
            window->countBox->setEditText("5000000");
            // Runs inside the generation's message pump.
            QTimer::singleShot(50, [window, &madeWhenClosed] {
                madeWhenClosed = ResultNumbers->count();
                window->close();
            });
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
        bool stillRunning = false;
        QTimer stopGuard;
        stopGuard.setSingleShot(true);
        connect(&stopGuard, &QTimer::timeout, this, [&stillRunning] {
            stillRunning = true;
            QApplication::closeAllWindows();
        });
        QTimer::singleShot(100, [&] {
            MainWindow *window = shownMainWindow();
            QVERIFY(window);
            const auto id = static_cast<std::uint32_t>(window->winId());
            deliverX11Event(x11UnmapNotify, id);
            deliverX11Event(x11DestroyNotify, id + 1);
            QTimer::singleShot(100, [&, window, id] {
                keptThroughOtherEvents = window->isVisible();
                deliverX11Event(x11DestroyNotify, id);
                stopGuard.start(3000);
            });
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
