// The focus request, combo box, radio button, group box, progress bar and key codes of the kit,
// driven as a user drives them.
#include "kit/controls.h"
#include "kit/edit_box.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace kit;

// Each slot builds its own window and controls and lets them go at its end, so nothing carries
// from one test to the next. A slot ending in _data feeds the slot of the same name one row at a
// time.
class TestControls : public QObject {
    Q_OBJECT

private slots:
    void focusMovesOutThenIn();
    void focusRequestIgnored();
    void groupDisableTakesFocus();

    void comboStartsWithNothingSelected();
    void comboMaskRefusesTyping();
    void comboArrowsAndListStillPick();
    void comboReportsKeysAndSwallowsTab();
    void heldTabReleaseReportedOnce_data();
    void heldTabReleaseReportedOnce();

    void radioClickSemantics();
    void radioKeyboardSelectsNothing();

    void progressClamp_data();
    void progressClamp();
    void progressMaximumMovesNothing();

    void virtualKeys_data();
    void virtualKeys();
};

namespace {

// Records "<name>:<state>" for every focus report of the boxes it watches.
struct FocusLog {
    // Entries keep their arrival order, so comparing them checks which box reported first as well
    // as the states reported.
    QStringList entries;
    QList<QMetaObject::Connection> connections;
    void watch(EditBox *box, const QString &name)
    {
        // The box is the connection's context, so the connection outlives this log unless the
        // destructor cuts it, while the lambda keeps a pointer to the log.
        connections.append(QObject::connect(box, &EditBox::focusChanged, box,
            [this, name](int state, int) { entries.append(name + ':' + QString::number(state)); }));
    }
    // Each test declares its log after its window, so the log goes first. Without these
    // disconnects, focus reports raised while the window is torn down would append to a destroyed
    // log.
    ~FocusLog()
    {
        for (const auto &c : connections)
            QObject::disconnect(c);
    }
};

// Creates a 300 by 200 top-level widget that is not yet shown; the caller owns it and shows it
// through showAndActivate.
QWidget *shownWindow()
{
    auto *w = new QWidget;
    w->resize(300, 200);
    return w;
}

// Fails when the window does not become active within QTest's wait. The tests check this before
// any focus request, since focus and key input only reach widgets of the active window.
bool showAndActivate(QWidget *w)
{
    w->show();
    return QTest::qWaitForWindowActive(w);
}

} // namespace

// A box reports 0 when it loses the focus and 2 when it gains it, and the loss reaches the log
// before the gain.
void TestControls::focusMovesOutThenIn()
{
    QScopedPointer<QWidget> window(shownWindow());
    auto *a = new EditBox(window.data());
    auto *b = new EditBox(window.data());
    b->move(0, 40);
    QVERIFY(showAndActivate(window.data()));
    // The first focus goes to a before the log watches, so only the move from a to b is recorded.
    setControlFocus(a);
    QVERIFY(a->hasFocus());

    FocusLog log;
    log.watch(a, "a");
    log.watch(b, "b");
    setControlFocus(b);
    QCOMPARE(log.entries, (QStringList{"a:0", "b:2"}));
    QVERIFY(b->hasFocus());
}

void TestControls::focusRequestIgnored()
{
    QScopedPointer<QWidget> window(shownWindow());
    auto *a = new EditBox(window.data());
    auto *disabled = new EditBox(window.data());
    disabled->move(0, 40);
    disabled->setEnabled(false);
    QVERIFY(showAndActivate(window.data()));
    setControlFocus(a);
    a->setEditText("1234");
    a->selectEditText(0, 4);

    FocusLog log;
    log.watch(a, "a");
    log.watch(disabled, "disabled");
    // A request for the box that already holds the focus and one for a disabled box both report
    // nothing. The four digits stay selected, so the repeated request did not re-enter a and reset
    // its selection.
    setControlFocus(a);
    setControlFocus(disabled);
    QVERIFY(log.entries.isEmpty());
    QVERIFY(a->hasFocus());
    QCOMPARE(a->selectedText(), QStringLiteral("1234"));
}

void TestControls::groupDisableTakesFocus()
{
    QScopedPointer<QWidget> window(shownWindow());
    auto *group = new GroupBox(window.data());
    group->setGeometry(0, 0, 200, 120);
    auto *inside = new EditBox(group);
    inside->move(10, 20);
    auto *selfDisabled = new EditBox(group);
    selfDisabled->move(10, 60);
    selfDisabled->setEnabled(false);
    QVERIFY(showAndActivate(window.data()));
    setControlFocus(inside);
    QVERIFY(inside->hasFocus());

    FocusLog log;
    log.watch(inside, "inside");
    // Disabling the group takes the focus from the box inside it, and that box reports its loss
    // once.
    group->setGroupDisabled(true);
    QCOMPARE(log.entries, QStringList{"inside:0"});
    QVERIFY(group->groupDisabled());
    QVERIFY(!inside->isEnabled());
    QVERIFY(!inside->hasFocus());

    // While the group is disabled, a focus request for a box in it is ignored with no report.
    setControlFocus(inside);
    QCOMPARE(log.entries, QStringList{"inside:0"});

    // Enabling the group again restores the boxes it disabled but leaves selfDisabled, disabled on
    // its own, as it was. A request then gives inside the focus with a 2 report.
    group->setGroupDisabled(false);
    QVERIFY(!group->groupDisabled());
    QVERIFY(inside->isEnabled());
    QVERIFY(!selfDisabled->isEnabled());
    setControlFocus(inside);
    QCOMPARE(log.entries, (QStringList{"inside:0", "inside:2"}));
}

void TestControls::comboStartsWithNothingSelected()
{
    ComboBox combo;
    // selectedItem counts from 1 and answers 0 for no selection. After items are added it is still
    // 0 and currentIndex is -1, so adding items picks nothing.
    QCOMPARE(combo.selectedItem(), 0);
    combo.addComboItem("alpha", QIcon());
    combo.addComboItem("beta", QIcon());
    combo.addComboItem("gamma", QIcon());
    QCOMPARE(combo.count(), 3);
    QCOMPARE(combo.selectedItem(), 0);
    QCOMPARE(combo.currentIndex(), -1);

    // Item 2 is "beta", the second item added, which confirms the count from 1.
    combo.setSelectedItem(2);
    QCOMPARE(combo.selectedItem(), 2);
    QCOMPARE(combo.currentText(), QStringLiteral("beta"));
    // 0, a number past the count and a negative number are each ignored, so the selection stays at
    // 2 rather than clearing.
    for (int outside : {0, 4, -1})
        combo.setSelectedItem(outside);
    QCOMPARE(combo.selectedItem(), 2);
}

void TestControls::comboMaskRefusesTyping()
{
    QScopedPointer<QWidget> window(shownWindow());
    auto *combo = new ComboBox(window.data());
    for (const char *item : {"alpha", "beta", "7up"})
        combo->addComboItem(item, QIcon());
    // Mask 1 refuses typing here as it does in the edit box.
    combo->setInputFilterMask(1);
    combo->setSelectedItem(1);
    QVERIFY(showAndActivate(window.data()));
    combo->setFocus();
    QSignalSpy picked(combo, &ComboBox::itemPicked);

    // Without the mask, typing "b" or "7" would jump to the item starting with it.
    QTest::keyClicks(combo, "b7 ");
    QTest::keyClick(combo, Qt::Key_Backspace);
    QTest::keyClick(combo, Qt::Key_Delete);
    // The typed keys, the space among them, and Backspace and Delete leave the selection at 1,
    // raise no itemPicked and leave the list closed.
    QCOMPARE(combo->selectedItem(), 1);
    QCOMPARE(picked.count(), 0);
    QVERIFY(!combo->view()->isVisible());

    // With mask 0 the typed "b" moves the selection from "alpha" to "beta", item 2.
    combo->setInputFilterMask(0);
    QTest::keyClicks(combo, "b");
    QCOMPARE(combo->selectedItem(), 2);
}

void TestControls::comboArrowsAndListStillPick()
{
    QScopedPointer<QWidget> window(shownWindow());
    auto *combo = new ComboBox(window.data());
    for (const char *item : {"alpha", "beta", "gamma"})
        combo->addComboItem(item, QIcon());
    combo->setInputFilterMask(1);
    QVERIFY(showAndActivate(window.data()));
    combo->setFocus();
    QSignalSpy picked(combo, &ComboBox::itemPicked);

    combo->setSelectedItem(1);
    QCOMPARE(picked.count(), 0); // a program write raises nothing

    // Mask 1 leaves the arrow keys working: Down steps from 1 to 2 and raises itemPicked once.
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->selectedItem(), 2);
    QCOMPARE(picked.count(), 1);

    combo->showPopup();
    QAbstractItemView *list = combo->view();
    QTRY_VERIFY(list->isVisible());
    // The list counts rows from 0, so row 2 is "gamma", selected item 3. Return in the list picks
    // it, closes the list and raises the second itemPicked.
    list->setCurrentIndex(list->model()->index(2, 0));
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY(!list->isVisible());
    QCOMPARE(combo->selectedItem(), 3);
    QCOMPARE(picked.count(), 2);
}

void TestControls::comboReportsKeysAndSwallowsTab()
{
    QScopedPointer<QWidget> window(shownWindow());
    auto *combo = new ComboBox(window.data());
    auto *next = new EditBox(window.data());
    next->move(0, 40);
    combo->addComboItem("alpha", QIcon());
    combo->setInputFilterMask(1);
    QVERIFY(showAndActivate(window.data()));
    combo->setFocus();

    QList<QPair<int, int>> reports;
    connect(combo, &ComboBox::keyEvent, this, [&](int vk, int down) {
        reports.append({vk, down});
    });
    // Tab is reported as 9 and the digit 7 as 55, each press before its release, and Tab leaves
    // the focus on the combo although next could take it.
    QTest::keyClick(combo, Qt::Key_Tab);
    QTest::keyClick(combo, Qt::Key_7);
    QCOMPARE(reports, (QList<QPair<int, int>>{{9, 1}, {9, 0}, {55, 1}, {55, 0}}));
    QVERIFY(combo->hasFocus());
}

void TestControls::heldTabReleaseReportedOnce_data()
{
    // What ends the wait for a press that would continue the hold.
    QTest::addColumn<QString>("end");
    // Reports and focus changes in turn; the report steps on to "next" as the window does.
    QTest::addColumn<QStringList>("log");
    QTest::newRow("the wait runs out") << "wait" << QStringList{"report", "focus next"};
    QTest::newRow("a click on another control")
        << "click" << QStringList{"report", "focus next", "focus other"};
    // When another window takes the activation or this one closes, the focus leaves first and the
    // withheld release is reported after it.
    QTest::newRow("another window activated") << "window" << QStringList{"focus none", "report"};
    QTest::newRow("the window closed") << "close" << QStringList{"focus none", "report"};
    // Deleting the control ends the hold with no report at all; only the focus leaving is seen.
    QTest::newRow("the control deleted") << "delete" << QStringList{"focus none"};
}

void TestControls::heldTabReleaseReportedOnce()
{
    QFETCH(QString, end);
    QFETCH(QStringList, log);
    QScopedPointer<QWidget> window(shownWindow());
    QPointer<ComboBox> combo = new ComboBox(window.data());
    auto *next = new EditBox(window.data());
    auto *other = new EditBox(window.data());
    next->setObjectName("next");
    other->setObjectName("other");
    next->move(0, 40);
    other->move(0, 80);
    combo->addComboItem("alpha", QIcon());
    QVERIFY(showAndActivate(window.data()));
    combo->setFocus();

    QStringList seen;
    // Only the Tab release counts. On it the lambda moves the focus to next, as the window does on
    // a Tab, so the order of reports and focus changes can be compared.
    connect(combo, &ComboBox::keyEvent, this, [&](int vk, int down) {
        if (vk != 9 || down)
            return;
        seen << "report";
        setControlFocus(next);
    });
    // Logs each focus change by the object name of the widget that gains it, or as none when no
    // widget has the focus.
    connect(qApp, &QApplication::focusChanged, this, [&](QWidget *, QWidget *now) {
        seen << "focus " + (now ? now->objectName() : QStringLiteral("none"));
    });
    // Both events go to the window handle, as the platform delivers them, with time stamps 100 and
    // 900, so the Tab is held for 800 before its release.
    for (auto type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent e(type, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        e.setTimestamp(type == QEvent::KeyPress ? 100 : 900);
        QApplication::sendEvent(window->windowHandle(), &e);
    }
    // Right after the release nothing is seen: the release report is withheld while the control
    // waits for a press that would continue the hold.
    QVERIFY(seen.isEmpty());

    // another is declared here, outside the branch, so in the "window" row it stays shown and
    // active through the comparisons below.
    QWidget another;
    if (end == "click") {
        // The click goes through the window at other's centre, mapped into window coordinates, as
        // a real click would arrive.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
            other->mapTo(window.data(), other->rect().center()));
    } else if (end == "window") {
        another.setGeometry(400, 300, 100, 100);
        QVERIFY(showAndActivate(&another));
    } else if (end == "close") {
        window->close();
    } else if (end == "delete") {
        delete combo;
    }
    // QTRY waits for the log to fill. The wait of 150 and the second comparison then check that
    // nothing more arrives later, such as a second release report.
    QTRY_COMPARE(seen, log);
    QTest::qWait(150);
    QCOMPARE(seen, log);
    // This connection's context is the test object, which outlives each row. Without this
    // disconnect, the next row's focus changes would append to this row's destroyed seen list.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

void TestControls::radioClickSemantics()
{
    QScopedPointer<QWidget> window(shownWindow());
    auto *first = new RadioButton(window.data());
    auto *second = new RadioButton(window.data());
    first->setGeometry(0, 0, 80, 26);
    second->setGeometry(90, 0, 80, 26);
    first->setRadioSelected(1);
    QVERIFY(showAndActivate(window.data()));
    QSignalSpy firstClicked(first, &RadioButton::radioClicked);
    QSignalSpy secondClicked(second, &RadioButton::radioClicked);
    // (10, 13) lies inside both radios, which measure 80 by 26, so the same point serves for both.
    const QPoint centre(10, 13);

    // Clicking the radio that is already selected still raises radioClicked once and keeps it
    // selected.
    QTest::mouseClick(first, Qt::LeftButton, {}, centre);
    QCOMPARE(firstClicked.count(), 1);
    QCOMPARE(first->radioSelected(), 1);
    QCOMPARE(second->radioSelected(), 0);

    // A click on second selects it, clears first and raises only second's signal.
    QTest::mouseClick(second, Qt::LeftButton, {}, centre);
    QCOMPARE(secondClicked.count(), 1);
    QCOMPARE(firstClicked.count(), 1);
    QCOMPARE(second->radioSelected(), 1);
    QCOMPARE(first->radioSelected(), 0);

    // A press that ends outside the radio is no click, also just past its edge.
    QTest::mousePress(first, Qt::LeftButton, {}, centre);
    QTest::mouseRelease(first, Qt::LeftButton, {}, QPoint(-20, -20));
    QTest::mousePress(first, Qt::LeftButton, {}, centre);
    // An x equal to the width is the first pixel past the right edge, since the widget spans 0 to
    // width - 1.
    QTest::mouseRelease(first, Qt::LeftButton, {}, QPoint(first->width(), 13));
    QCOMPARE(firstClicked.count(), 1);
    QCOMPARE(first->radioSelected(), 0);

    // A program write changes that radio alone.
    first->setRadioSelected(1);
    QCOMPARE(first->radioSelected(), 1);
    QCOMPARE(second->radioSelected(), 1);
    second->setRadioSelected(0);
    QCOMPARE(first->radioSelected(), 1);
    QCOMPARE(second->radioSelected(), 0);
    // Neither program write raises radioClicked, so the counts are still those of the two clicks.
    QCOMPARE(firstClicked.count(), 1);
    QCOMPARE(secondClicked.count(), 1);
}

void TestControls::radioKeyboardSelectsNothing()
{
    QScopedPointer<QWidget> window(shownWindow());
    auto *first = new RadioButton(window.data());
    auto *second = new RadioButton(window.data());
    second->move(90, 0);
    first->setRadioSelected(1);
    QVERIFY(showAndActivate(window.data()));
    second->setFocus();
    QSignalSpy secondClicked(second, &RadioButton::radioClicked);

    // Space and each arrow key leave second unselected, first selected and the focus where it was,
    // with no radioClicked.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down})
        QTest::keyClick(second, key);
    QCOMPARE(second->radioSelected(), 0);
    QCOMPARE(first->radioSelected(), 1);
    QCOMPARE(secondClicked.count(), 0);
    QVERIFY(second->hasFocus());
}

void TestControls::progressClamp_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("position");

    // Each row sets the maximum, writes a position and expects the stored position clamped to the
    // range 0 through the maximum. With a maximum of 0 or below, every write reads back as 0.
    QTest::newRow("within") << 100 << 42 << 42;
    QTest::newRow("at maximum") << 100 << 100 << 100;
    QTest::newRow("above maximum") << 100 << 150 << 100;
    QTest::newRow("negative") << 100 << -5 << 0;
    QTest::newRow("zero maximum") << 0 << 7 << 0;
    QTest::newRow("negative maximum") << -10 << 5 << 0;
    QTest::newRow("negative maximum, negative write") << -10 << -20 << 0;
    // The largest int written against the largest maximum reads back unchanged.
    QTest::newRow("large") << 2147483647 << 2147483647 << 2147483647;
}

void TestControls::progressClamp()
{
    QFETCH(int, maximum);
    QFETCH(int, written);
    QFETCH(int, position);

    ProgressBar bar;
    // A new bar starts at position 0 on a range of 0 to 100.
    QCOMPARE(bar.progressPosition(), 0);
    QCOMPARE(bar.progressMinimum(), 0);
    QCOMPARE(bar.progressMaximum(), 100);
    bar.setProgressMaximum(maximum);
    bar.setProgressPosition(written);
    QCOMPARE(bar.progressPosition(), position);
    // The maximum reads back as written even when it is zero or negative; only the position is
    // clamped.
    QCOMPARE(bar.progressMaximum(), maximum);
    QCOMPARE(bar.progressMinimum(), 0);

    // What is drawn follows; an empty range is drawn as 0 to 1, never as QProgressBar's busy look.
    const int drawnMaximum = qMax(maximum, 1);
    // QTRY lets the drawn maximum and value follow the stored ones after the write rather than
    // within it.
    QTRY_VERIFY(bar.maximum() == drawnMaximum && bar.value() == position);
    QCOMPARE(bar.minimum(), 0);
}

void TestControls::progressMaximumMovesNothing()
{
    ProgressBar bar;
    bar.setProgressPosition(80);
    // Lowering the maximum below the position keeps the stored 80 and the maximum 50, while the
    // drawn value is clamped to 50.
    bar.setProgressMaximum(50);
    QCOMPARE(bar.progressPosition(), 80);
    QCOMPARE(bar.progressMaximum(), 50);
    QTRY_VERIFY(bar.maximum() == 50 && bar.value() == 50);

    // A negative maximum is drawn as 0 to 1 with the bar full, since the stored 80 lies above 1.
    bar.setProgressMaximum(-1);
    QCOMPARE(bar.progressPosition(), 80);
    QTRY_VERIFY(bar.maximum() == 1 && bar.value() == 1);

    bar.setProgressMaximum(50);
    // Once the maximum is back at 50, a new write is clamped as it is stored: 90 reads back as 50.
    bar.setProgressPosition(90);
    QCOMPARE(bar.progressPosition(), 50);
}

void TestControls::virtualKeys_data()
{
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<int>("vk");

    QTest::newRow("backspace") << int(Qt::Key_Backspace) << 8;
    QTest::newRow("tab") << int(Qt::Key_Tab) << 9;
    // Backtab maps to the same 9 as Tab, and Enter maps to the same 13 as Return.
    QTest::newRow("backtab") << int(Qt::Key_Backtab) << 9;
    QTest::newRow("return") << int(Qt::Key_Return) << 13;
    QTest::newRow("enter") << int(Qt::Key_Enter) << 13;
    QTest::newRow("shift") << int(Qt::Key_Shift) << 16;
    QTest::newRow("escape") << int(Qt::Key_Escape) << 27;
    QTest::newRow("space") << int(Qt::Key_Space) << 32;
    QTest::newRow("page up") << int(Qt::Key_PageUp) << 33;
    QTest::newRow("down") << int(Qt::Key_Down) << 40;
    QTest::newRow("delete") << int(Qt::Key_Delete) << 46;
    QTest::newRow("0") << int(Qt::Key_0) << 48;
    QTest::newRow("9") << int(Qt::Key_9) << 57;
    QTest::newRow("A") << int(Qt::Key_A) << 65;
    QTest::newRow("Z") << int(Qt::Key_Z) << 90;
    QTest::newRow("F1") << int(Qt::Key_F1) << 112;
    QTest::newRow("F12") << int(Qt::Key_F12) << 123;
    // Keys outside the mapped ranges, such as F13 just past F12 or a punctuation key, map to 0.
    QTest::newRow("F13") << int(Qt::Key_F13) << 0;
    QTest::newRow("percent") << int(Qt::Key_Percent) << 0;
}

void TestControls::virtualKeys()
{
    QFETCH(int, qtKey);
    QFETCH(int, vk);
    // virtualKeyOf takes the Qt key as an int, which is why the rows store keys as ints.
    QCOMPARE(virtualKeyOf(qtKey), vk);
}

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
