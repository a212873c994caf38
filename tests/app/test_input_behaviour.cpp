// The mode radios, the count limit, the range boxes' automatic advance and Tab ring, and their
// selection on focus, driven through the real window as a user drives it.
#include "app/count_limit.h"
#include "app/main_window.h"
#include "kit/controls.h"
#include "kit/edit_box.h"
#include "kit/message_box.h"
#include "kit/text.h"
#include "storage/settings_file.h"
#include "support/edit_view.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOption>
#include <QtTest>

#include <map>

namespace {

using Settings = std::map<Setting, std::string>;

// One user step in a box: a digit or a named key ("Home", "End", "Del", "BS", "SelectAll").
void press(QWindow *window, const QString &token)
{
    // Keys go to the window's QWindow, which routes them to the focus widget as real input would.
    // A token that is not a named key is sent as its first character, so "5" types 5.
    if (token == QLatin1String("Home"))
        QTest::keyClick(window, Qt::Key_Home);
    else if (token == QLatin1String("End"))
        QTest::keyClick(window, Qt::Key_End);
    else if (token == QLatin1String("Del"))
        QTest::keyClick(window, Qt::Key_Delete);
    else if (token == QLatin1String("BS"))
        QTest::keyClick(window, Qt::Key_Backspace);
    else if (token == QLatin1String("SelectAll"))
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    else
        QTest::keyClick(window, token.at(0).toLatin1());
}

// Empty parts are dropped, so an empty key string gives no steps at all.
QStringList tokens(const QString &keys)
{
    return keys.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// Each test opens a window from a fresh config.ini holding only the given settings, then drives it
// with clicks and keys sent to its QWindow; cleanup destroys it.
class TestInputBehaviour : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void modeClicks_data();
    void modeClicks();
    void randomModeIgnoresClicksAndFocusRequests();

    void countTyped_data();
    void countTyped();
    void countLoadedThenEdited_data();
    void countLoadedThenEdited();

    void advance_data();
    void advance();
    void sixteenDigitsGoRoundTheFourBoxes();

    void tabRing_data();
    void tabRing();
    void tabHeldDownStepsOnce_data();
    void tabHeldDownStepsOnce();
    void tabOutsideTheRingMovesNothing_data();
    void tabOutsideTheRingMovesNothing();

    void focusSelectsWholeText_data();
    void focusSelectsWholeText();
    void focusLossDropsSelection_data();
    void focusLossDropsSelection();
    void loadedTextsShowTheirStart();
    void writeBackShowsTheStart_data();
    void writeBackShowsTheStart();

private:
    // Every box asked for is on record for the checks.
    kit::messageBoxSeam::Recorder boxRecorder_;
    bool open(const Settings &settings = {});
    // The main window's platform window. Every click and key goes through it, so routing and hit
    // testing follow the user's path.
    QWindow *handle() { return window->windowHandle(); }
    void click(QWidget *control);
    void click(QWidget *control, QPoint at);
    QWidget *control(const QString &name);
    void checkWarning(const kit::ShownMessageBox &box);

    std::unique_ptr<MainWindow> window;
    // One entry per focusChanged signal from a range box, as "objectName:state"; the tests compare
    // 0 for a loss and 2 for a gain.
    QStringList focusLog;
};

// The config file is removed first, so only the settings given here are on disk when the window
// loads. A failed write or load returns false, which the caller's QVERIFY reports.
bool TestInputBehaviour::open(const Settings &settings)
{
    QFile::remove(kit::fileNameToQString(configFilePath().value()));
    for (const auto &[setting, value] : settings)
        if (!writeSetting(setting, value))
            return false;
    createResultNumbers();
    window = MainWindow::load(QStringLiteral(":/mainwindow.ui"));
    if (!window)
        return false;
    // The log is connected before show, so focus changes caused by showing the window are recorded
    // too.
    for (kit::EditBox *box :
        {window->middleMinBox, window->middleMaxBox, window->lastMinBox, window->lastMaxBox}) {
        connect(box, &kit::EditBox::focusChanged, this, [this, box](int state, int) {
            focusLog.append(box->objectName() + QLatin1Char(':') + QString::number(state));
        });
    }
    window->show();
    // The result says whether the window became active; keys sent before that would not reach it.
    return QTest::qWaitForWindowActive(window.get());
}

void TestInputBehaviour::cleanup()
{
    // The window is destroyed before ResultNumbers is released, and config.ini is removed so no
    // setting carries into the next test.
    window.reset();
    releaseResultNumbers();
    focusLog.clear();
    kit::messageBoxSeam::clear();
    kit::messageBoxSeam::clearShown();
    QFile::remove(kit::fileNameToQString(configFilePath().value()));
}

void TestInputBehaviour::click(QWidget *control)
{
    click(control, control->rect().center());
}

// The point is mapped into the window and clicked on its QWindow, so the window decides which
// widget receives it; a click on a disabled range box lands exactly as a user's would.
void TestInputBehaviour::click(QWidget *control, QPoint at)
{
    QTest::mouseClick(handle(), Qt::LeftButton, Qt::NoModifier, control->mapTo(window.get(), at));
}

// Maps the names used in the data tables to controls; any other name gives nullptr.
QWidget *TestInputBehaviour::control(const QString &name)
{
    if (name == QLatin1String("carrier"))
        return window->carrierBox;
    if (name == QLatin1String("middleMin"))
        return window->middleMinBox;
    if (name == QLatin1String("middleMax"))
        return window->middleMaxBox;
    if (name == QLatin1String("lastMin"))
        return window->lastMinBox;
    if (name == QLatin1String("lastMax"))
        return window->lastMaxBox;
    if (name == QLatin1String("count"))
        return window->countBox;
    if (name == QLatin1String("start"))
        return window->startButton;
    return nullptr;
}

// The expected warning is rebuilt in cp936 from the contact macros and must equal both this text
// and countLimitWarningText. The macros are checked non-empty so that the find checks cannot pass
// vacuously. The box is owned by the window, with style 1, no time-out and no default button.
void TestInputBehaviour::checkWarning(const kit::ShownMessageBox &box)
{
    const std::string name = kit::gbk(PHONEGEN_CONTACT_NAME);
    const std::string email = kit::gbk(PHONEGEN_CONTACT_EMAIL);
    const std::string expected = kit::gbk("由于使用了皮肤，导致效率不高不建议超过1W次，如果您真的需"
                                          "要生成更多请联系作者进行修改。\r\n作者：")
        + name + kit::gbk("；邮箱：") + email;
    QCOMPARE(box.text, expected);
    QCOMPARE(box.text, countLimitWarningText());
    QVERIFY(!name.empty() && box.text.find(name) != std::string::npos);
    QVERIFY(!email.empty() && box.text.find(email) != std::string::npos);
    QCOMPARE(box.style, 1);
    QCOMPARE(box.title, kit::gbk("温馨提示 :"));
    QCOMPARE(box.options.owner, window.get());
    QCOMPARE(box.options.timeoutMs, 0);
    QCOMPARE(box.options.defaultButton, 0);
    QCOMPARE(box.options.width, 0);
}

// Mode radios ---------------------------------------------------------------------------------

void TestInputBehaviour::modeClicks_data()
{
    QTest::addColumn<bool>("startCustom");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<bool>("customAfter");
    QTest::addColumn<QString>("where"); // on the radio's rectangle

    // Each row names the radio that starts selected, the one clicked, and where on its rectangle;
    // the corners and the right edge show the whole rectangle takes the click, not only the
    // caption.
    QTest::newRow("custom, click random") << true << "random" << false << "centre";
    QTest::newRow("custom, click custom again") << true << "custom" << true << "centre";
    QTest::newRow("random, click custom") << false << "custom" << true << "centre";
    QTest::newRow("random, click random again") << false << "random" << false << "centre";
    QTest::newRow("custom, click random's top left corner")
        << true << "random" << false << "top left";
    QTest::newRow("custom, click random's bottom right corner")
        << true << "random" << false << "bottom right";
    QTest::newRow("custom, click right of random's caption")
        << true << "random" << false << "right edge";
    QTest::newRow("random, click custom's bottom left corner")
        << false << "custom" << true << "bottom left";
}

void TestInputBehaviour::modeClicks()
{
    QFETCH(bool, startCustom);
    QFETCH(QString, clicked);
    QFETCH(bool, customAfter);
    QFETCH(QString, where);

    // The mode is stored as the text 真 or 假 in cp936, and the group's disabled state must follow
    // it on load.
    QVERIFY(open({{Setting::CustomMode, kit::gbk(startCustom ? "真" : "假")}}));
    QCOMPARE(window->customGroup->groupDisabled(), !startCustom);
    kit::RadioButton *radio
        = clicked == QLatin1String("custom") ? window->customModeRadio : window->randomModeRadio;
    // The clicked radio reports exactly one click and the other radio none, even when the clicked
    // one was already selected.
    QSignalSpy clicks(radio, &kit::RadioButton::radioClicked);
    QSignalSpy otherClicks(
        radio == window->customModeRadio ? window->randomModeRadio : window->customModeRadio,
        &kit::RadioButton::radioClicked);

    const QRect area = radio->rect();
    const std::map<QString, QPoint> points{{"centre", area.center()}, {"top left", area.topLeft()},
        {"bottom right", area.bottomRight()}, {"bottom left", area.bottomLeft()},
        {"right edge", QPoint(area.right(), area.center().y())}};
    click(radio, points.at(where));

    QCOMPARE(clicks.count(), 1);
    QCOMPARE(otherClicks.count(), 0);
    QCOMPARE(window->customModeRadio->radioSelected(), customAfter ? 1 : 0);
    QCOMPARE(window->randomModeRadio->radioSelected(), customAfter ? 0 : 1);
    QCOMPARE(window->customGroup->groupDisabled(), !customAfter);
    // Only direct children are checked; each must be enabled exactly when custom mode is on, and
    // at least 10 are required so the loop cannot pass empty. The mode group and the count box
    // stay enabled in both modes.
    const auto inside
        = window->customGroup->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(inside.size() >= 10);
    for (QWidget *w : inside)
        QVERIFY2(w->isEnabled() == customAfter, qPrintable(w->objectName()));
    QVERIFY(window->modeGroup->isEnabled());
    QVERIFY(window->countBox->isEnabled());
}

void TestInputBehaviour::randomModeIgnoresClicksAndFocusRequests()
{
    QVERIFY(open());
    // The range box gets the focus from a real click before the switch.
    click(window->middleMinBox);
    QCOMPARE(QApplication::focusWidget(), window->middleMinBox);
    const std::string before = window->middleMinBox->editText();

    // Switching to random mode disables the group while one of its boxes has the focus; the focus
    // must leave for an enabled widget outside the group, and the box logs the loss.
    click(window->randomModeRadio);
    QVERIFY(window->customGroup->groupDisabled());
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused);
    QVERIFY(focused->isEnabled());
    QVERIFY(!window->customGroup->isAncestorOf(focused));
    QCOMPARE(focusLog.last(), QStringLiteral("编辑框EX_最小值_中四位:0"));
    focusLog.clear();

    // Each group control is tried every way: a click, a focus request through
    // kit::setControlFocus, a typed digit and a Tab. None may move the focus, change a text, log a
    // focus change or open the carrier list.
    for (QWidget *target : std::initializer_list<QWidget *>{window->carrierBox,
             window->middleMinBox, window->middleMaxBox, window->lastMinBox, window->lastMaxBox}) {
        click(target);
        QCOMPARE(QApplication::focusWidget(), focused);
        kit::setControlFocus(target);
        QCOMPARE(QApplication::focusWidget(), focused);
        QTest::keyClick(handle(), '5');
        QTest::keyClick(handle(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), focused);
    }
    QVERIFY(focusLog.isEmpty());
    QCOMPARE(window->middleMinBox->editText(), before);
    // The carrier keeps item 1, the item it loads with when no carrier is stored.
    QCOMPARE(window->carrierBox->selectedItem(), 1);
    QVERIFY(!window->carrierBox->view()->isVisible());

    // Back in custom mode, the same boxes accept a click again.
    click(window->customModeRadio);
    QVERIFY(!window->customGroup->groupDisabled());
    click(window->middleMaxBox);
    QCOMPARE(QApplication::focusWidget(), window->middleMaxBox);
}

// Count limit ---------------------------------------------------------------------------------

void TestInputBehaviour::countTyped_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("warnAt"); // the step that brings the warning, 0 for none
    QTest::addColumn<QString>("shownWhileOpen");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("after");

    // Typing 10000 digit by digit warns at the fifth digit and resets to 9999, whatever button
    // closes the box. 09999, or a 0 put in front of 9999, stays under the limit and keeps its
    // text, while a 1 put in front warns at step 6. Editing goes on normally after the reset: BS
    // turns 9999 into 999.
    QTest::newRow("10000, closed with OK") << "1 0 0 0 0" << 5 << "10000" << 1 << "9999";
    QTest::newRow("10000, closed with Cancel") << "1 0 0 0 0" << 5 << "10000" << 2 << "9999";
    QTest::newRow("10000, closed with the close button")
        << "1 0 0 0 0" << 5 << "10000" << 0 << "9999";
    QTest::newRow("99999") << "9 9 9 9 9" << 5 << "99999" << 1 << "9999";
    QTest::newRow("editing on after the reset") << "9 9 9 9 9 BS" << 5 << "99999" << 1 << "999";
    QTest::newRow("09999") << "0 9 9 9 9" << 0 << "" << 1 << "09999";
    QTest::newRow("9999 then a 1 in front") << "9 9 9 9 Home 1" << 6 << "19999" << 1 << "9999";
    QTest::newRow("9999 then a 0 in front") << "9 9 9 9 Home 0" << 0 << "" << 1 << "09999";
    QTest::newRow("eleven digits wrapping negative")
        << "0 0 0 0 0 0 0 0 0 1 Home 2" << 0 << "" << 1 << "20000000001";
    // Deleting digits ends with an empty box and never warns; the eleven-digit row above keeps its
    // text without a warning.
    QTest::newRow("deleting digits below 10000")
        << "9 9 9 9 BS Home Del Del BS Del" << 0 << "" << 1 << "";
}

void TestInputBehaviour::countTyped()
{
    QFETCH(QString, keys);
    QFETCH(int, warnAt);
    QFETCH(QString, shownWhileOpen);
    QFETCH(int, answer);
    QFETCH(QString, after);

    // An empty stored count makes the box start empty, so the typed keys make up its whole text.
    QVERIFY(open({{Setting::Count, ""}}));
    QCOMPARE(window->countBox->editText(), std::string());
    click(window->countBox);
    QCOMPARE(QApplication::focusWidget(), window->countBox);

    std::string textWhileOpen;
    // The answer is a callback, so it can read the box while the warning is up before returning
    // the row's button.
    kit::messageBoxSeam::pushAnswer([&] {
        textWhileOpen = window->countBox->editText();
        return answer;
    });
    const QStringList steps = tokens(keys);
    for (int i = 0; i < steps.size(); ++i) {
        press(handle(), steps.at(i));
        // Step i + 1 is 1-based. No box is shown before warnAt and exactly one from then on, so
        // the warning comes at that step and never twice; with warnAt 5 it appears after the fifth
        // key.
        const size_t expected = warnAt != 0 && i + 1 >= warnAt ? 1 : 0;
        QCOMPARE(kit::messageBoxSeam::shown().size(), expected);
    }
    if (warnAt != 0) {
        checkWarning(kit::messageBoxSeam::shown().front());
        // While the box is up the over-limit value is still in the count box; the reset to 9999
        // comes after the box closes.
        QCOMPARE(textWhileOpen, shownWhileOpen.toStdString());
    }
    QCOMPARE(window->countBox->editText(), after.toStdString());
    // The focus is back in the count box after the warning.
    QCOMPARE(QApplication::focusWidget(), window->countBox);
}

void TestInputBehaviour::countLoadedThenEdited_data()
{
    QTest::addColumn<QString>("stored"); // as saved to config.ini
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("warns");
    QTest::addColumn<QString>("after");

    // Every loaded text equals its stored text; the limit is checked only on an edit, even a
    // Delete or Backspace that removes nothing. A leading plus, a leading blank or full-width
    // digits still count as ten thousand and warn, resetting to 9999; 1e5 and -500 never warn and
    // keep a typed digit.
    QTest::newRow("+10000, Delete removing nothing") << "+10000"
                                                     << "+10000"
                                                     << "End Del" << true << "9999";
    QTest::newRow("blank 10000, Delete removing nothing") << " 10000"
                                                          << " 10000"
                                                          << "End Del" << true << "9999";
    QTest::newRow("full-width 10000, Delete removing nothing") << "１００００"
                                                               << "１００００"
                                                               << "End Del" << true << "9999";
    QTest::newRow("full-width 10000, Backspace at the start") << "１００００"
                                                              << "１００００"
                                                              << "Home BS" << true << "9999";
    // Taking one digit off 10000 leaves 1000 and brings no warning.
    QTest::newRow("10000, one digit deleted") << "10000"
                                              << "10000"
                                              << "End BS" << false << "1000";
    QTest::newRow("1e5") << "1e5"
                         << "1e5"
                         << "End Del" << false << "1e5";
    QTest::newRow("1e5, a digit typed") << "1e5"
                                        << "1e5"
                                        << "End 0" << false << "1e50";
    QTest::newRow("-500") << "-500"
                          << "-500"
                          << "End Del" << false << "-500";
    QTest::newRow("-500, a digit typed") << "-500"
                                         << "-500"
                                         << "End 0" << false << "-5000";
    // The eleven-digit stored value survives a Delete unchanged and with no warning.
    QTest::newRow("eleven digits wrapping to 5000") << "12884906888"
                                                    << "12884906888"
                                                    << "End Del" << false << "12884906888";
}

void TestInputBehaviour::countLoadedThenEdited()
{
    QFETCH(QString, stored);
    QFETCH(QString, loaded);
    QFETCH(QString, keys);
    QFETCH(bool, warns);
    QFETCH(QString, after);

    // The stored text is written in cp936 bytes.
    QVERIFY(open({{Setting::Count, kit::gbk(stored.toStdString())}}));
    QCOMPARE(kit::toQString(window->countBox->editText()), loaded);
    // Queued in case the edit warns; a row without a warning leaves it unused.
    kit::messageBoxSeam::pushAnswer(1);
    click(window->countBox);
    QCOMPARE(QApplication::focusWidget(), window->countBox);
    // Neither loading nor the click gives a warning; only the keys below can.
    QVERIFY(kit::messageBoxSeam::shown().empty());

    for (const QString &step : tokens(keys))
        press(handle(), step);

    QCOMPARE(kit::messageBoxSeam::shown().size(), size_t(warns ? 1 : 0));
    if (warns)
        checkWarning(kit::messageBoxSeam::shown().front());
    QCOMPARE(kit::toQString(window->countBox->editText()), after);
}

// Automatic advance ---------------------------------------------------------------------------

void TestInputBehaviour::advance_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text"); // loaded before the box gets the focus
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("focusAfter");

    // The rows show the rule: after a key, a box whose text is 4 cp936 bytes moves the focus on,
    // even if the key changed nothing. Two double-byte characters count 4 and advance, one
    // double-byte character and a digit count 3 and stay, and Backspace on five digits leaves 4
    // and advances. The last maximum wraps to the middle minimum, skipping the carrier.
    QTest::newRow("middle min, four digits") << "middleMin"
                                             << ""
                                             << "1 2 3 4"
                                             << "1234"
                                             << "middleMax";
    QTest::newRow("middle max, four digits") << "middleMax"
                                             << ""
                                             << "1 2 3 4"
                                             << "1234"
                                             << "lastMin";
    QTest::newRow("last min, four digits") << "lastMin"
                                           << ""
                                           << "1 2 3 4"
                                           << "1234"
                                           << "lastMax";
    QTest::newRow("last max, four digits, not to the carrier") << "lastMax"
                                                               << ""
                                                               << "1 2 3 4"
                                                               << "1234"
                                                               << "middleMin";
    QTest::newRow("three digits stay") << "middleMin"
                                       << ""
                                       << "1 2 3"
                                       << "123"
                                       << "middleMin";
    // One digit typed over the selected 9999 replaces it and, at one byte, does not advance.
    QTest::newRow("typing over the selected text") << "middleMin"
                                                   << "9999"
                                                   << "5"
                                                   << "5"
                                                   << "middleMin";
    QTest::newRow("Backspace takes one of five") << "middleMin"
                                                 << "12345"
                                                 << "End BS"
                                                 << "1234"
                                                 << "middleMax";
    QTest::newRow("Delete takes one of five") << "middleMin"
                                              << "12345"
                                              << "Home Del"
                                              << "2345"
                                              << "middleMax";
    QTest::newRow("Delete at the end removing nothing") << "middleMin"
                                                        << "1234"
                                                        << "End Del"
                                                        << "1234"
                                                        << "middleMax";
    QTest::newRow("Backspace at the start removing nothing") << "middleMin"
                                                             << "1234"
                                                             << "Home BS"
                                                             << "1234"
                                                             << "middleMax";
    QTest::newRow("Backspace leaving three") << "middleMin"
                                             << "1234"
                                             << "End BS"
                                             << "123"
                                             << "middleMin";
    QTest::newRow("two double-byte characters count four bytes") << "middleMin"
                                                                 << "号码"
                                                                 << "End Del"
                                                                 << "号码"
                                                                 << "middleMax";
    QTest::newRow("double-byte text left at four bytes") << "middleMin"
                                                         << "号码5"
                                                         << "End BS"
                                                         << "号码"
                                                         << "middleMax";
    QTest::newRow("one double-byte character and a digit stay") << "middleMin"
                                                                << "号5"
                                                                << "End Del"
                                                                << "号5"
                                                                << "middleMin";
}

void TestInputBehaviour::advance()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, keys);
    QFETCH(QString, after);
    QFETCH(QString, focusAfter);

    QVERIFY(open());
    auto *edit = static_cast<kit::EditBox *>(control(box));
    // kit::fromQString converts the row's text into the std::string that setEditText takes.
    edit->setEditText(kit::fromQString(text));
    kit::setControlFocus(edit);
    QCOMPARE(QApplication::focusWidget(), edit);
    // Cleared after the focus request, so only focus moves caused by the keys are logged.
    focusLog.clear();

    for (const QString &step : tokens(keys))
        press(handle(), step);

    QCOMPARE(edit->text(), after);
    auto *next = static_cast<kit::EditBox *>(control(focusAfter));
    QCOMPARE(QApplication::focusWidget(), next);
    if (next != edit) {
        // Loss first, then gain; the box left keeps its text and the one reached is all selected.
        QCOMPARE(focusLog,
            QStringList({edit->objectName() + QStringLiteral(":0"),
                next->objectName() + QStringLiteral(":2")}));
        QVERIFY(!edit->hasSelectedText());
        QCOMPARE(next->selectedText(), next->text());
    } else {
        // Without an advance, neither box reports a focus change.
        QVERIFY(focusLog.isEmpty());
    }
}

void TestInputBehaviour::sixteenDigitsGoRoundTheFourBoxes()
{
    // An empty stored middle minimum starts the first box empty; the other boxes' texts are
    // selected on focus and replaced by the typed digits.
    QVERIFY(open({{Setting::MiddleMin, ""}}));
    QCOMPARE(window->middleMinBox->text(), QString());
    click(window->middleMinBox);
    QCOMPARE(QApplication::focusWidget(), window->middleMinBox);

    QList<QWidget *> gained;
    // Records each widget that gains focus; disconnected right after typing so later changes are
    // ignored.
    connect(qApp, &QApplication::focusChanged, this,
        [&gained](QWidget *, QWidget *now) { gained.append(now); });
    const QString digits = QStringLiteral("1234567890123456");
    for (QChar digit : digits)
        QTest::keyClick(handle(), digit.toLatin1());
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);

    QCOMPARE(window->middleMinBox->text(), QStringLiteral("1234"));
    QCOMPARE(window->middleMaxBox->text(), QStringLiteral("5678"));
    QCOMPARE(window->lastMinBox->text(), QStringLiteral("9012"));
    QCOMPARE(window->lastMaxBox->text(), QStringLiteral("3456"));
    // The focus visits the boxes in ring order and ends back on the middle minimum with its new
    // text all selected; the carrier is never reached and keeps item 1.
    QCOMPARE(gained,
        QList<QWidget *>(
            {window->middleMaxBox, window->lastMinBox, window->lastMaxBox, window->middleMinBox}));
    QCOMPARE(QApplication::focusWidget(), window->middleMinBox);
    QCOMPARE(window->middleMinBox->selectedText(), QStringLiteral("1234"));
    QCOMPARE(window->carrierBox->selectedItem(), 1);
}

// Tab ring ------------------------------------------------------------------------------------

void TestInputBehaviour::tabRing_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    // The ring runs carrier, middle minimum, middle maximum, last minimum, last maximum and back
    // to the carrier; every key combination, Shift included, steps forward.
    const std::pair<const char *, const char *> ring[]
        = {{"carrier", "middleMin"}, {"middleMin", "middleMax"}, {"middleMax", "lastMin"},
            {"lastMin", "lastMax"}, {"lastMax", "carrier"}};
    for (const auto &[from, to] : ring) {
        QTest::addRow("%s, Tab", from) << from << to << int(Qt::Key_Tab) << int(Qt::NoModifier);
        QTest::addRow("%s, Shift+Tab", from)
            << from << to << int(Qt::Key_Backtab) << int(Qt::ShiftModifier);
        QTest::addRow("%s, Ctrl+Tab", from)
            << from << to << int(Qt::Key_Tab) << int(Qt::ControlModifier);
        QTest::addRow("%s, Ctrl+Shift+Tab", from)
            << from << to << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier);
    }
}

void TestInputBehaviour::tabRing()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, key);
    QFETCH(int, modifiers);

    QVERIFY(open());
    QWidget *start = control(from);
    QWidget *next = control(to);
    kit::setControlFocus(start);
    QCOMPARE(QApplication::focusWidget(), start);
    const QString countText = window->countBox->text();
    const std::string texts[] = {window->middleMinBox->editText(), window->middleMaxBox->editText(),
        window->lastMinBox->editText(), window->lastMaxBox->editText()};
    QList<QWidget *> gained;
    connect(qApp, &QApplication::focusChanged, this,
        [&gained](QWidget *, QWidget *now) { gained.append(now); });

    const auto mods = Qt::KeyboardModifiers(modifiers);
    // The step happens on the key's release, not its press, so the focus is checked between the
    // two; QTRY_COMPARE allows for a move delivered later.
    QTest::keyPress(handle(), Qt::Key(key), mods);
    QCOMPARE(QApplication::focusWidget(), start);
    QTest::keyRelease(handle(), Qt::Key(key), mods);
    QTRY_COMPARE(QApplication::focusWidget(), next);
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);

    // Exactly one focus change, straight to the next control.
    QCOMPARE(gained, QList<QWidget *>({next}));
    // Drawn as keyboard focus: the style sees it, and the carrier box looks focused.
    QStyleOption drawn;
    drawn.initFrom(next);
    QVERIFY(drawn.state.testFlag(QStyle::State_HasFocus));
    QVERIFY(drawn.state.testFlag(QStyle::State_KeyboardFocusChange));
    // For the carrier box the focused look is compared as an image: it differs while the focus is
    // elsewhere and comes back with the focus.
    if (next == window->carrierBox) {
        const QImage focused = next->grab().toImage();
        kit::setControlFocus(window->middleMinBox);
        QVERIFY(next->grab().toImage() != focused);
        kit::setControlFocus(next);
        QCOMPARE(next->grab().toImage(), focused);
    }
    // Tab inserts nothing, and the texts, the count, the carrier's item and its closed list stay
    // as they were.
    const std::string textsAfter[]
        = {window->middleMinBox->editText(), window->middleMaxBox->editText(),
            window->lastMinBox->editText(), window->lastMaxBox->editText()};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(textsAfter[i], texts[i]);
    QCOMPARE(window->countBox->text(), countText);
    QCOMPARE(window->carrierBox->selectedItem(), 1);
    QVERIFY(!window->carrierBox->view()->isVisible());
}

void TestInputBehaviour::tabHeldDownStepsOnce_data()
{
    // split sends the repeats as plain releases and presses sharing one time stamp instead of
    // events flagged auto-repeat; digit says when a key is typed relative to the final release.
    QTest::addColumn<bool>("split");
    // When a digit is typed: "during" the hold, "at once" after the release, or "later".
    QTest::addColumn<QString>("digit");
    QTest::newRow("auto-repeat") << false << "later";
    // As X11 sometimes hands a repeat on: a plain release and press that share one time stamp.
    QTest::newRow("split repeat: no step until the final release") << true << "later";
    QTest::newRow("split repeat, a digit typed during the hold") << true << "during";
    QTest::newRow("split repeat, a digit at once after the final release") << true << "at once";
}

void TestInputBehaviour::tabHeldDownStepsOnce()
{
    QFETCH(bool, split);
    QFETCH(QString, digit);
    QVERIFY(open());
    kit::setControlFocus(window->middleMinBox);
    // Sent to the window, as the platform hands them on: the window routes each to its focus.
    auto send = [this](QEvent::Type type, Qt::Key key, bool autoRepeat, quint64 time) {
        const QString text = key == Qt::Key_Tab ? QStringLiteral("\t") : QString(QChar(key));
        QKeyEvent e(type, key, Qt::NoModifier, text, autoRepeat);
        e.setTimestamp(time);
        QApplication::sendEvent(handle(), &e);
    };
    // One keystroke: a press, then the release 20 ms later.
    auto type = [&](Qt::Key key, quint64 time) {
        send(QEvent::KeyPress, key, false, time);
        send(QEvent::KeyRelease, key, false, time + 20);
    };
    quint64 time = 1000;
    type(Qt::Key_1, time);
    QCOMPARE(window->middleMinBox->text(), QStringLiteral("1"));
    // Tab goes down at 1100 and is held 600 ms, then three release-press pairs follow 40 ms apart,
    // each pair sharing a time stamp; the focus must not move during any of them.
    send(QEvent::KeyPress, Qt::Key_Tab, false, time += 100);
    time += 600;
    for (int i = 0; i < 3; ++i, time += 40) {
        // With split false the pairs carry the auto-repeat flag; with split true they look like
        // ordinary keystrokes, and only the shared time stamp sets them apart.
        send(QEvent::KeyRelease, Qt::Key_Tab, !split, time);
        send(QEvent::KeyPress, Qt::Key_Tab, !split, time);
        QCOMPARE(QApplication::focusWidget(), window->middleMinBox);
    }
    // A digit typed while Tab is held still goes to the first box, giving 17.
    if (digit == QLatin1String("during"))
        type(Qt::Key_7, time);
    // The final release, 500 ms after the last pair, is what makes the single step.
    send(QEvent::KeyRelease, Qt::Key_Tab, false, time += 500);
    // In the at-once row the digit follows the release by 5 ms with no wait, yet it must land in
    // the next box, so the step is taken before the digit is handled.
    if (digit == QLatin1String("at once")) {
        type(Qt::Key_5, time + 5);
    } else {
        QTRY_COMPARE(QApplication::focusWidget(), window->middleMaxBox);
        type(Qt::Key_5, time + 100);
    }
    QCOMPARE(QApplication::focusWidget(), window->middleMaxBox);
    QCOMPARE(window->middleMinBox->text(), digit == "during" ? "17" : "1");
    QCOMPARE(window->middleMaxBox->text(), QStringLiteral("5"));

    // Five steps go once round the ring.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(handle(), Qt::Key_Tab);
    // Five steps from the middle maximum go round the five-member ring and back to it.
    QTRY_COMPARE(QApplication::focusWidget(), window->middleMaxBox);
}

void TestInputBehaviour::tabOutsideTheRingMovesNothing_data()
{
    // The count box and the Start button are both outside the ring.
    QTest::addColumn<QString>("from");
    QTest::newRow("count box") << "count";
    QTest::newRow("Start button") << "start";
}

void TestInputBehaviour::tabOutsideTheRingMovesNothing()
{
    QFETCH(QString, from);

    QVERIFY(open());
    QWidget *start = control(from);
    kit::setControlFocus(start);
    QCOMPARE(QApplication::focusWidget(), start);
    // Tab and Ctrl+Tab, then Shift+Tab. None may move the focus, log a range-box focus change,
    // alter the count of 100 loaded when no count is stored, or show a box.
    for (auto mods : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier)})
        QTest::keyClick(handle(), Qt::Key_Tab, mods);
    QTest::keyClick(handle(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), start);
    QCOMPARE(window->countBox->text(), QStringLiteral("100"));
    QVERIFY(focusLog.isEmpty());
    QVERIFY(kit::messageBoxSeam::shown().empty());
}

// Selection on focus --------------------------------------------------------------------------

void TestInputBehaviour::focusSelectsWholeText_data()
{
    // Each row puts a text into the middle maximum box and gives it the focus, either by Tab from
    // the middle minimum or by a direct request.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("byTab");

    QTest::newRow("four digits, by Tab") << "1234" << true;
    QTest::newRow("two double-byte characters, by Tab") << "号码" << true;
    QTest::newRow("two double-byte characters, by request") << "号码" << false;
    QTest::newRow("mixed widths, by request") << "1号2" << false;
    QTest::newRow("empty, by Tab") << "" << true;
}

void TestInputBehaviour::focusSelectsWholeText()
{
    QFETCH(QString, text);
    QFETCH(bool, byTab);

    QVERIFY(open());
    window->middleMaxBox->setEditText(kit::fromQString(text));
    if (byTab) {
        kit::setControlFocus(window->middleMinBox);
        QTest::keyClick(handle(), Qt::Key_Tab);
    } else {
        kit::setControlFocus(window->middleMaxBox);
    }
    QTRY_COMPARE(QApplication::focusWidget(), window->middleMaxBox);
    QCOMPARE(window->middleMaxBox->text(), text);
    QCOMPARE(window->middleMaxBox->selectedText(), text);
    // The whole text is selected with the caret at its end, counted in characters: 号码 gives 2, an
    // empty text gives 0.
    QCOMPARE(window->middleMaxBox->cursorPosition(), text.size());

    // A second request to the box that has the focus reports nothing and keeps the selection.
    QTest::keyClick(handle(), Qt::Key_Left, Qt::ShiftModifier);
    // Shift+Left has shrunk the selection to a part; the repeated request must keep that part and
    // log nothing.
    const QString partial = window->middleMaxBox->selectedText();
    focusLog.clear();
    kit::setControlFocus(window->middleMaxBox);
    QVERIFY(focusLog.isEmpty());
    QCOMPARE(window->middleMaxBox->selectedText(), partial);

    // The first digit typed replaces the whole text.
    kit::setControlFocus(window->middleMinBox);
    // Leaving and coming back gives a full selection again, so one typed digit replaces the whole
    // text.
    kit::setControlFocus(window->middleMaxBox);
    QTest::keyClick(handle(), '7');
    QCOMPARE(window->middleMaxBox->text(), QStringLiteral("7"));
    QCOMPARE(QApplication::focusWidget(), window->middleMaxBox);
}

void TestInputBehaviour::focusLossDropsSelection_data()
{
    QTest::addColumn<QString>("away"); // where the focus goes

    QTest::newRow("a click on the count box") << "count";
    QTest::newRow("Tab to the next range box") << "tab";
    QTest::newRow("another window activated") << "window";
}

void TestInputBehaviour::focusLossDropsSelection()
{
    QFETCH(QString, away);

    // The stored text mixes digits and a double-byte character; End and then three Shift+Left
    // select the last three characters, 号34.
    QVERIFY(open({{Setting::MiddleMin, kit::gbk("12号34")}}));
    kit::EditBox *box = window->middleMinBox;
    kit::setControlFocus(box);
    QTest::keyClick(handle(), Qt::Key_End);
    QTest::keyClick(handle(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(handle(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(handle(), Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(box->selectedText(), QStringLiteral("号34"));
    // The spy shows that losing the focus changes no content.
    QSignalSpy edits(box, &kit::EditBox::contentChanged);
    focusLog.clear();

    // Declared outside the branch, so the other window stays open through the checks below and is
    // destroyed at the end of the test.
    QWidget other;
    if (away == QLatin1String("count")) {
        click(window->countBox);
        QCOMPARE(QApplication::focusWidget(), window->countBox);
    } else if (away == QLatin1String("tab")) {
        QTest::keyClick(handle(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), window->middleMaxBox);
    } else {
        // A separate top-level window is shown and activated, taking the focus from the whole main
        // window.
        other.resize(100, 100);
        other.move(600, 400);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
    }

    // value(0) gives an empty string when nothing was logged, so a missing loss fails the compare
    // rather than reading past the end; the first entry must be the box's loss.
    QCOMPARE(focusLog.value(0), QStringLiteral("编辑框EX_最小值_中四位:0"));
    QVERIFY(!box->hasSelectedText());
    QCOMPARE(box->editText(), kit::gbk("12号34"));
    QCOMPARE(edits.count(), 0);
    // The count box keeps its 100 even when it has just received the focus.
    QCOMPARE(window->countBox->text(), QStringLiteral("100"));

    if (away == QLatin1String("window")) {
        // Back in the window, the box has the focus again and selects its whole text.
        focusLog.clear();
        // Reactivating the main window returns the focus to the same box, logged once as a gain,
        // with the whole text selected again.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QCOMPARE(QApplication::focusWidget(), box);
        QCOMPARE(focusLog, QStringList({QStringLiteral("编辑框EX_最小值_中四位:2")}));
        QCOMPARE(box->selectedText(), box->text());
    }
}

void TestInputBehaviour::loadedTextsShowTheirStart()
{
    using testEditView::firstShownCharacter;
    // Twenty digits and five full-width digits are each wider than their box.
    const std::string digits = "12345678901234567890";
    const std::string fullWidth = kit::gbk("１００００");
    QVERIFY(open({{Setting::MiddleMin, digits}, {Setting::Count, fullWidth}}));
    QCOMPARE(window->middleMinBox->editText(), digits);
    QCOMPARE(window->countBox->editText(), fullWidth);
    for (kit::EditBox *box : {window->middleMinBox, window->countBox}) {
        // Checked first, so the start-of-text check below cannot pass merely because the text
        // fits.
        QVERIFY(box->width() < box->fontMetrics().horizontalAdvance(box->text()));
        // The first visible character is index 0: the loaded text shows its start, not its end.
        QCOMPARE(firstShownCharacter(box), 0);
    }

    // The count box, clicked at its left edge, puts the caret before the first character.
    QTest::mouseClick(handle(), Qt::LeftButton, Qt::NoModifier,
        window->countBox->mapTo(window.get(), QPoint(4, window->countBox->height() / 2)));
    QCOMPARE(QApplication::focusWidget(), window->countBox);
    QCOMPARE(window->countBox->cursorPosition(), 0);
}

void TestInputBehaviour::writeBackShowsTheStart_data()
{
    QTest::addColumn<QString>("keys"); // pressed in the box before the focus leaves it

    // Each row leaves the caret somewhere in the twenty digits before the focus leaves: at the
    // start, at the end, or, with no keys, the whole text still selected by the focus request.
    QTest::newRow("moved to the start") << "Home";
    QTest::newRow("left at the end") << "End";
    QTest::newRow("all selected") << "";
}

void TestInputBehaviour::writeBackShowsTheStart()
{
    QFETCH(QString, keys);

    using testEditView::firstShownCharacter;
    const std::string digits = "12345678901234567890";
    QVERIFY(open({{Setting::MiddleMin, digits}}));
    kit::EditBox *box = window->middleMinBox;
    kit::setControlFocus(box);
    for (const QString &step : tokens(keys))
        press(handle(), step);
    firstShownCharacter(box);

    // Tab leaves the box; the text stays as it was, the selection is dropped, and the view scrolls
    // back to the first character wherever the caret was.
    QTest::keyClick(handle(), Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), window->middleMaxBox);
    QCOMPARE(box->editText(), digits);
    QVERIFY(!box->hasSelectedText());
    QCOMPARE(firstShownCharacter(box), 0);
}

QTEST_MAIN(TestInputBehaviour)
#include "test_input_behaviour.moc"
