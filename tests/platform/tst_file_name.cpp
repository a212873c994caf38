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
    QTest::addColumn<bool>("readable"); // shown as the characters it names
    QTest::newRow("ascii") << QByteArray("/tmp/config.ini") << QByteArray("/tmp/config.ini")
                           << true;
    QTest::newRow("code page 936 names keep their bytes")
        << QByteArray("/程序/号码.txt") << QByteArray("/\xB3\xCC\xD0\xF2/\xBA\xC5\xC2\xEB.txt")
        << true;
    QTest::newRow("characters outside code page 936")
        << QByteArray("/home/jörg 문서/😀.txt")
        << QByteArray("/home/j\x81\x30\x8B\x32rg \x83\x30\xDB\x31\x83\x31\xF3\x39/"
                      "\x94\x39\xFC\x36.txt")
        << true;
    QTest::newRow("Latin-1 byte") << QByteArray("/j\xF6rg/a")
                                  << QByteArray("/j\xFE\x30\x8C\x38rg/a") << false;
    QTest::newRow("cut UTF-8 sequence") << QByteArray("/\xE6\x96/a") << QByteArray() << false;
    QTest::newRow("overlong slash") << QByteArray("/\xC0\xAF/a") << QByteArray() << false;
    QTest::newRow("encoded surrogate") << QByteArray("/\xED\xA0\x80/a") << QByteArray() << false;
    QTest::newRow("private use character GB18030 lacks")
        << QByteArray("/\xEE\x9E\x8D/a")
        << QByteArray("/\xFE\x30\x8C\x30\xFE\x30\x84\x30\xFE\x30\x82\x33/a") << false;
    QTest::newRow("escape look-alike in the name")
        << QByteArray("/\xFE\x30\x81\x30") << QByteArray() << false;
}

void TestFileName::namesOnDisk()
{
    QFETCH(QByteArray, onDisk);
    QFETCH(QByteArray, carried);
    QFETCH(bool, readable);
    const std::string text = fromFileSystemName(onDisk.toStdString());
    if (!carried.isEmpty())
        QCOMPARE(QByteArray::fromStdString(text), carried);
    QCOMPARE(QByteArray::fromStdString(toFileSystemName(text)), onDisk);
    if (readable)
        QCOMPARE(QString::fromStdU16String(cp936::toUtf16(text)), QString::fromUtf8(onDisk));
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
