// Program entry and shut-down: a normal end releases ResultNumbers once, after the window is gone;
// a window description that cannot be loaded ends with the fatal message and exit code -1.
#include "app/program_entry.h"
#include "generator/result_numbers.h"
#include "platform/exit_list.h"

#include <QApplication>
#include <QProcess>
#include <QTimer>
#include <QtTest>

class TestProgramEntry : public QObject {
    Q_OBJECT
private slots:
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
