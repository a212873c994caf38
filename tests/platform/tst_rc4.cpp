/*
 * Checks rc4 against fixed key, plaintext and ciphertext rows, and checks that applying it twice
 * with one key gives the data back. Keys and data go in and come out as std::string byte strings,
 * so zero bytes and high bytes must pass through unchanged.
 */
#include "platform/rc4.h"

#include <QtTest>

class TestRc4 : public QObject {
    Q_OBJECT

private slots:
    void publishedVectors_data();
    void publishedVectors();
    void decipheringGivesThePlaintextBack();
};

void TestRc4::publishedVectors_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plaintext");
    QTest::addColumn<QByteArray>("ciphertext");

    // Keystream of the 40-bit key 0x0102030405, offsets 0 and 16 (RFC 6229).
    QTest::newRow("RFC 6229 40-bit key")
        << QByteArray::fromHex("0102030405") << QByteArray(32, '\0')
        << QByteArray::fromHex("b2396305f03dc027ccc3524a0a1118a8"
                               "6982944f18fc82d589c403a47a0d0919");
    QTest::newRow("Key") << QByteArray("Key") << QByteArray("Plaintext")
                         << QByteArray::fromHex("BBF316E8D940AF0AD3");
    QTest::newRow("Wiki") << QByteArray("Wiki") << QByteArray("pedia")
                          << QByteArray::fromHex("1021BF0420");
    QTest::newRow("Secret") << QByteArray("Secret") << QByteArray("Attack at dawn")
                            << QByteArray::fromHex("45A01F645FC35B383552544B9BF5");
    // Empty data must give empty output, whatever the key.
    QTest::newRow("empty data") << QByteArray("Key") << QByteArray() << QByteArray();
}

void TestRc4::publishedVectors()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plaintext);
    QFETCH(QByteArray, ciphertext);
    // toStdString keeps every byte, so the 32 zero bytes of the first row reach rc4 in full.
    const std::string out = rc4(key.toStdString(), plaintext.toStdString());
    // Compared as hex, so a mismatch prints readable text.
    QCOMPARE(QByteArray::fromStdString(out).toHex(), ciphertext.toHex());
}

void TestRc4::decipheringGivesThePlaintextBack()
{
    // A 20-byte key of double-byte characters, data holding high bytes and a zero byte.
    const std::string key("\xC1\xAA\xCF\xB5\xC8\xCB\xC3\xFB\xB3\xC6\xD3\xCA\xCF\xE4\xB5\xD8\xD6"
                          "\xB7\xC3\xDC");
    // The length is passed explicitly, so the zero byte and the bytes after it stay in the data
    // instead of ending the string there.
    const std::string data("\xD5\xC5\xC8\xFD\0abc@example.com", 19);
    const std::string cipher = rc4(key, data);
    // The output is as long as the input.
    QCOMPARE(cipher.size(), data.size());
    QVERIFY(cipher != data);
    // Applying rc4 again with the same key gives the data back.
    QCOMPARE(rc4(key, cipher), data);
}

QTEST_APPLESS_MAIN(TestRc4)
#include "tst_rc4.moc"
