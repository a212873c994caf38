#include "platform/cp936.h"
#include "platform/file_name.h"

#include <QtTest>

#include <random>

class TestFileName : public QObject {
    Q_OBJECT

private slots:
    void namesOnDisk_data();
    void namesOnDisk();
    void anyBytesOnDiskComeBack();
};

void TestFileName::namesOnDisk_data()
{
    QTest::addColumn<QByteArray>("onDisk");
    QTest::addColumn<QByteArray>("carried"); // empty: only the way back is checked
    QTest::addColumn<QString>("shown"); // in a message: one mark for each byte that is not UTF-8
    const QString mark(QChar(0xFFFD));
    QTest::newRow("ascii") << QByteArray("/tmp/config.ini") << QByteArray("/tmp/config.ini")
                           << "/tmp/config.ini";
    QTest::newRow("code page 936 names keep their bytes")
        << QByteArray("/程序/号码.txt") << QByteArray("/\xB3\xCC\xD0\xF2/\xBA\xC5\xC2\xEB.txt")
        << "/程序/号码.txt";
    QTest::newRow("characters outside code page 936")
        << QByteArray("/home/jörg 문서/😀.txt")
        << QByteArray("/home/j\x81\x30\x8B\x32rg \x83\x30\xDB\x31\x83\x31\xF3\x39/"
                      "\x94\x39\xFC\x36.txt")
        << "/home/jörg 문서/😀.txt";
    QTest::newRow("Latin-1 byte") << QByteArray("/j\xF6rg/a")
                                  << QByteArray("/j\xFE\x30\x8C\x38rg/a") << "/j" + mark + "rg/a";
    QTest::newRow("three odd bytes")
        << QByteArray("/bad\xFF\xFE\x80") << QByteArray() << "/bad" + mark + mark + mark;
    QTest::newRow("cut UTF-8 sequence")
        << QByteArray("/\xE6\x96/a") << QByteArray() << "/" + mark + mark + "/a";
    QTest::newRow("cut sequence before a whole one")
        << QByteArray("/\xE6\xE6\x96\x87") << QByteArray() << "/" + mark + "文";
    QTest::newRow("overlong slash")
        << QByteArray("/\xC0\xAF/a") << QByteArray() << "/" + mark + mark + "/a";
    QTest::newRow("encoded surrogate")
        << QByteArray("/\xED\xA0\x80/a") << QByteArray() << "/" + mark + mark + mark + "/a";
    QTest::newRow("private use character GB18030 lacks")
        << QByteArray("/\xEE\x9E\x8D/a")
        << QByteArray("/\xFE\x30\x8C\x30\xFE\x30\x84\x30\xFE\x30\x82\x33/a")
        << QStringLiteral("/\uE78D/a");
    QTest::newRow("escape look-alike in the name")
        << QByteArray("/\xFE\x30\x81\x30") << QByteArray() << "/" + mark + "0" + mark + "0";
}

void TestFileName::namesOnDisk()
{
    QFETCH(QByteArray, onDisk);
    QFETCH(QByteArray, carried);
    QFETCH(QString, shown);
    const std::string text = fromFileSystemName(onDisk.toStdString());
    if (!carried.isEmpty())
        QCOMPARE(QByteArray::fromStdString(text), carried);
    QCOMPARE(QByteArray::fromStdString(toFileSystemName(text)), onDisk);
    QCOMPARE(QString::fromStdU16String(shownUtf16(text)), shown);
}

void TestFileName::anyBytesOnDiskComeBack()
{
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> length(0, 48);
    std::uniform_int_distribution<int> byte(1, 255);
    for (int i = 0; i < 20000; ++i) {
        std::string name(static_cast<size_t>(length(random)), '\0');
        for (char &c : name)
            c = static_cast<char>(byte(random));
        const std::string back = toFileSystemName(fromFileSystemName(name));
        if (back != name)
            QFAIL(
                qPrintable(QStringLiteral("%1 came back as %2")
                               .arg(QString::fromLatin1(QByteArray::fromStdString(name).toHex()),
                                   QString::fromLatin1(QByteArray::fromStdString(back).toHex()))));
    }
}

QTEST_APPLESS_MAIN(TestFileName)
#include "tst_file_name.moc"
