/*
 * Checks the conversions of file names. fromFileSystemName turns the bytes of a name on disk into
 * the program's code page 936 text, and toFileSystemName must give back exactly those bytes.
 * shownUtf16 renders the text for messages, with one U+FFFD for each byte that is not UTF-8. UTF-8
 * names map to code page 936 or to GB18030 four-byte codes, while odd bytes are carried so that
 * they still come back unchanged. gb18030Of asks the C library's iconv for the expected code of a
 * character whose GB18030 code differs between table versions.
 */
#include "platform/cp936.h"
#include "platform/file_name.h"

#include <QtTest>

#include <cstddef>
#include <iconv.h>
#include <random>

namespace {

// The C library's GB18030 code for UTF-8 text; empty when its table has none.
QByteArray gb18030Of(const QByteArray &utf8)
{
    // iconv_open reports failure with (iconv_t)-1, and this function then returns an empty array.
    iconv_t cd = iconv_open("GB18030", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray in = utf8;
    // Sixteen output bytes per input byte is far more than the four bytes a GB18030 code takes at
    // most.
    QByteArray out(16 * utf8.size(), '\0');
    char *inPointer = in.data();
    char *outPointer = out.data();
    std::size_t inLeft = static_cast<std::size_t>(in.size());
    std::size_t outLeft = static_cast<std::size_t>(out.size());
    const bool converted
        = iconv(cd, &inPointer, &inLeft, &outPointer, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    // Only the bytes actually written are kept. A character with no code in the table makes iconv
    // fail, which gives an empty array.
    return converted ? out.left(out.size() - static_cast<qsizetype>(outLeft)) : QByteArray();
}

} // namespace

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
    // U+FFFD, the mark a message shows for each byte that is not UTF-8.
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
    // A lone 0xF6 is not UTF-8. It is carried as a four-byte code beginning FE 30 and shown as one
    // mark.
    QTest::newRow("Latin-1 byte") << QByteArray("/j\xF6rg/a")
                                  << QByteArray("/j\xFE\x30\x8C\x38rg/a") << "/j" + mark + "rg/a";
    QTest::newRow("three odd bytes")
        << QByteArray("/bad\xFF\xFE\x80") << QByteArray() << "/bad" + mark + mark + mark;
    QTest::newRow("cut UTF-8 sequence")
        << QByteArray("/\xE6\x96/a") << QByteArray() << "/" + mark + mark + "/a";
    // The first E6 is cut short, and the next three bytes form 文 as a whole.
    QTest::newRow("cut sequence before a whole one")
        << QByteArray("/\xE6\xE6\x96\x87") << QByteArray() << "/" + mark + "文";
    // An overlong encoding of '/' is two odd bytes, not a separator, so the name keeps only its
    // real slashes.
    QTest::newRow("overlong slash")
        << QByteArray("/\xC0\xAF/a") << QByteArray() << "/" + mark + mark + "/a";
    QTest::newRow("encoded surrogate")
        << QByteArray("/\xED\xA0\x80/a") << QByteArray() << "/" + mark + mark + mark + "/a";
    // Older GB18030 tables have no code for U+E78D, newer ones give it four bytes: a name holding
    // it is carried byte by byte, or as that code, as the C library's table has it.
    const QByteArray e78d = gb18030Of("\xEE\x9E\x8D");
    // Without a code from the table, each of the three UTF-8 bytes is carried as a four-byte code
    // of its own, 12 bytes in all.
    QTest::newRow("private use character U+E78D")
        << QByteArray("/\xEE\x9E\x8D/a")
        << (e78d.isEmpty() ? QByteArray("/\xFE\x30\x8C\x30\xFE\x30\x84\x30\xFE\x30\x82\x33/a")
                           : "/" + e78d + "/a")
        << QStringLiteral("/\uE78D/a");
    // A name whose bytes look like a carried odd byte must still come back as itself. FE and 81
    // are not UTF-8 and show as marks, while the digits stay as they are.
    QTest::newRow("escape look-alike in the name")
        << QByteArray("/\xFE\x30\x81\x30") << QByteArray() << "/" + mark + "0" + mark + "0";
}

void TestFileName::namesOnDisk()
{
    QFETCH(QByteArray, onDisk);
    QFETCH(QByteArray, carried);
    QFETCH(QString, shown);
    const std::string text = fromFileSystemName(onDisk.toStdString());
    // Rows with an empty carried column check only the way back and the shown text.
    if (!carried.isEmpty())
        QCOMPARE(QByteArray::fromStdString(text), carried);
    QCOMPARE(QByteArray::fromStdString(toFileSystemName(text)), onDisk);
    QCOMPARE(QString::fromStdU16String(shownUtf16(text)), shown);
}

void TestFileName::anyBytesOnDiskComeBack()
{
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> length(0, 48);
    // Bytes start at 1 because a name on disk cannot hold a NUL. A fixed seed repeats the same
    // 20,000 names on every run.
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
