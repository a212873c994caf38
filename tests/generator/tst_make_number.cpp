// The prefix table, the random draw and makeNumber, against exact sequences from seed 1.
#include "generator/make_number.h"
#include "generator/prefix_table.h"
#include "generator/random.h"
#include "platform/system.h"

#include <QtTest>

#include <algorithm>
#include <climits>
#include <set>

namespace {
// The first outputs of the generator seeded with 1.
const std::int32_t seedOneOutputs[] = {41, 18467, 6334, 26500, 19169};

// The next raw output: a draw over the whole output range returns it unchanged.
std::int32_t nextOutput()
{
    return randomInRange(0, 32767);
}

const PrefixList &listNamed(const QString &name)
{
    // Any unmatched name returns this one-member list. With one member the prefix is taken without
    // a draw, as the advance counts in makeNumber_data show.
    static const PrefixList single{"133"};
    if (name == "mobile")
        return CarrierPrefixTable.mobile;
    if (name == "unicom")
        return CarrierPrefixTable.unicom;
    if (name == "telecom")
        return CarrierPrefixTable.telecom;
    if (name == "all")
        return CarrierPrefixTable.all;
    return single;
}

// A fixed tick makes the seeds derived from it known in advance.
std::uint32_t fixedTick()
{
    return 1000;
}
} // namespace

class TestMakeNumber : public QObject {
    Q_OBJECT

private slots:
    void prefixTable();
    void seedOneSequence();
    void seedFromTick();
    void randomInRange_data();
    void randomInRange();
    void wideRangeGivesOutputsOnly();
    void makeNumber_data();
    void makeNumber();
};

void TestMakeNumber::prefixTable()
{
    const auto &t = CarrierPrefixTable;
    // A prefix draw picks by position in these lists, so the test pins membership and order as
    // well as the counts. all must be mobile, unicom and telecom concatenated, holding 33 distinct
    // three-digit strings.
    QCOMPARE(t.mobile.size(), size_t(18));
    QCOMPARE(t.unicom.size(), size_t(9));
    QCOMPARE(t.telecom.size(), size_t(6));

    PrefixList joined = t.mobile;
    joined.insert(joined.end(), t.unicom.begin(), t.unicom.end());
    joined.insert(joined.end(), t.telecom.begin(), t.telecom.end());
    QVERIFY(t.all == joined);

    std::set<std::string> distinct(t.all.begin(), t.all.end());
    QCOMPARE(distinct.size(), size_t(33));
    for (const auto &prefix : t.all) {
        QCOMPARE(prefix.size(), size_t(3));
        QVERIFY(
            std::all_of(prefix.begin(), prefix.end(), [](char c) { return c >= '0' && c <= '9'; }));
    }

    QVERIFY(std::find(t.mobile.begin(), t.mobile.end(), "137") == t.mobile.end());
    const auto at187 = std::find(t.mobile.begin(), t.mobile.end(), "187");
    const auto at178 = std::find(t.mobile.begin(), t.mobile.end(), "178");
    QVERIFY(at187 < at178);
    QCOMPARE(t.mobile.front(), std::string("134"));
    QCOMPARE(t.mobile.back(), std::string("147"));
}

void TestMakeNumber::seedOneSequence()
{
    seedRandom(1);
    for (std::int32_t expected : seedOneOutputs)
        QCOMPARE(nextOutput(), expected);
}

void TestMakeNumber::seedFromTick()
{
    // The running value starts at 0 and grows by ((tick + running) mod 256) + 100 per seeding:
    // seeds 1000, 1332 (232 + 100 added), 1484 (52 + 100 added).
    setTickSource(fixedTick);
    const std::uint32_t expectedSeeds[] = {1000, 1332, 1484};
    // Seeding with no argument and then reseeding with the expected value must replay the same two
    // outputs, which confirms the seed that was used.
    for (std::uint32_t seed : expectedSeeds) {
        seedRandom();
        const std::int32_t a = nextOutput();
        const std::int32_t b = nextOutput();
        seedRandom(seed);
        QCOMPARE(nextOutput(), a);
        QCOMPARE(nextOutput(), b);
    }
    setTickSource(nullptr);
}

void TestMakeNumber::randomInRange_data()
{
    QTest::addColumn<std::int32_t>("a");
    QTest::addColumn<std::int32_t>("b");
    QTest::addColumn<std::int32_t>("expected");
    QTest::addColumn<int>("advances");

    // The rows agree with a + output mod (b - a + 1) for the first output 41, for example 1 + 41 =
    // 42 and 10 + 41 mod 3 = 12. Negative bounds are raised to 0 and swapped bounds are exchanged.
    // When both bounds end up equal, the bound is returned without advancing the generator.
    QTest::newRow("1..9999") << 1 << 9999 << 42 << 1;
    QTest::newRow("9999..1 exchanged") << 9999 << 1 << 42 << 1;
    QTest::newRow("0..0") << 0 << 0 << 0 << 0;
    QTest::newRow("12345..12345") << 12345 << 12345 << 12345 << 0;
    QTest::newRow("-5..3 as 0..3") << -5 << 3 << 1 << 1;
    QTest::newRow("3..-5 as 0..3") << 3 << -5 << 1 << 1;
    QTest::newRow("-7..-2 as 0..0") << -7 << -2 << 0 << 0;
    QTest::newRow("-1..0") << -1 << 0 << 0 << 0;
    // When the span is wider than the output range 0..32767, the raw output 41 comes back
    // unchanged.
    QTest::newRow("0..99999") << 0 << 99999 << 41 << 1;
    QTest::newRow("0..2147483647") << 0 << INT_MAX << 41 << 1;
    QTest::newRow("2147483647..0") << INT_MAX << 0 << 41 << 1;
    QTest::newRow("min..max") << INT_MIN << INT_MAX << 41 << 1;
    QTest::newRow("2147483646..2147483647") << INT_MAX - 1 << INT_MAX << INT_MAX << 1;
    QTest::newRow("10..12") << 10 << 12 << 12 << 1;
}

void TestMakeNumber::randomInRange()
{
    QFETCH(std::int32_t, a);
    QFETCH(std::int32_t, b);
    QFETCH(std::int32_t, expected);
    QFETCH(int, advances);

    seedRandom(1);
    QCOMPARE(::randomInRange(a, b), expected);
    // The next output shows how many draws the call used.
    QCOMPARE(nextOutput(), seedOneOutputs[advances]);
}

void TestMakeNumber::wideRangeGivesOutputsOnly()
{
    seedRandom(1);
    std::int32_t lowest = INT_MAX;
    std::int32_t highest = INT_MIN;
    // A span wider than the output range can only return raw outputs, so the extremes are exactly
    // 0 and 32767.
    for (int i = 0; i < 200000; ++i) {
        const std::int32_t v = ::randomInRange(0, 99999);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    QCOMPARE(lowest, 0);
    QCOMPARE(highest, 32767);
}

void TestMakeNumber::makeNumber_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QList<int>>("bounds");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("advances");

    // Seed 1 outputs: 41, 18467, 6334, 26500.
    const QList<int> none{0, 0, 0, 0};
    // Mode 1 draws the prefix, middle and last in turn. 41 mod 33 picks "157", the middle is 1 +
    // 18467 mod 9999 = 8469 and the last is 1 + 6334 mod 9999 = 6335, whatever the bounds.
    QTest::newRow("mode 1, all 33") << 1 << "all" << none << "15784696335" << 3;
    QTest::newRow("mode 1 ignores bounds")
        << 1 << "all" << QList<int>{5, 5, 5, 5} << "15784696335" << 3;
    // With one member there is no prefix draw. The middle takes 41 to give 0042 and the last takes
    // 18467 to give 8469.
    QTest::newRow("mode 1, one member") << 1 << "single" << none << "13300428469" << 2;
    QTest::newRow("mode 2, unicom")
        << 2 << "unicom" << QList<int>{1, 9999, 1, 9999} << "15684696335" << 3;
    QTest::newRow("mode 2, telecom")
        << 2 << "telecom" << QList<int>{1, 9999, 1, 9999} << "18984696335" << 3;
    QTest::newRow("mode 2, 1..9999")
        << 2 << "mobile" << QList<int>{1, 9999, 1, 9999} << "15084696335" << 3;
    QTest::newRow("mode 2, swapped bounds")
        << 2 << "mobile" << QList<int>{9999, 1, 9999, 1} << "15084696335" << 3;
    QTest::newRow("mode 2, 0..0") << 2 << "mobile" << QList<int>{0, 0, 0, 0} << "15000000000" << 1;
    // The middle, raised to 0..3, gives 18467 mod 4 = 3. The last, raised to 0..0, is fixed and
    // uses no draw.
    QTest::newRow("mode 2, -5..3 and -7..-2")
        << 2 << "mobile" << QList<int>{-5, 3, -7, -2} << "15000030000" << 2;
    // Raw outputs wider than four digits are printed in full, making a twelve-digit number.
    QTest::newRow("mode 2, 0..99999")
        << 2 << "mobile" << QList<int>{0, 99999, 0, 99999} << "150184676334" << 3;
    QTest::newRow("mode 2, 12345..12345 in full")
        << 2 << "mobile" << QList<int>{12345, 12345, 1, 9999} << "150123458469" << 2;
    QTest::newRow("mode 2, one member, fixed blocks")
        << 2 << "single" << QList<int>{7, 7, 123, 123} << "13300070123" << 0;
    // Modes other than 1 and 2 give an empty string and draw nothing.
    QTest::newRow("mode 0") << 0 << "all" << QList<int>{1, 9999, 1, 9999} << "" << 0;
    QTest::newRow("mode 3") << 3 << "all" << QList<int>{1, 9999, 1, 9999} << "" << 0;
    QTest::newRow("mode -1") << -1 << "all" << none << "" << 0;
}

void TestMakeNumber::makeNumber()
{
    QFETCH(int, mode);
    QFETCH(QString, list);
    QFETCH(QList<int>, bounds);
    QFETCH(QString, expected);
    QFETCH(int, advances);

    seedRandom(1);
    const std::string number
        = ::makeNumber(mode, listNamed(list), bounds[0], bounds[1], bounds[2], bounds[3]);
    QCOMPARE(QString::fromStdString(number), expected);
    QCOMPARE(nextOutput(), seedOneOutputs[advances]);
}

QTEST_APPLESS_MAIN(TestMakeNumber)
#include "tst_make_number.moc"
