/*
 * Tests kit::kitMessageBox in two modes. When answers have been pushed to the seam, the call
 * returns the next one without showing anything; with none pending, a real modal QDialog opens,
 * and testModal::whenOpen runs a handler once it is up to read its captions, size, flags and
 * position and then click, press a key or close it. While a seam Recorder lives, each call is
 * recorded whichever way it is answered. Buttons are numbered from one in findChildren order,
 * closing gives 0 and a time-out gives the default button.
 */
#include "kit/message_box.h"
#include "kit/text.h"
#include "support/modal.h"
#include "support/x11_events.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <cstdint>
#include <functional>

using kit::gbk;
using testModal::whenOpen;
namespace seam = kit::messageBoxSeam;

namespace {

// Collects the button captions in findChildren order, the order the tests compare against their
// expected caption lists.
QStringList captionsOf(QDialog *box)
{
    QStringList captions;
    for (auto *button : box->findChildren<QPushButton *>())
        captions << button->text();
    return captions;
}

// Maps a one-based button number to its button; QList::value gives nullptr for a number outside
// the list instead of failing an index check.
QPushButton *buttonOf(QDialog *box, int number)
{
    return box->findChildren<QPushButton *>().value(number - 1);
}

} // namespace

class TestMessageBox : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The answer queue and the record persist between calls, so each test starts with neither
        // left over from the last.
        seam::clear();
        seam::clearShown();
    }

    void seamAnswersWithoutShowingAndRecordsTheCall()
    {
        seam::Recorder recorder;
        // Answers are consumed in push order: the first call gets 2, the second 0, leaving none
        // pending.
        seam::pushAnswer(2);
        seam::pushAnswer(0);
        kit::MessageBoxOptions options;
        options.timeoutMs = 8000;
        options.defaultButton = 1;
        // The record keeps the options exactly as passed, including a negative width.
        options.width = -190;

        QCOMPARE(kit::kitMessageBox(gbk("问题"), 4, gbk("温馨提示 :"), options), 2);
        QCOMPARE(kit::kitMessageBox("second", 0, "t"), 0);

        QCOMPARE(seam::pendingAnswers(), 0);
        QCOMPARE(int(seam::shown().size()), 2);
        const kit::ShownMessageBox &first = seam::shown()[0];
        QCOMPARE(first.text, gbk("问题"));
        QCOMPARE(first.style, 4);
        QCOMPARE(first.title, gbk("温馨提示 :"));
        QCOMPARE(first.options.timeoutMs, 8000);
        QCOMPARE(first.options.defaultButton, 1);
        QCOMPARE(first.options.width, -190);
        QCOMPARE(seam::shown()[1].text, std::string("second"));
    }

    void seamCallbackRunsInsideTheCall()
    {
        seam::Recorder recorder;
        int calls = 0;
        // A callback answer runs during the call, after the call is already recorded, so it can
        // read its own entry; it gives 5 only if that entry carries the title passed.
        seam::pushAnswer([&calls] {
            ++calls;
            // The box is already on record, as if it were open now.
            return seam::shown().back().title == "inside" ? 5 : -1;
        });

        QCOMPARE(kit::kitMessageBox("x", 0, "inside"), 5);
        QCOMPARE(calls, 1);
    }

    void recordsOnlyWhileARecorderLives()
    {
        // Each call queues its own answer so no real box opens; only whether the call is recorded
        // varies.
        auto ask = [](const char *text) {
            seam::pushAnswer(1);
            kit::kitMessageBox(text, 0, "t");
        };
        ask("before");
        QVERIFY(seam::shown().empty());
        {
            seam::Recorder recorder;
            ask("while");
            {
                // Ending a nested Recorder does not stop recording for the outer one, so the call
                // after it is still kept, giving three entries.
                seam::Recorder nested;
                ask("nested");
            }
            ask("after nested");
            QCOMPARE(int(seam::shown().size()), 3);
            QCOMPARE(seam::shown()[2].text, std::string("after nested"));
        }
        // Once the last Recorder ends, the record is empty again and later calls are not kept.
        QVERIFY(seam::shown().empty());
        ask("after");
        QVERIFY(seam::shown().empty());
    }

    void realBoxButtonsAreNumberedFromOne_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<int>("pressed");
        // Each row is a style number, its captions in button order, and the one-based button
        // clicked, which must come back as the result.
        QTest::newRow("0") << 0 << QStringList{"确定"} << 1;
        QTest::newRow("1") << 1 << QStringList{"确定", "取消"} << 2;
        QTest::newRow("2") << 2 << QStringList{"放弃", "重试", "忽略"} << 3;
        QTest::newRow("3") << 3 << QStringList{"取消", "是", "否"} << 2;
        QTest::newRow("4") << 4 << QStringList{"是", "否"} << 2;
        QTest::newRow("5") << 5 << QStringList{"重试", "取消"} << 1;
    }

    void realBoxButtonsAreNumberedFromOne()
    {
        // No answer is queued, so a real box opens, yet the Recorder still logs the call once.
        seam::Recorder recorder;
        QFETCH(int, style);
        QFETCH(QStringList, captions);
        QFETCH(int, pressed);
        QStringList seen;
        QString title;
        whenOpen<QDialog>([&](QDialog *box) {
            seen = captionsOf(box);
            title = box->windowTitle();
            QTest::mouseClick(buttonOf(box, pressed), Qt::LeftButton);
        });

        QCOMPARE(kit::kitMessageBox(gbk("正文"), style, gbk("提示 :")), pressed);
        QCOMPARE(seen, captions);
        // The title handed in through gbk comes back as the same text in the window title.
        QCOMPARE(title, QStringLiteral("提示 :"));
        QCOMPARE(int(seam::shown().size()), 1);
    }

    void timeOutCountsDownAndGivesTheDefaultButton()
    {
        QStringList atOpen;
        QStringList countdown; // the default button's captions while the box is open, in turn
        bool defaultFocused = false;
        whenOpen<QDialog>([&](QDialog *box) {
            atOpen = captionsOf(box);
            QPushButton *yes = buttonOf(box, 2);
            // The default button, number 2 of three, must be both Qt's default button and the
            // focused widget when the box opens.
            defaultFocused = yes->isDefault() && box->focusWidget() == yes;
            // Polls the default button's caption every 10 ms and adds it only when it differs from
            // the last one seen, so countdown holds each distinct caption once, in order; the
            // timer is parented to the box.
            auto *watch = new QTimer(box);
            connect(watch, &QTimer::timeout, box, [&, yes] {
                if (countdown.isEmpty() || countdown.last() != yes->text())
                    countdown << yes->text();
            });
            watch->start(10);
        });
        kit::MessageBoxOptions options;
        // With 2000 ms and style 3, the caption starts with a 2-second suffix, ticks to 1 second,
        // and the call returns button 2 after no less than 1900 ms.
        options.timeoutMs = 2000;
        options.defaultButton = 2;

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(kit::kitMessageBox("wait", 3, "t", options), 2);

        QVERIFY(clock.elapsed() >= 1900);
        QCOMPARE(atOpen, (QStringList{"取消", "是 (2秒)", "否"}));
        // Only the first two captions are pinned down; what the caption shows just before the box
        // ends is not checked.
        QCOMPARE(countdown.mid(0, 2), (QStringList{"是 (2秒)", "是 (1秒)"}));
        QVERIFY(defaultFocused);
    }

    void pressBeforeTimeOutGivesThatButton()
    {
        whenOpen<QDialog>(
            [](QDialog *box) { QTest::mouseClick(buttonOf(box, 2), Qt::LeftButton); });
        kit::MessageBoxOptions options;
        options.timeoutMs = 8000;
        options.defaultButton = 1;

        QCOMPARE(kit::kitMessageBox("q", 4, "t", options), 2);
    }

    void enterPressesTheDefaultButton()
    {
        // Return activates the default button, here button 3 of style 2's three, with no time-out
        // set.
        whenOpen<QDialog>([](QDialog *box) { QTest::keyClick(box, Qt::Key_Return); });
        kit::MessageBoxOptions options;
        options.defaultButton = 3;

        QCOMPARE(kit::kitMessageBox("q", 2, "t", options), 3);
    }

    void closingGivesZero_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("close button") << false;
        QTest::newRow("escape") << true;
    }

    void closingGivesZero()
    {
        QFETCH(bool, escape);
        whenOpen<QDialog>([escape](QDialog *box) {
            if (escape)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->close();
        });
        kit::MessageBoxOptions options;
        options.timeoutMs = 8000;
        options.defaultButton = 1;

        // Both Escape and closing the window give 0, not the default button 1 that the time-out
        // would give.
        QCOMPARE(kit::kitMessageBox("q", 4, "t", options), 0);
    }

    void widthOption()
    {
        const std::string longText
            = gbk("生成状态中，请等待生成结束。生成状态中，请等待生成结束。");
        int fitted = 0;
        int fixed = 0;
        int minimum = 0;
        // Called before each box, so every box opened here gets a handler that stores its width
        // and closes it.
        auto measure = [](int *width) {
            whenOpen<QDialog>([width](QDialog *box) {
                *width = box->width();
                box->close();
            });
        };
        kit::MessageBoxOptions options;

        measure(&fitted);
        kit::kitMessageBox(longText, 0, "t", options);
        options.width = -190;
        measure(&fixed);
        kit::kitMessageBox(longText, 0, "t", options);
        options.width = fitted + 100;
        measure(&minimum);
        kit::kitMessageBox(longText, 0, "t", options);

        // Fitted freely, the long text is wider than 190, so -190 visibly narrows the box, and a
        // minimum of fitted + 100 widens it to exactly that.
        QVERIFY(fitted > 190);
        QCOMPARE(fixed, 190);
        QCOMPARE(minimum, fitted + 100);
    }

    // A fixed width wraps the text; the box is as tall as the wrapped lines need.
    void fixedWidthBoxHoldsEveryWrappedLine_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::newRow("save failure, 220") << 220
                                           << QStringLiteral("配置文件保存失败，路径为：/home/"
                                                             "zhangsan/下载/phonegen/config.ini")
                                           << 3;
        QTest::newRow("a folder name wider than the box, 220")
            << 220
            << QStringLiteral("配置文件保存失败，路径为：/home/zhangsan/"
                              "phonegen_release_build_for_testing_purposes_only/config.ini")
            << 4;
        QTest::newRow("lines of their own, 220")
            << 220 << QStringLiteral("第一行\r\n第二行\r\n\r\n第四行，再长一点的文字要折到下一行去")
            << 5;
    }

    void fixedWidthBoxHoldsEveryWrappedLine()
    {
        QFETCH(int, width);
        QFETCH(QString, text);
        QFETCH(int, lines);
        QSize boxSize;
        QRect labelRect;
        int needed = 0;
        int lineHeight = 0;
        int textWidth = 0;
        whenOpen<QDialog>([&](QDialog *box) {
            boxSize = box->size();
            auto *label = box->findChild<QLabel *>();
            labelRect = label->geometry();
            // heightForWidth at the label's actual width is the height its wrapped text needs; the
            // label must be at least that tall and lie wholly inside the box.
            needed = label->heightForWidth(label->width());
            lineHeight = label->fontMetrics().lineSpacing();
            // As the label lays its text out: a line wider than the label is cut off.
            textWidth = label->fontMetrics()
                            .boundingRect(
                                QRect(0, 0, label->width(), 10000), Qt::TextWordWrap, label->text())
                            .width();
            box->close();
        });
        kit::MessageBoxOptions options;
        // A negative width fixes the box width, so the box must come out exactly width pixels
        // wide.
        options.width = -width;

        kit::kitMessageBox(kit::fromQString(text), 0, gbk("保存成功 "), options);

        QCOMPARE(boxSize.width(), width);
        QVERIFY2(labelRect.height() >= needed && QRect(QPoint(), boxSize).contains(labelRect),
            qPrintable(QStringLiteral("label %1x%2 at %3,%4 needs height %5 in a box of %6x%7")
                           .arg(labelRect.width())
                           .arg(labelRect.height())
                           .arg(labelRect.x())
                           .arg(labelRect.y())
                           .arg(needed)
                           .arg(boxSize.width())
                           .arg(boxSize.height())));
        QVERIFY2(textWidth <= labelRect.width(),
            qPrintable(QStringLiteral("text %1 wide").arg(textWidth)));
        // The text really takes that many lines at that width.
        QCOMPARE(needed / lineHeight, lines);
    }

    // A box is never wider than its screen's available width; a text that needs more wraps there.
    void boxFitsTheScreen_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("owned");
        QTest::addColumn<bool>("wraps");
        // 220 characters each: folders of ordinary length, and one name without a break.
        const QString name = QStringLiteral("/号码导出结果.txt");
        QString path = QStringLiteral("/home/zhangsan/下载");
        // Repeats a folder segment until past 220 characters, then cuts it and ends with the file
        // name so the path is exactly 220, as the checks below confirm.
        while (path.size() < 220)
            path += QStringLiteral("/phonegen_exports");
        path = path.left(220 - name.size()) + name;
        // 5 + 211 + 4 characters makes 220, with no place to break a line.
        const QString unbroken = QStringLiteral("/tmp/") + QString(211, QLatin1Char('n')) + ".txt";
        QCOMPARE(path.size(), 220);
        QCOMPARE(unbroken.size(), 220);
        const QString saved = QStringLiteral("文件保存成功，路径为：");
        // Columns are the text, the width option, whether the box gets a shown owner, and whether
        // the text must wrap onto two or more lines.
        QTest::newRow("a 220-character path") << saved + path << 0 << false << true;
        QTest::newRow("a 220-character name without a break")
            << saved + unbroken << 0 << false << true;
        QTest::newRow("a long path, owned") << saved + path << 0 << true << true;
        QTest::newRow("a long path, minimum width") << saved + path << 300 << false << true;
        // A fixed width of 5000 is wider than the screen, yet the frame must still stay within the
        // available geometry.
        QTest::newRow("a long path, fixed width wider than the screen")
            << saved + path << -5000 << false << true;
        QTest::newRow("a short path keeps its width")
            << saved + QStringLiteral("/tmp/a.txt") << 0 << false << false;
    }

    void boxFitsTheScreen()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(bool, owned);
        QFETCH(bool, wraps);
        QWidget owner;
        // The owner is shown only for owned rows; otherwise it stays hidden and is not passed to
        // the box.
        owner.setGeometry(100, 100, 441, 247);
        if (owned) {
            owner.show();
            QVERIFY(QTest::qWaitForWindowExposed(&owner));
        }
        QRect available;
        QRect frame;
        QRect labelRect;
        QRect textRect;
        QSize boxSize;
        int oneLine = 0;
        whenOpen<QDialog>([&](QDialog *box) {
            available = box->screen()->availableGeometry();
            frame = box->frameGeometry();
            boxSize = box->size();
            auto *label = box->findChild<QLabel *>();
            labelRect = label->geometry();
            oneLine = label->fontMetrics().lineSpacing();
            // As the label lays its text out: what does not fit in the label is cut off.
            textRect = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 100000),
                label->wordWrap() ? Qt::TextWordWrap : 0, label->text());
            box->close();
        });
        kit::MessageBoxOptions options;
        options.owner = owned ? &owner : nullptr;
        options.width = width;

        kit::kitMessageBox(kit::fromQString(text), 0, gbk("保存成功 :"), options);

        const QString shown = QStringLiteral(
            "box %1x%2 (frame %3 wide at %9) on %4 pixels, label %5x%6, text %7x%8")
                                  .arg(boxSize.width())
                                  .arg(boxSize.height())
                                  .arg(frame.width())
                                  .arg(available.width())
                                  .arg(labelRect.width())
                                  .arg(labelRect.height())
                                  .arg(textRect.width())
                                  .arg(textRect.height())
                                  .arg(frame.left());
        // The whole frame, title bar and borders included, must lie between the available area's
        // left and right edges.
        QVERIFY2(frame.left() >= available.left() && frame.right() <= available.right(),
            qPrintable(shown));
        QVERIFY2(QRect(QPoint(), boxSize).contains(labelRect), qPrintable(shown));
        QVERIFY2(textRect.width() <= labelRect.width() && textRect.height() <= labelRect.height(),
            qPrintable(shown));
        // Wrapped text spans at least two line heights; a short text stays on one line and keeps
        // the box under half the available width.
        if (wraps) {
            QVERIFY2(textRect.height() >= 2 * oneLine, qPrintable(shown));
        } else {
            QVERIFY2(textRect.height() < 2 * oneLine, qPrintable(shown));
            QVERIFY2(boxSize.width() < available.width() / 2, qPrintable(shown));
        }
    }

    // The frame offers a title and the close button only; the box cannot be resized.
    void frameHasTitleAndCloseOnlyAndFixedSize_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("fitted to the text") << 0;
        QTest::newRow("fixed width") << -100;
        QTest::newRow("minimum width") << 400;
    }

    void frameHasTitleAndCloseOnlyAndFixedSize()
    {
        QFETCH(int, width);
        Qt::WindowFlags flags;
        QSize minimum;
        QSize maximum;
        QSize size;
        whenOpen<QDialog>([&](QDialog *box) {
            flags = box->windowFlags();
            minimum = box->minimumSize();
            maximum = box->maximumSize();
            size = box->size();
            box->close();
        });
        kit::MessageBoxOptions options;
        options.timeoutMs = 8000;
        options.defaultButton = 1;
        options.width = width;

        kit::kitMessageBox(gbk("  0.00秒"), 0, gbk("耗时 :"), options);

        // The window type must be a plain dialog, with title and close hints and none of minimise,
        // maximise or context help.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
        const Qt::WindowFlags wanted
            = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        QCOMPARE(flags & wanted, wanted);
        QCOMPARE(flags
                & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                    | Qt::WindowContextHelpButtonHint),
            Qt::WindowFlags());
        // Equal minimum, maximum and current sizes make the box unresizable; the width also
        // follows a fixed or minimum width option.
        QCOMPARE(minimum, size);
        QCOMPARE(maximum, size);
        if (width < 0)
            QCOMPARE(size.width(), -width);
        else if (width > 0)
            QCOMPARE(size.width(), width);
    }

    // Another X client destroying the box's window ends the box as its close button does;
    // other events about it, or a destroyed window of someone else, leave it open.
    void destroyedByAnotherProgramCountsAsClosed()
    {
        bool keptThroughOtherEvents = false;
        whenOpen<QDialog>([&](QDialog *box) {
            // The X window id of the box; the events name it, or id + 1 for a window of someone
            // else.
            const auto id = static_cast<std::uint32_t>(box->winId());
            testX11::deliverEvent(testX11::unmapNotify, id);
            // An unmap of the box and a destroy of a different window must both leave it visible.
            testX11::deliverEvent(testX11::destroyNotify, id + 1);
            // Whatever the watch posted in answer has been handled.
            QCoreApplication::sendPostedEvents();
            keptThroughOtherEvents = box->isVisible();
            // Destroying the box's own window must end the call with 0, well before the 30-second
            // time-out would give 2, and leave no modal widget behind.
            testX11::deliverEvent(testX11::destroyNotify, id);
            // Should the box ignore it, its time-out gives the default button.
        });
        kit::MessageBoxOptions options;
        options.timeoutMs = 30000;
        options.defaultButton = 2;

        QCOMPARE(kit::kitMessageBox("q", 4, "t", options), 0);
        QVERIFY(keptThroughOtherEvents);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void boxIsCentredOnItsOwner()
    {
        QWidget owner;
        owner.setGeometry(300, 200, 441, 247);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        // Centres are taken from frame geometry, title bar included, and must agree within a
        // Manhattan distance of 2 pixels.
        QPoint ownerCentre = owner.frameGeometry().center();
        QPoint boxCentre;
        whenOpen<QDialog>([&](QDialog *box) {
            boxCentre = box->frameGeometry().center();
            box->close();
        });
        kit::MessageBoxOptions options;
        options.owner = &owner;

        kit::kitMessageBox("q", 4, "t", options);

        QVERIFY2((boxCentre - ownerCentre).manhattanLength() <= 2,
            qPrintable(QStringLiteral("box centre %1,%2 owner centre %3,%4")
                           .arg(boxCentre.x())
                           .arg(boxCentre.y())
                           .arg(ownerCentre.x())
                           .arg(ownerCentre.y())));
    }
};

QTEST_MAIN(TestMessageBox)
#include "tst_message_box.moc"
