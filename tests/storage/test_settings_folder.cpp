// config.ini beside a program whose folder is named with characters code page 936 lacks: loaded,
// saved at exactly that place, and a look-alike folder with "?" in their place left alone.
#include "platform/cp936.h"
#include "platform/file_name.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using testFiles::readFile;
using testFiles::writeFile;

namespace {

QByteArray countEntry(const char *value)
{
    return QByteArray::fromStdString(cp936::fromUtf8("[配置文件]\r\n生成次数=")) + value + "\r\n";
}

} // namespace

class TestSettingsFolder : public QObject {
    Q_OBJECT
private slots:
    void loadAndSave_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("lookAlike"); // what the name became in code page 936 alone
        QTest::newRow("code page 936") << "程序 目录"
                                       << "";
        QTest::newRow("outside code page 936") << "jörg 문서"
                                               << "j?rg ??";
        QTest::newRow("emoji") << "😀 ß"
                               << "? ?";
    }
    void loadAndSave()
    {
        QFETCH(QString, folder);
        QFETCH(QString, lookAlike);
        QTemporaryDir scratch;
        QVERIFY(QDir(scratch.path()).mkpath(folder));
        const QString program = scratch.filePath(folder + "/settings_child");
        QVERIFY(QFile::copy(QStringLiteral(SETTINGS_CHILD), program));
        writeFile(scratch.filePath(folder + "/config.ini"), countEntry("777"));
        if (!lookAlike.isEmpty()) {
            QVERIFY(QDir(scratch.path()).mkpath(lookAlike));
            writeFile(scratch.filePath(lookAlike + "/config.ini"), countEntry("555"));
        }

        QProcess child;
        child.start(program, {QStringLiteral("4321")});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);

        const QList<QByteArray> out = child.readAllStandardOutput().split('\n');
        QCOMPARE(out.size(), 2);
        QCOMPARE(out[0], QByteArray("777"));
        const std::string onDisk
            = QFile::encodeName(QDir(scratch.filePath(folder)).absolutePath()).toStdString();
        QCOMPARE(out[1], QByteArray::fromStdString(fromFileSystemName(onDisk)));
        QCOMPARE(readFile(scratch.filePath(folder + "/config.ini")), countEntry("4321"));
        if (!lookAlike.isEmpty())
            QCOMPARE(readFile(scratch.filePath(lookAlike + "/config.ini")), countEntry("555"));
    }
};

QTEST_APPLESS_MAIN(TestSettingsFolder)
#include "test_settings_folder.moc"
