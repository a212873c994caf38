/*
 * Checks the cp936 conversions between code page 936 bytes and UTF-16 or UTF-8. It runs every one-
 * and two-byte string and every sequence of the GB18030 four-byte shape through a round trip,
 * along with seeded random strings, and compares rows of known characters in both directions. A
 * byte that starts no character comes back from toUtf16 as a lone low surrogate, 0xDC00 plus the
 * byte, which fromUtf16 turns back into that byte. The UTF-8 cases with odd bytes run in a guarded
 * child, so a conversion that stops advancing is ended rather than hanging the run.
 */
#include "platform/cp936.h"
#include "support/guarded_child.h"

#include <QtTest>

#include <random>

class TestCp936 : public QObject {
    Q_OBJECT

private slots:
    void everyBytePairRoundTrips();
    void randomBytesRoundTrip();
    void knownCharacters_data();
    void knownCharacters();
    void invalidBytesKeptAsLoneSurrogates();
    void charactersOutsideTheCodePage_data();
    void charactersOutsideTheCodePage();
    void everyFourByteSequenceRoundTrips();
    void loneSurrogateWithoutByteBecomesQuestionMark();
    void utf8RoundTrip();
    void utf8ConversionsPassOddBytes_data();
    void utf8ConversionsPassOddBytes();
};

void TestCp936::everyBytePairRoundTrips()
{
    // There are 256 single bytes and 65,536 pairs, valid or not, and each must come back unchanged
    // from toUtf16 then fromUtf16. Invalid bytes can only survive this because they are carried as
    // lone surrogates.
    for (int a = 0; a < 256; ++a) {
        const std::string single(1, static_cast<char>(a));
        QCOMPARE(cp936::fromUtf16(cp936::toUtf16(single)), single);
        for (int b = 0; b < 256; ++b) {
            const std::string pair{static_cast<char>(a), static_cast<char>(b)};
            const std::string back = cp936::fromUtf16(cp936::toUtf16(pair));
            // QFAIL with the pair in two-digit hex names the first pair that breaks, instead of
            // 65,536 separate comparisons.
            if (back != pair)
                QFAIL(qPrintable(QStringLiteral("pair %1 %2 does not come back")
                                     .arg(a, 2, 16, QLatin1Char('0'))
                                     .arg(b, 2, 16, QLatin1Char('0'))));
        }
    }
}

void TestCp936::randomBytesRoundTrip()
{
    // A fixed seed makes every run try the same 20,000 strings. Lengths run from 0 to 64, so the
    // empty string is among them.
    std::mt19937 random(20240501);
    std::uniform_int_distribution<int> length(0, 64);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 20000; ++i) {
        std::string bytes(static_cast<size_t>(length(random)), '\0');
        for (char &c : bytes)
            c = static_cast<char>(byte(random));
        // The text may hold lone surrogates for bytes that do not decode, and fromUtf16 must turn
        // each one back into its byte.
        const std::u16string text = cp936::toUtf16(bytes);
        QCOMPARE(cp936::fromUtf16(text), bytes);
    }
}

void TestCp936::knownCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("true") << QStringLiteral("真") << QByteArray("\xD5\xE6");
    QTest::newRow("false") << QStringLiteral("假") << QByteArray("\xBC\xD9");
    QTest::newRow("progress label")
        << QStringLiteral("生成进度：") << QByteArray("\xC9\xFA\xB3\xC9\xBD\xF8\xB6\xC8\xA3\xBA");
    QTest::newRow("full-width digit one") << QStringLiteral("１") << QByteArray("\xA3\xB1");
    QTest::newRow("ideographic space") << QStringLiteral("\u3000") << QByteArray("\xA1\xA1");
    QTest::newRow("ascii") << QStringLiteral("config.ini") << QByteArray("config.ini");
    // The "1" is a separate literal because, written straight after \xE6, it would become part of
    // that hex escape.
    QTest::newRow("mixed") << QStringLiteral("a真1")
                           << QByteArray("a\xD5\xE6"
                                         "1");
}

void TestCp936::knownCharacters()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const std::string expected = bytes.toStdString();
    const std::u16string utf16 = text.toStdU16String();
    // Each row is checked four ways: UTF-16 to bytes and back, then UTF-8 to bytes and back.
    QCOMPARE(cp936::fromUtf16(utf16), expected);
    QVERIFY(cp936::toUtf16(expected) == utf16);
    QCOMPARE(cp936::fromUtf8(text.toStdString()), expected);
    QCOMPARE(cp936::toUtf8(expected), text.toStdString());
}

void TestCp936::invalidBytesKeptAsLoneSurrogates()
{
    // 0xFF starts nothing; a lead byte at the end has no trail.
    QVERIFY(cp936::toUtf16("\xFF") == std::u16string(1, char16_t(0xDCFF)));
    QVERIFY(cp936::toUtf16("a\xD5") == (std::u16string{u'a', char16_t(0xDCD5)}));
    // The reverse way: the surrogate made for 0xFF turns back into that single byte.
    QCOMPARE(cp936::fromUtf16(std::u16string(1, char16_t(0xDCFF))), std::string("\xFF"));
}

void TestCp936::charactersOutsideTheCodePage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // Characters that code page 936 lacks take GB18030 four-byte codes, whose second and fourth
    // bytes are digits 0x30 to 0x39.
    QTest::newRow("o umlaut") << QStringLiteral("ö") << QByteArray("\x81\x30\x8B\x32");
    QTest::newRow("sharp s") << QStringLiteral("ß") << QByteArray("\x81\x30\x89\x38");
    QTest::newRow("Thai") << QStringLiteral("\u0E01") << QByteArray("\x81\x32\xCE\x39");
    QTest::newRow("Korean") << QStringLiteral("문서")
                            << QByteArray("\x83\x30\xDB\x31\x83\x31\xF3\x39");
    // The "b" is split off because it is a hex digit and would otherwise extend the \xFC escape.
    QTest::newRow("emoji") << QStringLiteral("a\U0001F600b")
                           << QByteArray("a\x94\x39\xFC\x36"
                                         "b");
    QTest::newRow("first four-byte") << QStringLiteral("\u0080") << QByteArray("\x81\x30\x81\x30");
    QTest::newRow("last of the plane")
        << QStringLiteral("\uFFFF") << QByteArray("\x84\x31\xA4\x39");
    // Beyond the plane the four-byte codes start again at 90 30 81 30 and count upward in order.
    QTest::newRow("first beyond the plane")
        << QStringLiteral("\U00010000") << QByteArray("\x90\x30\x81\x30");
    // Worked: ((0xE3-0x90)*10 + (0x32-0x30))*126 + (0x9A-0x81) = 832*126 + 25 = 104,857. Then
    // 104,857*10 + 5 = 1,048,575 = 0xFFFFF, which is U+10FFFF minus U+10000.
    QTest::newRow("last beyond the plane")
        << QStringLiteral("\U0010FFFF") << QByteArray("\xE3\x32\x9A\x35");
    QTest::newRow("two-byte code GBK leaves free")
        << QStringLiteral("\u1E3F") << QByteArray("\xA8\xBC");
    QTest::newRow("next to code page 936")
        << QStringLiteral("jörg 文件") << QByteArray("j\x81\x30\x8B\x32rg \xCE\xC4\xBC\xFE");
}

void TestCp936::charactersOutsideTheCodePage()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    // Both directions are checked from the same row, so a code must be produced and read back
    // alike.
    QCOMPARE(QByteArray::fromStdString(cp936::fromUtf16(text.toStdU16String())), bytes);
    QCOMPARE(QString::fromStdU16String(cp936::toUtf16(bytes.toStdString())), text);
}

void TestCp936::everyFourByteSequenceRoundTrips()
{
    int characters = 0;
    std::string sequence(4, '\0');
    // The loops give 126 × 10 × 126 × 10 = 1,587,600 sequences, and each must round-trip whether
    // or not it is a character.
    for (int b1 = 0x81; b1 <= 0xFE; ++b1)
        for (int b2 = 0x30; b2 <= 0x39; ++b2)
            for (int b3 = 0x81; b3 <= 0xFE; ++b3)
                for (int b4 = 0x30; b4 <= 0x39; ++b4) {
                    sequence = {char(b1), char(b2), char(b3), char(b4)};
                    const std::u16string text = cp936::toUtf16(sequence);
                    if (cp936::fromUtf16(text) != sequence)
                        QFAIL(qPrintable(QStringLiteral("%1 does not come back")
                                             .arg(QString::fromLatin1(
                                                 QByteArray::fromStdString(sequence).toHex()))));
                    // Only sequences that firstCharacter reads as one four-byte character are
                    // counted. The others are carried as separate odd bytes.
                    if (cp936::firstCharacter(sequence).length == 4)
                        ++characters;
                }
    // All of U+10000 onwards, and the plane's characters that code page 936 lacks, but for a
    // few GB18030 writes with two bytes.
    QVERIFY2(characters >= 0x100000 + 39000, qPrintable(QString::number(characters)));
}

void TestCp936::loneSurrogateWithoutByteBecomesQuestionMark()
{
    // A lone high surrogate has no byte behind it, so it becomes '?'.
    QCOMPARE(cp936::fromUtf16(std::u16string{u'a', char16_t(0xD83D), u'b'}), std::string("a?b"));
    // The 0xDC00-plus-byte form gives a byte back only where the expected result says so. For
    // 0xDC41, whose byte 0x41 is plain ASCII, the expected result is '?'.
    QCOMPARE(cp936::fromUtf16(std::u16string(1, char16_t(0xDC41))), std::string("?"));
}

void TestCp936::utf8RoundTrip()
{
    const std::string utf8 = "运行时出错!\r\n错误信息：分配 40 字节内存失败!";
    const std::string bytes = cp936::fromUtf8(utf8);
    // The bytes must differ from the UTF-8 input, which proves a conversion happened rather than a
    // pass-through.
    QVERIFY(bytes != utf8);
    QCOMPARE(cp936::toUtf8(bytes), utf8);
    // An empty input gives an empty result.
    QCOMPARE(cp936::fromUtf8(""), std::string());
}

// Bytes that start no character go through unchanged, wherever they stand; each case runs in a
// child that an alarm ends, should a conversion stop making progress.
void TestCp936::utf8ConversionsPassOddBytes_data()
{
    QTest::addColumn<bool>("toUtf8"); // false: fromUtf8
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QByteArray>("out");
    const QByteArray euros = QByteArray(10, '\x80');
    // The row expects each of the ten 0x80 bytes to come out as U+20AC, so 10 bytes grow to 30
    // bytes of UTF-8. After them, the 0xFF must pass through unchanged.
    QTest::newRow("to UTF-8, odd byte after ten three-byte characters")
        << true << euros + "\xFF" << QString(10, QChar(0x20AC)).toUtf8() + "\xFF";
    QTest::newRow("to UTF-8, lead byte at the end")
        << true << QByteArray("a\xD5") << QByteArray("a\xD5");
    // 0xD5 followed by a digit has the shape of a four-byte start, but 0xFF cannot be its third
    // byte, so all four bytes pass unchanged.
    QTest::newRow("to UTF-8, lead byte before a digit")
        << true << QByteArray("\xD5\x31\xFF\xFF") << QByteArray("\xD5\x31\xFF\xFF");
    QTest::newRow("from UTF-8, bytes that are not UTF-8")
        << false << QByteArray("bad\xFF\xFE\x80") << QByteArray("bad\xFF\xFE\x80");
    // The first three bytes are 真 and become D5 E6. The two-byte tail that is cut short passes
    // through as it is.
    QTest::newRow("from UTF-8, cut sequence at the end")
        << false << QByteArray("\xE7\x9C\x9F\xE7\x9C") << QByteArray("\xD5\xE6\xE7\x9C");
    // ED A0 80 is the UTF-8 form of a surrogate, which is not valid UTF-8, so the three bytes pass
    // through as they are.
    QTest::newRow("from UTF-8, encoded surrogate")
        << false << QByteArray("\xED\xA0\x80") << QByteArray("\xED\xA0\x80");
}

void TestCp936::utf8ConversionsPassOddBytes()
{
    QFETCH(bool, toUtf8);
    QFETCH(QByteArray, in);
    QFETCH(QByteArray, out);
    const std::string input = in.toStdString();
    const std::string expected = out.toStdString();
    // The child reports whether the conversion gave exactly the expected bytes. An empty string
    // back means it did.
    const QString failure = guardedChild::run(
        [&] { return (toUtf8 ? cp936::toUtf8(input) : cp936::fromUtf8(input)) == expected; });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Code page 936 bytes come back from their UTF-8 form.
    if (toUtf8)
        QCOMPARE(cp936::fromUtf8(expected), input);
}

QTEST_APPLESS_MAIN(TestCp936)
#include "tst_cp936.moc"
