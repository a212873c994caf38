#include "platform/file_name.h"
#include "platform/system.h"

#include <QtTest>

class TestSystem : public QObject {
    Q_OBJECT

private slots:
    void programFolderIsTheExecutablesFolder();
    void tickCountMoves();
    void tickSourceCanBeReplaced();
};

void TestSystem::programFolderIsTheExecutablesFolder()
{
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    QVERIFY(!exe.isEmpty());
    const std::string folder = programFolder();
    QCOMPARE(
        folder, fromFileSystemName(QFile::encodeName(QFileInfo(exe).absolutePath()).toStdString()));
    QVERIFY(folder.back() != '/');
}

void TestSystem::tickCountMoves()
{
    const std::uint32_t start = tickCountMs();
    QTest::qSleep(30);
    const std::uint32_t elapsed = tickCountMs() - start;
    QVERIFY2(elapsed >= 25, qPrintable(QString::number(elapsed)));
}

namespace {
std::uint32_t fixedTick()
{
    return 0xFFFFFFF0u;
}
} // namespace

void TestSystem::tickSourceCanBeReplaced()
{
    setTickSource(fixedTick);
    QCOMPARE(tickCountMs(), 0xFFFFFFF0u);
    QCOMPARE(tickCountMs(), 0xFFFFFFF0u);
    setTickSource(nullptr);
    const std::uint32_t start = tickCountMs();
    QTest::qSleep(10);
    QVERIFY(tickCountMs() != start);
}

QTEST_APPLESS_MAIN(TestSystem)
#include "tst_system.moc"
