// Both generators against a fake window that records every call in order.
#include "generator/generators.h"
#include "generator/prefix_table.h"
#include "generator/random.h"
#include "generator/result_numbers.h"
#include "platform/cp936.h"

#include <QtTest>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace {
// Records each call as text in calls, in order, so a test can compare the whole sequence joined
// with "|". The state fields are public so that a pump handler can change them mid-run without
// logging a call.
class FakeHost : public GenerationHost {
public:
    QStringList calls;
    // Starts at 100. A run that is watched at the start but unwatched at the end never sets the
    // maximum, so it ends with "max?|pos=100" after reading this default back.
    std::int32_t maximum = 100;
    std::int32_t position = 0;
    bool closed = false;
    // Both blocks default to 1..9999, the full four-digit span.
    std::map<RangeBox, std::string> ranges{{RangeBox::MiddleMin, "1"},
        {RangeBox::MiddleMax, "9999"}, {RangeBox::LastMin, "1"}, {RangeBox::LastMax, "9999"}};
    // Runs inside the pump of item n (counted from 1), as a handler would.
    std::function<void(int)> onPump;

    void setProgressMaximum(std::int32_t m) override
    {
        calls << QString("max=%1").arg(m);
        maximum = m;
    }
    std::int32_t progressMaximum() override
    {
        calls << "max?";
        return maximum;
    }
    void setProgressPosition(std::int32_t p) override
    {
        calls << QString("pos=%1").arg(p);
        position = p;
    }
    // Counts pumps from 1 across the whole run and passes that count to onPump, so a handler can
    // act during exactly one item.
    void pumpPendingMessages() override
    {
        calls << "pump";
        ++pumps;
        if (onPump)
            onPump(pumps);
    }
    std::string rangeText(RangeBox box) override
    {
        // The names are indexed by the enum's integer value, so this relies on MiddleMin,
        // MiddleMax, LastMin and LastMax being 0 to 3 in that order.
        static const char *const names[] = {"MiddleMin", "MiddleMax", "LastMin", "LastMax"};
        calls << QString("read ") + names[static_cast<int>(box)];
        return ranges[box];
    }
    bool windowClosed() override
    {
        calls << "closed?";
        return closed;
    }

    // Replaces all four texts at once, and the generator sees them from its next read on.
    void setRanges(const std::string &middleMin, const std::string &middleMax,
        const std::string &lastMin, const std::string &lastMax)
    {
        ranges = {{RangeBox::MiddleMin, middleMin}, {RangeBox::MiddleMax, middleMax},
            {RangeBox::LastMin, lastMin}, {RangeBox::LastMax, lastMax}};
    }

private:
    int pumps = 0;
};

// The four range reads that custom generation does for each item, in this order. Random generation
// does none.
const QString reads = "read MiddleMin|read MiddleMax|read LastMin|read LastMax";

QString joined(const QStringList &calls)
{
    return calls.join('|');
}

// Any mode other than "custom" runs the random generator, which takes no carrier.
void run(FakeHost &host, const QString &mode, int carrier, int count)
{
    if (mode == "custom")
        generateCustom(host, carrier, count, ResultNumbers);
    else
        generateRandom(host, count, ResultNumbers);
}

// Only the first three characters are compared, which is the length of each prefix.
bool hasPrefixFrom(const std::string &number, const PrefixList &prefixes)
{
    return std::find(prefixes.begin(), prefixes.end(), number.substr(0, 3)) != prefixes.end();
}
} // namespace

class TestGenerators : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void callSequence_data();
    void callSequence();
    void numbersFromSeedOne_data();
    void numbersFromSeedOne();
    void showProcessReadAtEveryStep_data();
    void showProcessReadAtEveryStep();
    void appendsAfterExistingNumbers();
    void rangeEditAppliesFromThatItem();
    void rangeTexts_data();
    void rangeTexts();
    void listReplacedInsidePump_data();
    void listReplacedInsidePump();
    void stopsWhenWindowClosed_data();
    void stopsWhenWindowClosed();
    void emptyAndRelease();
    void customNumbersStayInCarrierAndRanges_data();
    void customNumbersStayInCarrierAndRanges();
    void randomNumbersCoverAllPrefixes();
};

// Checks that the globals start out zero and null before init creates the list for the first test.
void TestGenerators::initTestCase()
{
    QCOMPARE(ShowProcess, 0);
    QVERIFY(ResultNumbers == nullptr);
}

// Each test gets a fresh list, an unwatched bar and seed 1, so the drawn numbers are the same on
// every run.
void TestGenerators::init()
{
    createResultNumbers();
    ShowProcess = 0;
    seedRandom(1);
}

void TestGenerators::cleanup()
{
    releaseResultNumbers();
}

// When unwatched (ShowProcess 0), the bar maximum is set to count first. Each item then sets the
// position before pumping, and custom generation reads all four ranges only after the closed
// check. At the end the maximum is read back and the position set to it. When watched, the bar is
// never touched. For example, custom with count 3 gives
// max=3|pos=1|item|pos=2|item|pos=3|item|max?|pos=3.
void TestGenerators::callSequence_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("carrier");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("showProcess");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("made");

    const QString item = "pump|closed?|" + reads;

    // A count of zero or below makes no items, but the unwatched bar calls still happen, with the
    // count passed through unchanged.
    QTest::newRow("custom 0, not watched") << "custom" << 1 << 0 << 0 << "max=0|max?|pos=0" << 0;
    QTest::newRow("custom -2, not watched")
        << "custom" << 2 << -2 << 0 << "max=-2|max?|pos=-2" << 0;
    QTest::newRow("custom 1, not watched")
        << "custom" << 1 << 1 << 0 << "max=1|pos=1|" + item + "|max?|pos=1" << 1;
    QTest::newRow("custom 3, not watched")
        << "custom" << 3 << 3 << 0
        << "max=3|pos=1|" + item + "|pos=2|" + item + "|pos=3|" + item + "|max?|pos=3" << 3;
    QTest::newRow("custom 0, watched") << "custom" << 1 << 0 << 1 << "" << 0;
    QTest::newRow("custom -2, watched") << "custom" << 1 << -2 << 1 << "" << 0;
    QTest::newRow("custom 1, watched") << "custom" << 2 << 1 << 1 << item << 1;
    QTest::newRow("custom 3, watched")
        << "custom" << 3 << 3 << 1 << item + "|" + item + "|" + item << 3;
    // Carriers outside 1 to 3 make no numbers and never pump, though the unwatched bar is still
    // set and finalized.
    for (int carrier : {0, 4, -1}) {
        QTest::addRow("carrier %d, not watched", carrier)
            << "custom" << carrier << 3 << 0 << "max=3|max?|pos=3" << 0;
        QTest::addRow("carrier %d, watched", carrier) << "custom" << carrier << 3 << 1 << "" << 0;
    }

    QTest::newRow("random 0, not watched") << "random" << 0 << 0 << 0 << "max=0|max?|pos=0" << 0;
    QTest::newRow("random -5, not watched")
        << "random" << 0 << -5 << 0 << "max=-5|max?|pos=-5" << 0;
    QTest::newRow("random 1, not watched")
        << "random" << 0 << 1 << 0 << "max=1|pos=1|pump|closed?|max?|pos=1" << 1;
    QTest::newRow("random 3, not watched")
        << "random" << 0 << 3 << 0
        << "max=3|pos=1|pump|closed?|pos=2|pump|closed?|pos=3|pump|closed?|max?|pos=3" << 3;
    QTest::newRow("random 0, watched") << "random" << 0 << 0 << 1 << "" << 0;
    QTest::newRow("random -5, watched") << "random" << 0 << -5 << 1 << "" << 0;
    QTest::newRow("random 1, watched") << "random" << 0 << 1 << 1 << "pump|closed?" << 1;
    QTest::newRow("random 3, watched")
        << "random" << 0 << 3 << 1 << "pump|closed?|pump|closed?|pump|closed?" << 3;
}

void TestGenerators::callSequence()
{
    QFETCH(QString, mode);
    QFETCH(int, carrier);
    QFETCH(int, count);
    QFETCH(int, showProcess);
    QFETCH(QString, expected);
    QFETCH(int, made);

    ShowProcess = showProcess;
    FakeHost host;
    run(host, mode, carrier, count);
    QCOMPARE(joined(host.calls), expected);
    QCOMPARE(ResultNumbers->count(), made);
    // The generators never write ShowProcess themselves.
    QCOMPARE(ShowProcess, showProcess);
}

void TestGenerators::numbersFromSeedOne_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("carrier");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QString>("prefixes");

    // Worked out from the draw rule alone: per number one output each for the prefix position,
    // the middle block and the last block, in that order; the first output after seed 1 is 41,
    // so the first random prefix is member 1 + 41 mod 33 = 9 of the 33, "157". The first numbers
    // are given in full; the prefixes run on until every member of the table has been drawn, so
    // any reordering of the table shows.
    QTest::newRow("random, all 33 prefixes")
        << "random" << 0
        << QStringList{"15784696335", "13591715726", "13393616965", "18257068148", "18868299962"}
        << "157135133182188177158130153150136145186133150182150156151151152133181159147150151147"
           "183147178139187157131180186136134180153176133152183181155182177156132153158150138178"
           "150187158134181131138150180183159186157157132150133145159145145136185133189156178133"
           "147157189183136151186136186152138155186159181158182178136157139178155184";
    // The unicom row is consistent with a middle block of 100 + 18467 mod 100 = 167. The last
    // block, with its bounds given as 5999..5000, works out to 5000 + 6334 mod 1000 = 5334, giving
    // 15601675334.
    QTest::newRow("custom, 联通, last range reversed")
        << "custom" << 2
        << QStringList{"15601675334", "15501695724", "14501585962", "13201055145", "18501275961"}
        << "156155145132185156145176155156132130186145132132132156145145155176155155156156145156"
           "130156176131";
}

void TestGenerators::numbersFromSeedOne()
{
    QFETCH(QString, mode);
    QFETCH(int, carrier);
    QFETCH(QStringList, first);
    QFETCH(QString, prefixes);

    FakeHost host;
    // Random mode ignores these texts and still draws both blocks over 1..9999, as its first
    // number 15784696335 shows.
    host.setRanges("100", "199", "5999", "5000");
    // Makes one item for each three-character prefix in the expected string.
    run(host, mode, carrier, static_cast<int>(prefixes.size() / 3));
    QStringList made;
    QString madePrefixes;
    for (int i = 1; i <= ResultNumbers->count(); ++i) {
        const QString number = QString::fromStdString(ResultNumbers->at(i));
        made << number;
        madePrefixes += number.left(3);
    }
    // Only the first few numbers are checked in full; the prefixes of all of them are compared.
    QCOMPARE(made.mid(0, static_cast<int>(first.size())), first);
    QCOMPARE(madePrefixes, prefixes);
}

void TestGenerators::showProcessReadAtEveryStep_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("expected");

    // A handler in the pump of item 2 changes ShowProcess (a nested Start would).
    QTest::newRow("custom, 0 then 1") << "custom" << 0 << 1
                                      << "max=3|pos=1|pump|closed?|" + reads
            + "|pos=2|pump|closed?|" + reads + "|pump|closed?|" + reads;
    // Item 2's position is set before its pump. So in the 0-then-1 rows pos=2 still appears, item
    // 3 has no position and the end step is skipped. In the 1-then-0 rows only item 3 sets a
    // position, and the end step reads back the default maximum 100.
    QTest::newRow("custom, 1 then 0") << "custom" << 1 << 0
                                      << "pump|closed?|" + reads + "|pump|closed?|" + reads
            + "|pos=3|pump|closed?|" + reads + "|max?|pos=100";
    QTest::newRow("random, 0 then 1")
        << "random" << 0 << 1 << "max=3|pos=1|pump|closed?|pos=2|pump|closed?|pump|closed?";
    QTest::newRow("random, 1 then 0")
        << "random" << 1 << 0 << "pump|closed?|pump|closed?|pos=3|pump|closed?|max?|pos=100";
}

void TestGenerators::showProcessReadAtEveryStep()
{
    QFETCH(QString, mode);
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(QString, expected);

    ShowProcess = before;
    FakeHost host;
    // ShowProcess changes during item 2's pump, after item 2's bar update.
    host.onPump = [&](int n) {
        if (n == 2)
            ShowProcess = after;
    };
    run(host, mode, 1, 3);
    QCOMPARE(joined(host.calls), expected);
    QCOMPARE(ResultNumbers->count(), 3);
}

void TestGenerators::appendsAfterExistingNumbers()
{
    // at is 1-based. The earlier entry stays first and the new numbers follow it.
    ResultNumbers->append("earlier");
    FakeHost host;
    generateRandom(host, 2, ResultNumbers);
    QCOMPARE(ResultNumbers->count(), 3);
    QCOMPARE(ResultNumbers->at(1), std::string("earlier"));
}

void TestGenerators::rangeEditAppliesFromThatItem()
{
    FakeHost host;
    host.setRanges("1", "1", "2", "2");
    // Ranges are read after each pump, so the edit made in item 2's pump applies to items 2 and 3
    // but not to item 1.
    host.onPump = [&](int n) {
        if (n == 2)
            host.setRanges("50", "50", "7", "7");
    };
    generateCustom(host, 3, 3, ResultNumbers);
    QCOMPARE(ResultNumbers->count(), 3);
    // substr(3) drops the three-digit prefix. Each block is zero-padded to four digits, so 1 and 2
    // give 00010002.
    QCOMPARE(ResultNumbers->at(1).substr(3), std::string("00010002"));
    QCOMPARE(ResultNumbers->at(2).substr(3), std::string("00500007"));
    QCOMPARE(ResultNumbers->at(3).substr(3), std::string("00500007"));
}

void TestGenerators::rangeTexts_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("block");

    // Expected parse: leading blanks are skipped and digits are read up to the first non-digit. No
    // digit or a leading minus gives 0, full-width digits in the cp936 text count as digits, and a
    // value above 9999 is printed unpadded.
    QTest::newRow("empty") << QByteArray() << "0000";
    QTest::newRow("no digit") << QByteArray("abc") << "0000";
    QTest::newRow("digits then letters") << QByteArray("42abc") << "0042";
    QTest::newRow("leading blanks") << QByteArray("  \t7") << "0007";
    QTest::newRow("negative counts 0") << QByteArray("-3") << "0000";
    QTest::newRow("full-width digits")
        << QByteArray::fromStdString(cp936::fromUtf8("１２")) << "0012";
    QTest::newRow("above 9999") << QByteArray("12345") << "12345";
}

void TestGenerators::rangeTexts()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, block);

    // All four boxes hold the same text, so each block is that text's value.
    const std::string t = text.toStdString();
    FakeHost host;
    host.setRanges(t, t, t, t);
    // With equal bounds the blocks are fixed, so the result does not depend on the draw.
    generateCustom(host, 2, 1, ResultNumbers);
    QCOMPARE(ResultNumbers->count(), 1);
    QCOMPARE(QString::fromStdString(ResultNumbers->at(1).substr(3)), block + block);
}

void TestGenerators::listReplacedInsidePump_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("custom") << "custom";
    QTest::newRow("random") << "random";
}

void TestGenerators::listReplacedInsidePump()
{
    QFETCH(QString, mode);

    // A nested Start in the pump of item 2 empties the list, makes one number of its own and
    // leaves the bar at its own maximum.
    FakeHost host;
    // Only the fields are written, not the setters, so this nested work leaves no entries in
    // calls.
    host.onPump = [&](int n) {
        if (n != 2)
            return;
        emptyResultNumbers();
        ResultNumbers->append("nested");
        host.maximum = 1;
        host.position = 1;
    };
    run(host, mode, 1, 3);
    // Item 1's number is gone after the emptying. Items 2 and 3 are appended to the same list,
    // after the nested number.
    QCOMPARE(ResultNumbers->count(), 3);
    QCOMPARE(ResultNumbers->at(1), std::string("nested"));
    QCOMPARE(ResultNumbers->at(2).size(), size_t(11));
    QCOMPARE(ResultNumbers->at(3).size(), size_t(11));
    // The end step reads the maximum back from the host rather than reusing the count, so it sets
    // the position to the nested maximum of 1.
    QVERIFY(joined(host.calls).endsWith("|max?|pos=1"));
}

void TestGenerators::stopsWhenWindowClosed_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("showProcess");
    QTest::addColumn<QString>("expected");

    // The closed check right after item 2's pump stops the run before item 2 reads ranges or makes
    // a number. It also skips the final bar update, even when unwatched.
    QTest::newRow("custom, not watched")
        << "custom" << 0 << "max=5|pos=1|pump|closed?|" + reads + "|pos=2|pump|closed?";
    QTest::newRow("custom, watched") << "custom" << 1 << "pump|closed?|" + reads + "|pump|closed?";
    QTest::newRow("random, not watched")
        << "random" << 0 << "max=5|pos=1|pump|closed?|pos=2|pump|closed?";
    QTest::newRow("random, watched") << "random" << 1 << "pump|closed?|pump|closed?";
}

void TestGenerators::stopsWhenWindowClosed()
{
    QFETCH(QString, mode);
    QFETCH(int, showProcess);
    QFETCH(QString, expected);

    ShowProcess = showProcess;
    FakeHost host;
    host.onPump = [&](int n) {
        if (n == 2)
            host.closed = true;
    };
    run(host, mode, 1, 5);
    QCOMPARE(joined(host.calls), expected);
    QCOMPARE(ResultNumbers->count(), 1);
}

void TestGenerators::emptyAndRelease()
{
    ResultNumbers->append("13800000000");
    // Emptying keeps the list object. Releasing nulls it, and a second release on the null pointer
    // is expected to leave it null without failing.
    emptyResultNumbers();
    QVERIFY(ResultNumbers != nullptr);
    QCOMPARE(ResultNumbers->count(), 0);

    releaseResultNumbers();
    QVERIFY(ResultNumbers == nullptr);
    releaseResultNumbers();
    QVERIFY(ResultNumbers == nullptr);
}

void TestGenerators::customNumbersStayInCarrierAndRanges_data()
{
    QTest::addColumn<int>("carrier");
    QTest::newRow("mobile") << 1;
    QTest::newRow("unicom") << 2;
    QTest::newRow("telecom") << 3;
}

void TestGenerators::customNumbersStayInCarrierAndRanges()
{
    QFETCH(int, carrier);

    const PrefixList &prefixes = carrier == 1 ? CarrierPrefixTable.mobile
        : carrier == 2                        ? CarrierPrefixTable.unicom
                                              : CarrierPrefixTable.telecom;
    ShowProcess = 1;
    FakeHost host;
    // The middle bounds are given reversed; the checks below expect 100..200 either way.
    host.setRanges("200", "100", "9000", "9999");
    generateCustom(host, carrier, 3000, ResultNumbers);
    QCOMPARE(ResultNumbers->count(), 3000);

    std::set<std::string> seen;
    for (int i = 1; i <= ResultNumbers->count(); ++i) {
        const std::string &number = ResultNumbers->at(i);
        QCOMPARE(number.size(), size_t(11));
        QVERIFY2(hasPrefixFrom(number, prefixes), number.c_str());
        seen.insert(number.substr(0, 3));
        const int middle = std::stoi(number.substr(3, 4));
        const int last = std::stoi(number.substr(7, 4));
        QVERIFY2(middle >= 100 && middle <= 200, number.c_str());
        QVERIFY2(last >= 9000 && last <= 9999, number.c_str());
    }
    // 3000 draws are expected to hit every member of the carrier's list.
    QCOMPARE(seen.size(), prefixes.size());
}

void TestGenerators::randomNumbersCoverAllPrefixes()
{
    ShowProcess = 1;
    FakeHost host;
    // Random generation never reads these texts. Its blocks must still avoid 0000, which fits
    // drawing them from 1..9999 rather than 0..0.
    host.setRanges("0", "0", "0", "0");
    generateRandom(host, 20000, ResultNumbers);
    QCOMPARE(ResultNumbers->count(), 20000);
    QVERIFY(!host.calls.join('|').contains("read"));

    std::set<std::string> seen;
    for (int i = 1; i <= ResultNumbers->count(); ++i) {
        const std::string &number = ResultNumbers->at(i);
        QCOMPARE(number.size(), size_t(11));
        QVERIFY2(
            std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }),
            number.c_str());
        QVERIFY2(hasPrefixFrom(number, CarrierPrefixTable.all), number.c_str());
        QVERIFY2(number.substr(3, 4) != "0000" && number.substr(7, 4) != "0000", number.c_str());
        seen.insert(number.substr(0, 3));
    }
    // All 33 prefixes of the full table must appear in 20000 draws.
    QCOMPARE(seen.size(), size_t(33));
}

QTEST_APPLESS_MAIN(TestGenerators)
#include "tst_generators.moc"
