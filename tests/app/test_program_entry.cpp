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

#include <QFile>
#include <QPushButton>

#include <QApplication>
#include <QProcess>
#include <QTimer>
#include <QtTest>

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
        QFile::remove(kit::fileNameToQString(configFilePath()));
        kit::messageBoxSeam::clearShown();
        kit::messageBoxSeam::pushAnswer(2); // not watched
        int madeWhenClosed = -1;
        QTimer::singleShot(100, [&madeWhenClosed] {
            MainWindow *window = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *main = qobject_cast<MainWindow *>(w))
                    window = main;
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

    void descriptionThatCannotBeLoadedIsFatal()
    {
        QProcess probe;
        probe.start(QStringLiteral(FATAL_LOAD_PROBE), {});
        QVERIFY(probe.waitForFinished(30000));
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 255);
        const QString err = QString::fromUtf8(probe.readAllStandardError());
        QVERIFY2(
            err.contains(QString::fromUtf8("运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n")),
            qPrintable(err));
        QVERIFY(!probe.readAllStandardOutput().contains("exit routine ran"));
    }
};

QTEST_MAIN(TestProgramEntry)
#include "test_program_entry.moc"
