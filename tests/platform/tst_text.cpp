/*
 * Tests the text helpers on code page 936 byte strings: parsing integers, turning bools, integers
 * and byte strings into text, counting bytes, repeating text, and printing numbers to a fixed
 * count of decimals. Rows are built from raw bytes, so each case states exactly which lead and
 * trail bytes the functions meet.
 */
#include "platform/text.h"

#include <QtTest>

#include <climits>

namespace {
std::string bytes(const QByteArray &a)
{
    // The size is explicit, so rows holding a zero byte keep it and everything after it.
    return std::string(a.constData(), static_cast<size_t>(a.size()));
}
} // namespace

class TestText : public QObject {
    Q_OBJECT

private slots:
    void valueToInt_data();
    void valueToInt();
    void valueToTextBool();
    void valueToTextInt_data();
    void valueToTextInt();
    void valueToTextBytes();
    void textByteLength();
    void textRepeated_data();
    void textRepeated();
    void formatNumber_data();
    void formatNumber();
};

void TestText::valueToInt_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("expected");

    // Leading blanks are skipped, then one optional sign is read, then digits up to the first byte
    // that is not a digit. Having no digits gives 0.
    QTest::newRow("empty") << QByteArray("") << 0;
    QTest::newRow("digits") << QByteArray("123") << 123;
    QTest::newRow("letters only") << QByteArray("abc") << 0;
    QTest::newRow("trailing letters") << QByteArray("12ab") << 12;
    QTest::newRow("exponent is not read") << QByteArray("1e5") << 1;
    QTest::newRow("plus") << QByteArray("+42") << 42;
    QTest::newRow("minus") << QByteArray("-500") << -500;
    QTest::newRow("two signs") << QByteArray("--5") << 0;
    QTest::newRow("plus minus") << QByteArray("+-5") << 0;
    QTest::newRow("blank after sign") << QByteArray("- 5") << 0;
    QTest::newRow("leading blanks") << QByteArray(" \t\n\v\f\r7") << 7;
    QTest::newRow("inner blank ends") << QByteArray("1 2") << 1;
    QTest::newRow("leading zeros") << QByteArray("0009") << 9;
    // The array is 5 bytes long with a zero byte in the middle, and parsing ends at that zero,
    // giving 12.
    QTest::newRow("stops at zero byte") << QByteArray("12\0"
                                                      "34",
        5) << 12;

    // Double-byte forms of digits, signs and the blank named by these rows are read like their
    // single-byte forms, and the two widths can mix within one number.
    QTest::newRow("full-width digits") << QByteArray("\xA3\xB1\xA3\xB2\xA3\xB3") << 123;
    QTest::newRow("full-width plus") << QByteArray("\xA3\xAB\xA3\xB5") << 5;
    QTest::newRow("full-width minus") << QByteArray("\xA3\xAD\xA3\xB9") << -9;
    QTest::newRow("mixed widths") << QByteArray("1\xA3\xB2"
                                                "3")
                                  << 123;
    QTest::newRow("full-width letter ends") << QByteArray("\xA3\xB4\xA3\xE1\xA3\xB5") << 4;
    QTest::newRow("ideographic blank") << QByteArray("\xA1\xA1\xA1\xA1"
                                                     "42")
                                       << 42;
    QTest::newRow("ideographic blank and full-width sign")
        << QByteArray("\xA1\xA1\xA3\xAD\xA3\xB1\xA3\xB0") << -10;
    // Any other double-byte character before the digits stops the parse at 0.
    QTest::newRow("wave dash is no blank") << QByteArray("\xA1\xAB"
                                                         "5")
                                           << 0;
    QTest::newRow("star is no blank") << QByteArray("\xA1\xEE"
                                                    "5")
                                      << 0;
    QTest::newRow("other double-byte char") << QByteArray("\xD5\xE6"
                                                          "5")
                                            << 0;
    QTest::newRow("digits then double-byte char") << QByteArray("12\xD5\xE6"
                                                                "3")
                                                  << 12;

    // Bytes after a lead byte are taken as a pair, so a trail byte that happens to equal an ASCII
    // digit is never read as a digit.
    QTest::newRow("trail byte is a digit") << QByteArray("\x81\x35") << 0;
    QTest::newRow("trail byte is a digit after a blank") << QByteArray(" \x81\x35"
                                                                       "6")
                                                         << 0;
    // The first lead byte swallows the next byte as its trail, so the byte left over does not
    // start a digit and the result is 0.
    QTest::newRow("trail byte is a lead byte") << QByteArray("\xA1\xA3\xB5") << 0;
    // The first two bytes form one pair that is not a digit, so the last byte never becomes part
    // of a full-width digit.
    QTest::newRow("pair then full-width digit") << QByteArray("\xA3\xA3\xB1") << 0;
    // A lead byte with nothing after it ends the number and is not read past.
    QTest::newRow("lone lead byte at end") << QByteArray("12\xB0") << 12;
    QTest::newRow("only a lone lead byte") << QByteArray("\xA3") << 0;
    // The number ends at the lead byte, so the 5 after the zero byte is never reached.
    QTest::newRow("lead byte before zero byte") << QByteArray("7\xA3\0"
                                                              "5",
        4) << 7;

    QTest::newRow("largest") << QByteArray("2147483647") << INT_MAX;
    // Overflow wraps modulo 2^32: 2147483648 = 2^31 reads as INT_MIN.
    QTest::newRow("largest plus one wraps") << QByteArray("2147483648") << INT_MIN;
    QTest::newRow("smallest") << QByteArray("-2147483648") << INT_MIN;
    QTest::newRow("2^32 - 1") << QByteArray("4294967295") << -1;
    QTest::newRow("2^32") << QByteArray("4294967296") << 0;
    QTest::newRow("minus 2^32 + 1") << QByteArray("-4294967297") << -1;
    // 12345678901 − 2·2^32 = 3755744309, and 3755744309 − 2^32 = −539222987.
    QTest::newRow("11 digits") << QByteArray("12345678901") << -539222987;
    // 99999999999 − 23·2^32 = 1215752191.
    QTest::newRow("11 nines") << QByteArray("99999999999") << 1215752191;
    // The row named as 2^31 in full-width digits wraps to INT_MIN, the same as its single-byte
    // form.
    QTest::newRow("full-width 2^31") << QByteArray(
        "\xA3\xB2\xA3\xB1\xA3\xB4\xA3\xB7\xA3\xB4\xA3\xB8\xA3\xB3\xA3\xB6\xA3\xB4"
        "\xA3\xB8") << INT_MIN;
}

void TestText::valueToInt()
{
    QFETCH(QByteArray, text);
    QFETCH(int, expected);
    // The :: prefix calls the free function, since inside this class the name valueToInt would
    // find the test slot.
    QCOMPARE(::valueToInt(bytes(text)), expected);
}

void TestText::valueToTextBool()
{
    // true and false each become a distinct double-byte text.
    QCOMPARE(QByteArray::fromStdString(::valueToText(true)), QByteArray("\xD5\xE6"));
    QCOMPARE(QByteArray::fromStdString(::valueToText(false)), QByteArray("\xBC\xD9"));
}

void TestText::valueToTextInt_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("zero") << 0 << QByteArray("0");
    QTest::newRow("positive") << 1234567 << QByteArray("1234567");
    QTest::newRow("negative") << -5 << QByteArray("-5");
    QTest::newRow("largest") << INT_MAX << QByteArray("2147483647");
    // INT_MIN prints in full, with no overflow from negating it.
    QTest::newRow("smallest") << INT_MIN << QByteArray("-2147483648");
}

void TestText::valueToTextInt()
{
    QFETCH(int, value);
    QFETCH(QByteArray, expected);
    // The std::int32_t cast selects the integer overload of valueToText.
    QCOMPARE(QByteArray::fromStdString(::valueToText(std::int32_t(value))), expected);
}

void TestText::valueToTextBytes()
{
    // A byte string converts only up to its first zero byte, so a leading zero gives empty text.
    QCOMPARE(::valueToText(std::string("ab\0cd", 5)), std::string("ab"));
    QCOMPARE(::valueToText(std::string("\xD5\xE6x")), std::string("\xD5\xE6x"));
    QCOMPARE(::valueToText(std::string("\0x", 2)), std::string());
}

void TestText::textByteLength()
{
    // "生成进度：" in code page 936: five double-byte characters, the colon full-width.
    const std::string progress("\xC9\xFA\xB3\xC9\xBD\xF8\xB6\xC8\xA3\xBA");
    // The count is of bytes, not characters: five double-byte characters make 10.
    QCOMPARE(::textByteLength(progress), 10);
    QCOMPARE(::textByteLength(""), 0);
    QCOMPARE(::textByteLength("100"), 3);
}

void TestText::textRepeated_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("three zeros") << 3 << QByteArray("0") << QByteArray("000");
    QTest::newRow("once") << 1 << QByteArray("ab") << QByteArray("ab");
    QTest::newRow("double-byte") << 2 << QByteArray("\xD5\xE6") << QByteArray("\xD5\xE6\xD5\xE6");
    // A count of zero or below, or empty text, gives empty text.
    QTest::newRow("zero") << 0 << QByteArray("0") << QByteArray("");
    QTest::newRow("negative") << -2 << QByteArray("0") << QByteArray("");
    QTest::newRow("empty text") << 5 << QByteArray("") << QByteArray("");
}

void TestText::textRepeated()
{
    QFETCH(int, count);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(::textRepeated(count, bytes(text))), expected);
}

void TestText::formatNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("expected");
    // Values are rounded half away from zero to two decimals, and both decimals are always
    // printed.
    QTest::newRow("0.53") << 0.53 << QByteArray("0.53");
    // The double nearest 1.005 lies slightly below it, yet this row expects 1.01, so rounding is
    // not done on the exact binary value.
    QTest::newRow("1.005 rounds up") << 1.005 << QByteArray("1.01");
    QTest::newRow("0.005 rounds up") << 0.005 << QByteArray("0.01");
    QTest::newRow("0.004 rounds down") << 0.004 << QByteArray("0.00");
    // Rounding can carry into the units, turning 0.995 into 1.00.
    QTest::newRow("0.995 carries") << 0.995 << QByteArray("1.00");
    QTest::newRow("0.125 half away") << 0.125 << QByteArray("0.13");
    QTest::newRow("whole") << 2.0 << QByteArray("2.00");
    QTest::newRow("one decimal") << 0.1 << QByteArray("0.10");
    QTest::newRow("ten") << 10.0 << QByteArray("10.00");
    QTest::newRow("1234.567") << 1234.567 << QByteArray("1234.57");
    QTest::newRow("zero") << 0.0 << QByteArray("0.00");
    // A zero result, including −0.0 and −0.004, prints with no minus sign.
    QTest::newRow("negative zero") << -0.0 << QByteArray("0.00");
    QTest::newRow("negative half away") << -1.005 << QByteArray("-1.01");
    QTest::newRow("negative whole") << -2.0 << QByteArray("-2.00");
    QTest::newRow("negative rounds to zero") << -0.004 << QByteArray("0.00");
    // 4294967.296 is 2^32 / 1000.
    QTest::newRow("wrapped tick difference") << 4294967.296 << QByteArray("4294967.30");
    // Only 13 significant digits are kept: 12345678901234.5 becomes 1234567890123, scaled by 10 to
    // 12345678901230.
    QTest::newRow("13 significant digits") << 12345678901234.5 << QByteArray("12345678901230.00");
    // Large values print in full, without an exponent.
    QTest::newRow("large whole") << 1e15 << QByteArray("1000000000000000.00");
}

void TestText::formatNumber()
{
    QFETCH(double, value);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(::formatNumber(value, 2)), expected);
}

QTEST_APPLESS_MAIN(TestText)
#include "tst_text.moc"
