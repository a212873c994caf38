/*
 * Checks the exit-routine list with two routines that append '1' or '2' to the shared calls
 * string. runExitRoutines calls the routines in registration order, and a second call adds
 * nothing. discardExitRoutines drops what was registered, so only routines registered after it
 * run.
 */
#include "platform/exit_list.h"

#include <QtTest>

#include <string>

namespace {
std::string calls;
void first()
{
    calls += '1';
}
void second()
{
    calls += '2';
}
} // namespace

class TestExitList : public QObject {
    Q_OBJECT

private slots:
    void runsOnceInRegistrationOrder();
    void discardForgetsTheRoutines();
};

void TestExitList::runsOnceInRegistrationOrder()
{
    calls.clear();
    registerExitRoutine(first);
    registerExitRoutine(second);
    runExitRoutines();
    QCOMPARE(calls, std::string("12"));
    runExitRoutines();
    QCOMPARE(calls, std::string("12"));
}

void TestExitList::discardForgetsTheRoutines()
{
    calls.clear();
    registerExitRoutine(first);
    discardExitRoutines();
    registerExitRoutine(second);
    runExitRoutines();
    QCOMPARE(calls, std::string("2"));
}

QTEST_APPLESS_MAIN(TestExitList)
#include "tst_exit_list.moc"
