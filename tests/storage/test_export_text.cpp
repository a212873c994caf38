// The export text built from a fake source: zero fill to the byte length of the count box's
// text, eight spaces, the number, CR LF after every line.
#include "platform/cp936.h"
#include "storage/export_text.h"

#include <QtTest>

#include <utility>
#include <vector>

namespace {

// Stands in for the export data: entries are set directly, and countText plays the count box's
// text.
class FakeSource : public ExportSource {
public:
    // Each pair is a serial and its number, in entry order.
    std::vector<std::pair<std::string, std::string>> entries;
    std::string countText;

    int entryCount() override { return static_cast<int>(entries.size()); }
    // Entries are numbered from 1, so entry n reads index n − 1. The at call throws for an entry
    // outside 1..entryCount.
    std::string serial(int entry) override { return entries.at(entry - 1).first; }
    std::string number(int entry) override { return entries.at(entry - 1).second; }
    std::string countBoxText() override { return countText; }
};

// Turns a UTF-8 literal into code page 936 bytes, as the real box would hold them.
QByteArray gbk(const char *utf8)
{
    return QByteArray::fromStdString(cp936::fromUtf8(utf8));
}

} // namespace

class TestExportText : public QObject {
    Q_OBJECT
private slots:
    void lines_data()
    {
        QTest::addColumn<QByteArray>("countText");
        QTest::addColumn<QByteArrayList>("serials");
        QTest::addColumn<QByteArrayList>("numbers");
        QTest::addColumn<QByteArray>("expected");

        // Without entries the text is empty, with no trailing CR LF.
        QTest::newRow("no entries")
            << QByteArray("100") << QByteArrayList{} << QByteArrayList{} << QByteArray();
        // The count box text "100" is 3 bytes long, so serials are zero-filled to 3, for example
        // "1" becomes "001".
        QTest::newRow("width 3") << QByteArray("100") << QByteArrayList{"1", "10", "100"}
                                 << QByteArrayList{"13400010001", "13900029999", "18912345678"}
                                 << QByteArray("001        13400010001\r\n"
                                               "010        13900029999\r\n"
                                               "100        18912345678\r\n");
        // Serials already as wide as the count text, or wider, are written unchanged.
        QTest::newRow("serial longer than the width")
            << QByteArray("5") << QByteArrayList{"9", "10", "12345"}
            << QByteArrayList{"13000010001", "13000010002", "13000010003"}
            << QByteArray("9        13000010001\r\n"
                          "10        13000010002\r\n"
                          "12345        13000010003\r\n");
        // An empty count box means no zero fill at all.
        QTest::newRow("empty count box") << QByteArray() << QByteArrayList{"1", "2"}
                                         << QByteArrayList{"15000010001", "15000010002"}
                                         << QByteArray("1        15000010001\r\n"
                                                       "2        15000010002\r\n");
        // Three double-byte characters are 6 bytes, so the width is 6.
        QTest::newRow("three double-byte characters")
            << gbk("一二三") << QByteArrayList{"1", "42"} << QByteArrayList{"18000010001", "x"}
            << QByteArray("000001        18000010001\r\n"
                          "000042        x\r\n");
        // The width is the text's byte count whatever the bytes are, so "a1 " with its space gives
        // 3.
        QTest::newRow("letters and digits count alike")
            << QByteArray("a1 ") << QByteArrayList{"7"} << QByteArrayList{"13412345678"}
            << QByteArray("007        13412345678\r\n");
        // A double-byte serial takes 2 of the 4 bytes of width, leaving 2 zeros, and an empty
        // serial and number still get the zero fill, the spaces and CR LF.
        QTest::newRow("serial and number as the source gives them")
            << QByteArray("1000") << QByteArrayList{gbk("第"), ""}
            << QByteArrayList{"1341234512345", ""}
            << QByteArray("00" + gbk("第")
                   + "        1341234512345\r\n"
                     "0000        \r\n");
    }
    void lines()
    {
        QFETCH(QByteArray, countText);
        QFETCH(QByteArrayList, serials);
        QFETCH(QByteArrayList, numbers);
        QFETCH(QByteArray, expected);

        FakeSource source;
        source.countText = countText.toStdString();
        // Serials and numbers are paired by index, so both lists must be the same length.
        for (int i = 0; i < serials.size(); ++i)
            source.entries.emplace_back(serials[i].toStdString(), numbers[i].toStdString());
        QCOMPARE(QByteArray::fromStdString(buildExportText(source)), expected);
    }
};

QTEST_APPLESS_MAIN(TestExportText)
#include "test_export_text.moc"
