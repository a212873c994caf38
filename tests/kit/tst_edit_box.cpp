// The edit box as a user drives it: the input filter, contentChanged, key and focus reports,
// program writes and byte-based selection.
#include "kit/edit_box.h"
#include "kit/text.h"
#include "support/edit_view.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

using kit::EditBox;
using kit::gbk;

namespace {

// Types each character of text as one key press and release, as a keyboard or an input
// method that sends key events would.
void typeText(QWidget *w, const QString &text)
{
    // Each character goes as one click, a press and then a release, so each accepted character
    // raises its own contentChanged.
    for (QChar c : text) {
        const Qt::Key key
            = c.unicode() < 0x80 ? QTest::asciiToKey(char(c.unicode())) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, w, key, QString(c), Qt::NoModifier);
    }
}

} // namespace

// init gives every test a fresh window with two boxes, box_ focused and the clipboard empty, and
// cleanup deletes that window. No row therefore sees another row's text, mask or clipboard.
class TestEditBox : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void typing_data();
    void typing();
    void editingKeys_data();
    void editingKeys();
    void inputMethodCommitFiltered();
    void otherPasteRoutesRefused_data();
    void otherPasteRoutesRefused();
    void contextMenuRefused();
    void contextMenuObeysMask();
    void programWrite();
    void programWriteShowsTheStart();
    void selectByBytes_data();
    void selectByBytes();
    void keyReports();
    void heldKeyReportsOneRelease_data();
    void heldKeyReportsOneRelease();

private:
    // Parent of box_ and other_, so deleting it in cleanup deletes all three.
    QWidget *window_ = nullptr;
    EditBox *box_ = nullptr;
    // A second box for the focus to move to, and for writes made while it lacks the focus.
    EditBox *other_ = nullptr;
};

void TestEditBox::init()
{
    window_ = new QWidget;
    box_ = new EditBox(window_);
    other_ = new EditBox(window_);
    box_->setGeometry(10, 10, 120, 24);
    other_->setGeometry(10, 40, 120, 24);
    window_->show();
    // Where no window manager runs (a bare X server), nothing else activates the window.
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_));
    box_->setFocus();
    QVERIFY(box_->hasFocus());
    // Cleared so that a clipboard left by an earlier row cannot be pasted into this one.
    QGuiApplication::clipboard()->clear();
}

void TestEditBox::cleanup()
{
    delete window_;
    window_ = nullptr;
}

// The mask is set before typing. landed is the text after typing, and changes counts
// contentChanged: one per accepted character and none for a refused one.
void TestEditBox::typing_data()
{
    QTest::addColumn<uint>("mask");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("landed");
    QTest::addColumn<int>("changes");

    QTest::newRow("2028 lower") << 2028u << "a"
                                << "" << 0;
    QTest::newRow("2028 upper") << 2028u << "A"
                                << "" << 0;
    QTest::newRow("2028 full stop") << 2028u << "."
                                    << "" << 0;
    QTest::newRow("2028 minus") << 2028u << "-"
                                << "" << 0;
    QTest::newRow("2028 space") << 2028u << " "
                                << "" << 0;
    QTest::newRow("2028 double-byte") << 2028u << "中"
                                      << "" << 0;
    QTest::newRow("2028 digit") << 2028u << "7"
                                << "7" << 1;
    // Under 2028 only the digits of "1a2B.-3 中" land, giving "123" with three changes.
    QTest::newRow("2028 mixed") << 2028u << "1a2B.-3 中"
                                << "123" << 3;
    QTest::newRow("0 lets all in") << 0u << "a.中 7"
                                   << "a.中 7" << 5;
    QTest::newRow("2 lets all in") << 2u << "aZ-"
                                   << "aZ-" << 3;
    QTest::newRow("1 refuses all") << 1u << "a7 .中"
                                   << "" << 0;
    // Each single bit from 4 to 256 refuses the one kind of character its row names: 4 lower case,
    // 8 upper case, 16 digits, 32 double-byte, 64 other signs such as "-" and "+", 128 full stop,
    // 256 space.
    QTest::newRow("4 lower") << 4u << "aA1"
                             << "A1" << 2;
    QTest::newRow("8 upper") << 8u << "aA1"
                             << "a1" << 2;
    QTest::newRow("16 digits") << 16u << "a7."
                               << "a." << 2;
    QTest::newRow("32 double-byte") << 32u << "中a"
                                    << "a" << 1;
    QTest::newRow("64 other") << 64u << "1-+2"
                              << "12" << 2;
    QTest::newRow("128 full stop") << 128u << "1.2"
                                   << "12" << 2;
    QTest::newRow("256 space") << 256u << "1 2"
                               << "12" << 2;
}

void TestEditBox::typing()
{
    QFETCH(uint, mask);
    QFETCH(QString, typed);
    QFETCH(QString, landed);
    QFETCH(int, changes);

    box_->setInputFilterMask(mask);
    QSignalSpy changed(box_, &EditBox::contentChanged);
    typeText(box_, typed);
    QCOMPARE(box_->text(), landed);
    QCOMPARE(changed.count(), changes);
}

// Each row writes text, puts the caret at selStart, selects selLength characters if any, types
// typedFirst, sends keys and types typedAfter. It then checks the text, the count of
// contentChanged and the clipboard.
void TestEditBox::editingKeys_data()
{
    QTest::addColumn<uint>("mask");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("typedFirst");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("typedAfter");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("changes");
    QTest::addColumn<QString>("clipboard");

    // The clipboard holds "99" before the keys.
    auto row = [](const char *name, uint mask, const char *text, int selStart, int selLength,
                   const char *typedFirst, QKeySequence keys, const char *typedAfter,
                   const char *expected, int changes, const char *clipboard) {
        QTest::newRow(name) << mask << QString::fromUtf8(text) << selStart << selLength
                            << QString::fromUtf8(typedFirst) << keys
                            << QString::fromUtf8(typedAfter) << QString::fromUtf8(expected)
                            << changes << QString::fromUtf8(clipboard);
    };
    const QKeySequence backspace(Qt::Key_Backspace);
    const QKeySequence del(Qt::Key_Delete);
    const QKeySequence enter(Qt::Key_Return);
    const QKeySequence cut(QKeySequence::Cut);
    const QKeySequence copy(QKeySequence::Copy);
    const QKeySequence paste(QKeySequence::Paste);
    const QKeySequence selectAll(QKeySequence::SelectAll);
    const QKeySequence undo(QKeySequence::Undo);
    const QKeySequence shiftInsert(Qt::SHIFT | Qt::Key_Insert);

    // Backspace at the start and Delete at the end remove nothing but still raise one
    // contentChanged, while Enter raises none.
    row("backspace", 2028, "1234", 4, 0, "", backspace, "", "123", 1, "99");
    row("backspace at start", 2028, "1234", 0, 0, "", backspace, "", "1234", 1, "99");
    row("delete", 2028, "1234", 0, 0, "", del, "", "234", 1, "99");
    row("delete at end", 2028, "1234", 4, 0, "", del, "", "1234", 1, "99");
    row("enter", 2028, "1234", 4, 0, "", enter, "", "1234", 0, "99");
    // Cut moves "23" from "1234" to the clipboard and leaves "14". Copy fills the clipboard the
    // same way but leaves the text and the change count alone.
    row("cut", 2028, "1234", 1, 2, "", cut, "", "14", 1, "23");
    row("copy", 2028, "1234", 1, 2, "", copy, "", "1234", 0, "23");
    // Select All followed by a typed 5 replaces all four digits. With 8192 added the selection is
    // refused, and the 5 goes in at the caret after "1234".
    row("select all", 2028, "1234", 4, 0, "", selectAll, "5", "5", 1, "99");
    row("paste refused", 2028, "1234", 4, 0, "", paste, "", "1234", 0, "99");
    row("shift+insert refused", 2028, "1234", 4, 0, "", shiftInsert, "", "1234", 0, "99");
    row("paste allowed", 0, "1234", 4, 0, "", paste, "", "123499", 1, "99");
    // Typing "3" is one change and the undo that removes it is a second. With 16384 added the undo
    // is refused, so "123" stays with one change.
    row("undo", 2028, "12", 2, 0, "3", undo, "", "12", 2, "99");
    row("undo refused", 2028 + 16384, "12", 2, 0, "3", undo, "", "123", 1, "99");
    // The bits 2048 and 4096 each refuse the edit their row names, leaving text and clipboard
    // untouched.
    row("cut refused", 2028 + 2048, "1234", 1, 2, "", cut, "", "1234", 0, "99");
    row("copy refused", 2028 + 4096, "1234", 1, 2, "", copy, "", "1234", 0, "99");
    row("select all refused", 2028 + 8192, "1234", 4, 0, "", selectAll, "5", "12345", 1, "99");
    row("1 refuses backspace", 1, "1234", 4, 0, "", backspace, "", "1234", 0, "99");
    row("1 refuses delete", 1, "1234", 0, 0, "", del, "", "1234", 0, "99");
    // Mask 1 refuses Backspace and Delete yet lets a cut through: "1" goes to the clipboard and
    // "234" stays.
    row("1 lets cut through", 1, "1234", 0, 1, "", cut, "", "234", 1, "1");

    // The other forms of the named edits, and keys that only move the caret or the selection.
    const QKeySequence shiftDelete(Qt::SHIFT | Qt::Key_Delete);
    const QKeySequence ctrlInsert(Qt::CTRL | Qt::Key_Insert);
    // Shift+Delete and Ctrl+Insert act as cut and copy under 2028, while Ctrl+Shift+Insert, like
    // Paste, changes nothing.
    row("shift+delete cuts", 2028, "1234", 1, 2, "", shiftDelete, "", "14", 1, "23");
    row("ctrl+insert copies", 2028, "1234", 1, 2, "", ctrlInsert, "", "1234", 0, "23");
    row("ctrl+shift+insert refused", 2028, "1234", 4, 0, "",
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Insert), "", "1234", 0, "99");
    row("shift+backspace", 2028, "1234", 4, 0, "", QKeySequence(Qt::SHIFT | Qt::Key_Backspace), "",
        "123", 1, "99");
    // Shift+Home selects back to the start, so the typed 5 replaces everything. Ctrl+Left only
    // moves the caret to the start, so the 5 goes in before the digits.
    row("shift+home selects", 2028, "1234", 4, 0, "", QKeySequence(Qt::SHIFT | Qt::Key_Home), "5",
        "5", 1, "99");
    row("ctrl+left moves", 2028, "1234", 4, 0, "", QKeySequence(Qt::CTRL | Qt::Key_Left), "5",
        "51234", 1, "99");

    // Edits that no bit names do nothing under an active mask: after a digit typed and undone,
    // the key leaves "1234" with the caret after "12". Each key of the platform's own bindings
    // is tried, and the line-editing keys of every scheme.
    QList<QKeyCombination> unnamed{Qt::CTRL | Qt::Key_Backspace,
        Qt::CTRL | Qt::SHIFT | Qt::Key_Backspace, Qt::CTRL | Qt::Key_Delete, Qt::CTRL | Qt::Key_K,
        Qt::CTRL | Qt::Key_U, Qt::CTRL | Qt::Key_D, Qt::CTRL | Qt::Key_Y,
        Qt::CTRL | Qt::SHIFT | Qt::Key_Z};
    // The bindings of these standard keys differ by platform, so they are looked up at run time.
    // Each binding's first key joins the list once, and plain Delete is left out because its own
    // row above shows it deleting.
    for (QKeySequence::StandardKey standard : {QKeySequence::Redo, QKeySequence::DeleteStartOfWord,
             QKeySequence::DeleteEndOfWord, QKeySequence::DeleteEndOfLine,
             QKeySequence::DeleteCompleteLine, QKeySequence::Delete}) {
        for (const QKeySequence &binding : QKeySequence::keyBindings(standard)) {
            if (binding != QKeySequence(Qt::Key_Delete) && !unnamed.contains(binding[0]))
                unnamed.append(binding[0]);
        }
    }
    for (QKeyCombination key : unnamed) {
        const QByteArray name = "2028 refuses " + QKeySequence(key).toString().toUtf8();
        // Each row types 5 after "12" (giving "12534") and undoes it, which is two changes. It
        // then presses the key, which must make no edit and no third change.
        row(name.constData(), 2028, "1234", 2, 0, "5", QKeySequence(undo[0], key), "", "1234", 2,
            "99");
    }
    // Without a mask, Ctrl+Backspace after "1234" deletes the whole run of digits as one word.
    row("0 lets ctrl+backspace delete a word", 0, "1234", 4, 0, "",
        QKeySequence(Qt::CTRL | Qt::Key_Backspace), "", "", 1, "99");
    // Without a mask, redo brings back the undone 5 as a third change.
    row("0 lets redo through", 0, "1234", 2, 0, "5",
        QKeySequence(undo[0], QKeySequence(QKeySequence::Redo)[0]), "", "12534", 3, "99");
}

void TestEditBox::editingKeys()
{
    QFETCH(uint, mask);
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, typedFirst);
    QFETCH(QKeySequence, keys);
    QFETCH(QString, typedAfter);
    QFETCH(QString, expected);
    QFETCH(int, changes);
    QFETCH(QString, clipboard);

    // The clipboard is set first, so every row starts from the "99" that the clipboard column
    // compares against when no row touches it.
    QGuiApplication::clipboard()->setText(QStringLiteral("99"));
    box_->setInputFilterMask(mask);
    // setEditText takes bytes, so the text goes through kit::gbk first.
    box_->setEditText(gbk(text.toStdString()));
    box_->setCursorPosition(selStart);
    if (selLength > 0)
        box_->setSelection(selStart, selLength);
    // The spy starts after the program write, so only changes made by typing and keys are counted.
    QSignalSpy changed(box_, &EditBox::contentChanged);
    typeText(box_, typedFirst);
    // QTest::keySequence sends each key of the sequence in turn, which is how the two-key rows
    // send undo and then the key under test.
    QTest::keySequence(box_, keys);
    typeText(box_, typedAfter);
    QCOMPARE(box_->text(), expected);
    QCOMPARE(changed.count(), changes);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
}

void TestEditBox::inputMethodCommitFiltered()
{
    box_->setInputFilterMask(2028);
    QSignalSpy changed(box_, &EditBox::contentChanged);

    // A commit of several characters is filtered character by character but lands as one edit:
    // "12" arrives with one contentChanged, not two.
    QInputMethodEvent mixed;
    mixed.setCommitString(QStringLiteral("1中a2"));
    QApplication::sendEvent(box_, &mixed);
    QCOMPARE(box_->text(), QStringLiteral("12"));
    QCOMPARE(changed.count(), 1);

    // A commit whose every character is refused changes nothing and raises no signal.
    QInputMethodEvent refused;
    refused.setCommitString(QStringLiteral("中文"));
    QApplication::sendEvent(box_, &refused);
    QCOMPARE(box_->text(), QStringLiteral("12"));
    QCOMPARE(changed.count(), 1);
}

// Text brought in by the mouse rather than the keys: dragged and dropped onto the box, or pasted
// from the selection clipboard with the middle button.
void TestEditBox::otherPasteRoutesRefused_data()
{
    QTest::addColumn<bool>("drop");
    QTest::newRow("drop") << true;
    QTest::newRow("middle click") << false;
}

void TestEditBox::otherPasteRoutesRefused()
{
    QFETCH(bool, drop);
    box_->setInputFilterMask(2028);
    box_->setEditText("12");
    QSignalSpy changed(box_, &EditBox::contentChanged);
    const QPoint at = box_->rect().center();
    // The drop goes to the QWindow so that Qt finds the widget under the point. Every event uses
    // the box's centre mapped into window coordinates.
    if (drop) {
        // Through the window, as the platform delivers a drag: it finds the widget that takes it.
        QMimeData data;
        data.setText(QStringLiteral("34"));
        QWindow *window = window_->windowHandle();
        const QPointF inWindow = box_->mapTo(window_, at);
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(inWindow.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &enter);
        // If the enter is refused, the move and the drop are not sent, and the checks below hold
        // either way.
        if (enter.isAccepted()) {
            QDragMoveEvent move(inWindow.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(window, &move);
            QDropEvent dropped(inWindow, actions, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(window, &dropped);
        }
    } else {
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (!clipboard->supportsSelection())
            QSKIP("This platform has no selection clipboard, so a middle click pastes nothing "
                  "anyway; the test tst_kit_edit_box_x11 checks this row on X11.");
        clipboard->setText(QStringLiteral("34"), QClipboard::Selection);
        QTest::mouseClick(box_, Qt::MiddleButton, Qt::NoModifier, at);
    }
    // Neither route changes "12" or raises contentChanged.
    QCOMPARE(box_->text(), QStringLiteral("12"));
    QCOMPARE(changed.count(), 0);
}

void TestEditBox::contextMenuRefused()
{
    box_->setInputFilterMask(2028);
    box_->setEditText("1234");
    QContextMenuEvent menuEvent(
        QContextMenuEvent::Mouse, QPoint(5, 5), box_->mapToGlobal(QPoint(5, 5)));
    bool popupSeen = false;
    // Fires when the event loop next turns. It closes any popup it finds, so no menu is left open,
    // and records that one was seen.
    QTimer::singleShot(0, this, [&] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            popupSeen = true;
            popup->close();
        }
    });
    QApplication::sendEvent(box_, &menuEvent);
    // The wait lets the timer run when no menu held up the send.
    QTest::qWait(20);
    QVERIFY(!popupSeen);
}

void TestEditBox::contextMenuObeysMask()
{
    // 2028 without the menu bit: paste stays refused inside the menu.
    box_->setInputFilterMask(2028u - 512u);
    box_->setEditText("1234");
    box_->setSelection(0, 2);
    QGuiApplication::clipboard()->setText(QStringLiteral("99"));
    QSignalSpy changed(box_, &EditBox::contentChanged);
    QSignalSpy focus(box_, &EditBox::focusChanged);

    QMap<QString, bool> enabled;
    int focusReportsWhileOpen = -1;
    // Runs when the event loop turns with the menu open. It records the focus reports so far,
    // reads which actions are enabled, triggers Cut and closes the menu.
    QTimer::singleShot(0, this, [&] {
        focusReportsWhileOpen = focus.count();
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAction *cut = nullptr;
        for (QAction *a : menu->actions()) {
            // The text is cut at the tab that comes before a shortcut and its & marks are removed,
            // so a text such as "Cu&t" followed by a tab and its shortcut reads as "Cut".
            const QString name
                = a->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
            if (!name.isEmpty())
                enabled.insert(name, a->isEnabled());
            if (name == QLatin1String("Cut"))
                cut = a;
        }
        if (cut)
            cut->trigger();
        menu->close();
    });
    QContextMenuEvent menuEvent(
        QContextMenuEvent::Mouse, QPoint(5, 5), box_->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(box_, &menuEvent);

    QVERIFY(!enabled.isEmpty());
    // The default of true makes a missing Paste entry fail as well as an enabled one.
    QCOMPARE(enabled.value(QStringLiteral("Paste"), true), false);
    QCOMPARE(enabled.value(QStringLiteral("Cut")), true);
    QCOMPARE(enabled.value(QStringLiteral("Copy")), true);
    QCOMPARE(enabled.value(QStringLiteral("Select All")), true);
    // Cut from the menu removed the selected "12", one change.
    QCOMPARE(box_->text(), QStringLiteral("34"));
    QCOMPARE(changed.count(), 1);
    // Opening and closing the menu is no focus change of the box.
    QCOMPARE(focusReportsWhileOpen, 0);
    // Any focus report that does come after the menu closes is a loss, never a gain.
    for (const QList<QVariant> &report : focus)
        QCOMPARE(report.at(0).toInt(), 0);
}

void TestEditBox::programWrite()
{
    box_->setInputFilterMask(2028);
    QSignalSpy changed(box_, &EditBox::contentChanged);
    const std::string letters = gbk("ab中.");
    box_->setEditText(letters);
    // editText returns the bytes as written, and the caret goes after the last of the four
    // characters. The write succeeds even though 2028 would refuse each of these characters if
    // typed.
    QCOMPARE(box_->editText(), letters);
    QCOMPARE(box_->cursorPosition(), 4);
    QVERIFY(!box_->hasSelectedText());

    box_->selectAll();
    // Rewriting the same text clears the selection, and neither write raises contentChanged.
    box_->setEditText(letters);
    QVERIFY(!box_->hasSelectedText());
    QCOMPARE(box_->cursorPosition(), 4);
    QCOMPARE(changed.count(), 0);
}

void TestEditBox::programWriteShowsTheStart()
{
    using testEditView::firstShownCharacter;
    const std::string digits = "12345678901234567890";
    const int length = int(digits.size());

    // Written while another box has the focus: the view starts at the first digit.
    other_->setEditText(digits);
    // The digits are wider than the box, so a view that started anywhere but the first digit would
    // show in the next check; without this, that check would pass trivially.
    QVERIFY(other_->width() < other_->fontMetrics().horizontalAdvance(kit::toQString(digits)));
    QCOMPARE(firstShownCharacter(other_), 0);
    QVERIFY(!other_->hasSelectedText());

    // Focus by request finds the caret after the last character.
    other_->setFocus(Qt::OtherFocusReason);
    // After the request the caret sits after all 20 digits with nothing selected.
    QCOMPARE(other_->cursorPosition(), length);
    QVERIFY(!other_->hasSelectedText());

    // A click at the left edge lands on the first digit, as drawn.
    box_->setFocus();
    // The text is rewritten while box_ holds the focus again. A click 4 pixels in from the left
    // edge then lands the caret at 0, which only holds if the view still starts at the first
    // digit.
    other_->setEditText(digits);
    QTest::mouseClick(other_, Qt::LeftButton, {}, QPoint(4, other_->height() / 2));
    QVERIFY(other_->hasFocus());
    QCOMPARE(other_->cursorPosition(), 0);
}

void TestEditBox::selectByBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("caret");

    // start and length count bytes, a double-byte character as two, while the caret counts
    // characters. A range that ends inside a character takes the whole character, so "中文" from
    // byte 0 for 3 bytes selects both, with the caret at 2.
    QTest::newRow("two double-byte, 4 bytes") << "中文" << 0 << 4 << "中文" << 2;
    QTest::newRow("half a character") << "中文" << 0 << 1 << "中" << 1;
    QTest::newRow("one and a half") << "中文" << 0 << 3 << "中文" << 2;
    QTest::newRow("mixed") << "a中b" << 1 << 2 << "中" << 2;
    QTest::newRow("mixed, end inside") << "a中b" << 0 << 2 << "a中" << 2;
    QTest::newRow("digits") << "1234" << 0 << 4 << "1234" << 4;
    // A length past the end stops at the end, and length 0 selects nothing and leaves the caret at
    // start.
    QTest::newRow("past the end") << "12" << 0 << 9 << "12" << 2;
    QTest::newRow("length 0") << "1234" << 2 << 0 << "" << 2;
    QTest::newRow("empty box") << "" << 0 << 0 << "" << 0;
}

void TestEditBox::selectByBytes()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, selected);
    QFETCH(int, caret);

    // Written through kit::fromQString, so the bytes that selectEditText counts are those of this
    // text.
    box_->setEditText(kit::fromQString(text));
    box_->selectEditText(start, length);
    QCOMPARE(box_->selectedText(), selected);
    QCOMPARE(box_->cursorPosition(), caret);
    if (!selected.isEmpty())
        QVERIFY(box_->selectionStart() < caret); // anchor at the start, caret at the end
}

void TestEditBox::keyReports()
{
    box_->setInputFilterMask(2028);
    box_->setEditText("12");
    QList<QPair<int, int>> reports;
    QStringList textAtReport;
    connect(box_, &EditBox::keyEvent, this, [&](int vk, int down) {
        reports.append({vk, down});
        textAtReport.append(box_->text());
    });
    QSignalSpy otherFocus(other_, &EditBox::focusChanged);
    QSignalSpy boxFocus(box_, &EditBox::focusChanged);

    // Tab, Shift+Backtab and Ctrl+Tab change neither the text nor the focus and raise no focus
    // report.
    QTest::keyClick(box_, Qt::Key_Tab);
    QTest::keyClick(box_, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(box_, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(box_->text(), QStringLiteral("12"));
    QVERIFY(box_->hasFocus());
    QCOMPARE(otherFocus.count(), 0);
    QCOMPARE(boxFocus.count(), 0);
    // Each modifier is reported around its Tab pair: 16 around the one sent with Shift, 17 around
    // the one sent with Control. Backtab is reported as 9.
    const QList<QPair<int, int>> tabs{
        {9, 1}, {9, 0}, {16, 1}, {9, 1}, {9, 0}, {16, 0}, {17, 1}, {9, 1}, {9, 0}, {17, 0}};
    QCOMPARE(reports, tabs);

    reports.clear();
    textAtReport.clear();
    QTest::keyClick(box_, Qt::Key_7, Qt::NoModifier);
    QCOMPARE(reports, (QList<QPair<int, int>>{{55, 1}, {55, 0}}));
    // The press is reported before the 7 lands and the release after it, as the text read at each
    // report shows.
    QCOMPARE(textAtReport, (QStringList{"12", "127"}));

    // A refused key is reported all the same.
    reports.clear();
    QTest::keyClick(box_, Qt::Key_A);
    QCOMPARE(reports, (QList<QPair<int, int>>{{65, 1}, {65, 0}}));
    QCOMPARE(box_->text(), QStringLiteral("127"));
}

void TestEditBox::heldKeyReportsOneRelease_data()
{
    // Events sent to the box: p Tab press, r Tab release, d the digit 7 pressed and released, then
    // the time stamp; * marks an auto-repeat.
    QTest::addColumn<QString>("events");
    // What each event reports, in turn: 1 Tab down, 0 Tab up, d the digit down; - nothing.
    QTest::addColumn<QString>("reported");
    // What is reported once the events are over, after waiting.
    QTest::addColumn<QString>("later");
    // With zero time stamps, an auto-repeat release reports nothing, and the final plain release
    // reports 0 at once.
    QTest::newRow("auto-repeat") << "p0 r0* p0* r0"
                                 << "1 - 1 0"
                                 << "";
    // With time stamps, the final release at 900 reports nothing at the time; its 0 comes only
    // after the wait.
    QTest::newRow("auto-repeat with time stamps") << "p100 r640* p640* r680* p680* r900"
                                                  << "1 - 1 - 1 -"
                                                  << "0";
    // After a hold from 100 to 640, a plain release reports nothing. The press at the same stamp
    // continues the hold, and only the final release's 0 comes, after the wait.
    QTest::newRow("split repeat: no step until the final release") << "p100 r640 p640 r900"
                                                                   << "1 - 1 -"
                                                                   << "0";
    QTest::newRow("split twice, auto-repeat between") << "p100 r640 p640 r680* p680* r720 p720 r900"
                                                      << "1 - 1 - 1 - 1 -"
                                                      << "0";
    QTest::newRow("split repeat, a digit typed during the hold") << "p100 r640 p640 d700 r900"
                                                                 << "1 - 1 d -"
                                                                 << "0";
    QTest::newRow("split repeat, a digit at once after the final release")
        << "p100 r640 p640 r900 d905"
        << "1 - 1 - 0,d"
        << "";
    // The rows differ in how long the press lasted: a release at 130 after a press at 100 reports
    // 0 at once, while one at 640 is withheld.
    QTest::newRow("a quick second press at the release's time stamp") << "p100 r130 p130 r160"
                                                                      << "1 0 1 0"
                                                                      << "";
    // A press at 700 after a withheld release at 640 starts a new hold: that event reports the
    // withheld 0 first and then its own 1.
    QTest::newRow("a new press") << "p100 r640 p700 r900"
                                 << "1 - 0,1 -"
                                 << "0";
    QTest::newRow("a new press after a split hold") << "p100 r640 p640 r900 p1000 r1040"
                                                    << "1 - 1 - 0,1 0"
                                                    << "";
    // Without time stamps, each plain release reports at once.
    QTest::newRow("no time stamps") << "p0 r0 p0 r0"
                                    << "1 0 1 0"
                                    << "";
}

void TestEditBox::heldKeyReportsOneRelease()
{
    QFETCH(QString, events);
    QFETCH(QString, reported);
    QFETCH(QString, later);
    QStringList current;
    // Tab reports are logged by their down state; of other keys only presses are logged, as d.
    connect(box_, &EditBox::keyEvent, this, [&](int vk, int down) {
        if (vk == 9)
            current << QString::number(down);
        else if (down)
            current << QStringLiteral("d");
    });
    // Each event goes straight to the box with the given auto-repeat flag and time stamp.
    auto send = [this](QEvent::Type type, Qt::Key key, const QString &text, bool autoRepeat,
                    quint64 time) {
        QKeyEvent e(type, key, Qt::NoModifier, text, autoRepeat);
        e.setTimestamp(time);
        QApplication::sendEvent(box_, &e);
    };
    QStringList perEvent;
    for (const QString &event : events.split(' ')) {
        const bool autoRepeat = event.endsWith('*');
        // The time sits between the first letter and an optional *, so "r640*" gives 640 and
        // "d700" gives 700.
        const quint64 time = event.mid(1, event.size() - (autoRepeat ? 2 : 1)).toULongLong();
        // Cleared before each event, so each entry of perEvent holds what that event alone
        // reported, with - for nothing.
        current.clear();
        if (event.startsWith('d')) {
            send(QEvent::KeyPress, Qt::Key_7, QStringLiteral("7"), false, time);
            send(QEvent::KeyRelease, Qt::Key_7, QStringLiteral("7"), false, time);
        } else {
            send(event.startsWith('p') ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Tab,
                QString(), autoRepeat, time);
        }
        perEvent << (current.isEmpty() ? QStringLiteral("-") : current.join(','));
    }
    QCOMPARE(perEvent.join(' '), reported);
    current.clear();
    // When nothing is expected later, the wait of 150 gives any late report time to show up;
    // otherwise QTRY waits for the expected one.
    if (later.isEmpty())
        QTest::qWait(150);
    else
        QTRY_COMPARE(current.join(','), later);
    QCOMPARE(current.join(','), later);
    // Tab inserts nothing, so the text is "7" only in rows that type the digit.
    QCOMPARE(box_->text(), QString(events.contains('d') ? "7" : ""));
}

QTEST_MAIN(TestEditBox)
#include "tst_edit_box.moc"
