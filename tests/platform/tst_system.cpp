/*
 * Tests how programFolder finds the running program's folder, first from the real executable and
 * then from a link that setProgramPathLink points it at instead. It also tests that tickCountMs
 * advances in milliseconds and that setTickSource can replace its clock, with nullptr restoring
 * the real one.
 */
#include "platform/file_name.h"
#include "platform/system.h"

#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include <optional>

class TestSystem : public QObject {
    Q_OBJECT

private slots:
    void programFolderIsTheExecutablesFolder();
    void programFolderFromThePathLink_data();
    void programFolderFromThePathLink();
    void tickCountMoves();
    void tickSourceCanBeReplaced();
};

void TestSystem::programFolderIsTheExecutablesFolder()
{
    // The /proc/self/exe link names the test binary itself.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    QVERIFY(!exe.isEmpty());
    const std::optional<std::string> folder = programFolder();
    QVERIFY(folder);
    QCOMPARE(*folder,
        fromFileSystemName(QFile::encodeName(QFileInfo(exe).absolutePath()).toStdString()));
    // A folder other than the root has no trailing slash.
    QVERIFY(folder->back() != '/');
}

// What the folder is made of the text of the link that names the program; no folder at all when
// the text names no place.
void TestSystem::programFolderFromThePathLink_data()
{
    QTest::addColumn<QByteArray>("target"); // empty: no link
    QTest::addColumn<QByteArray>("folder"); // empty: none
    // Together with "/phonegen" the target is 1+300+1+300+9 = 611 bytes long.
    const QByteArray deep = "/" + QByteArray(300, 'a') + "/" + QByteArray(300, 'b');
    QTest::newRow("folder") << QByteArray("/opt/phonegen/phonegen") << QByteArray("/opt/phonegen");
    QTest::newRow("root folder") << QByteArray("/phonegen") << QByteArray("/");
    QTest::newRow("longer than the first buffer") << deep + "/phonegen" << deep;
    // The folder comes back with different bytes in place of the byte that is not UTF-8, so the
    // name is converted rather than copied.
    QTest::newRow("name that is not UTF-8")
        << QByteArray("/j\xF6rg/phonegen") << QByteArray("/j\xFE\x30\x8C\x38rg");
    // With no link made, the link path does not exist.
    QTest::newRow("no link") << QByteArray() << QByteArray();
    // This row and the next both have targets that do not start with '/', and neither gives a
    // folder.
    QTest::newRow("relative") << QByteArray("phonegen") << QByteArray();
    QTest::newRow("out of reach") << QByteArray("(unreachable)/opt/phonegen") << QByteArray();
}

void TestSystem::programFolderFromThePathLink()
{
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, folder);
    QTemporaryDir scratch;
    const QByteArray link = QFile::encodeName(scratch.filePath(QStringLiteral("exe")));
    // symlink does not check that its target exists, so a target naming nothing still makes a
    // readable link.
    if (!target.isEmpty())
        QCOMPARE(::symlink(target.constData(), link.constData()), 0);

    setProgramPathLink(link.constData());
    const std::optional<std::string> found = programFolder();
    // The link is reset before comparing, because a failing QCOMPARE returns at once and would
    // otherwise leave the override in place.
    setProgramPathLink(nullptr);

    QCOMPARE(found.has_value(), !folder.isEmpty());
    if (found)
        QCOMPARE(QByteArray::fromStdString(*found), folder);
}

void TestSystem::tickCountMoves()
{
    const std::uint32_t start = tickCountMs();
    QTest::qSleep(30);
    const std::uint32_t elapsed = tickCountMs() - start;
    // Unsigned subtraction gives the true gap even across a wrap, for example 0x0E − 0xFFFFFFF0 =
    // 0x1E = 30. The 5 ms below the sleep allows for timer granularity.
    QVERIFY2(elapsed >= 25, qPrintable(QString::number(elapsed)));
}

namespace {
std::uint32_t fixedTick()
{
    // This is 16 below the point where the 32-bit count wraps.
    return 0xFFFFFFF0u;
}
} // namespace

void TestSystem::tickSourceCanBeReplaced()
{
    setTickSource(fixedTick);
    QCOMPARE(tickCountMs(), 0xFFFFFFF0u);
    // Two equal reads show that the value comes only from the source, with no clock of its own
    // added.
    QCOMPARE(tickCountMs(), 0xFFFFFFF0u);
    // nullptr brings back the real clock, which the following reads show still moving.
    setTickSource(nullptr);
    const std::uint32_t start = tickCountMs();
    QTest::qSleep(10);
    QVERIFY(tickCountMs() != start);
}

QTEST_APPLESS_MAIN(TestSystem)
#include "tst_system.moc"
