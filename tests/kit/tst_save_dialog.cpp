/*
 * Tests kit::SaveFileDialog in two ways: through its seam, which queues scripted answers that
 * showFileDialog takes in place of a dialog, and through the real Qt file dialog, which callbacks
 * handed to whenOpen drive once it is open. init empties the seam queue before each test, so
 * answers queued by one test never reach another's showFileDialog. initTestCase installs the
 * Chinese Qt translation that realDialogSpeaksChinese checks. Each real-dialog test sets up the
 * dialog and registers a callback that records what the box shows and then types, saves or
 * rejects. It then checks what showFileDialog returned and what file name is stored, converting
 * between QString and the program's std::string through kit helpers.
 */
#include "kit/qt_translation.h"
#include "kit/save_dialog.h"
#include "kit/text.h"
#include "support/modal.h"
#include "support/x11_events.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using kit::gbk;
using testModal::whenOpen;
namespace seam = kit::saveDialogSeam;

namespace {

// Clears the dialog's own name field before typing, so any name the dialog proposed is replaced
// rather than extended.
void typeFileName(QFileDialog *dialog, const QString &name)
{
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    // A failing QVERIFY only returns from this helper; the failure is still recorded for the
    // running test.
    QVERIFY(edit);
    edit->clear();
    // A name such as "numbers" or "jörg" stays on the key-click path. "문서😀" has characters above
    // 0xFF, so the whole name goes as one commit instead.
    bool latin1 = true;
    for (QChar c : name)
        latin1 = latin1 && c.unicode() < 0x100;
    if (latin1) {
        QTest::keyClicks(edit, name);
        return;
    }
    // What an input method commits for text the keyboard has no keys for.
    QInputMethodEvent commit;
    commit.setCommitString(name);
    QApplication::sendEvent(edit, &commit);
}

// Clicks Save with the mouse as a user would, so the dialog's own checks (missing folder warning,
// replace question) run inside the click.
void pressSave(QFileDialog *dialog)
{
    auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(buttons);
    QPushButton *save = buttons->button(QDialogButtonBox::Save);
    // Checking that Save is enabled first means a click on a disabled button cannot pass silently
    // as doing nothing.
    QVERIFY(save && save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
}

// The form in which the program stores paths: native separators, converted by kit. Tests compare
// dialogFileName against this.
std::string programPath(const QString &path)
{
    return kit::fileNameFromQString(QDir::toNativeSeparators(path));
}

} // namespace

class TestSaveDialog : public QObject {
    Q_OBJECT

private:
    // One folder for the whole test object. exists.txt made by one test is still there for the
    // next, and each test that needs it reopens it for writing.
    QTemporaryDir dir_;

    // Shared settings. A test that needs another start folder or filter sets it again after this
    // call, and the later setting wins.
    void setUpForExport(kit::SaveFileDialog &dialog)
    {
        dialog.setDialogInitialDirectory(kit::fromQString(dir_.path()));
        dialog.setDialogFilter(gbk("文本文件|*.txt"));
        dialog.setDialogDefaultExtension("txt");
    }

private slots:
    void initTestCase() { QVERIFY(kit::installQtChineseTranslation()); }
    void init() { seam::clear(); }

    void propertiesRoundTrip()
    {
        kit::SaveFileDialog dialog;
        QCOMPARE(dialog.dialogFileName(), std::string());

        dialog.setDialogFileName(gbk("/数据/号码.txt"));
        dialog.setDialogFilter(gbk("文本文件|*.txt"));
        dialog.setDialogInitialDirectory(gbk("/程序"));
        dialog.setDialogDefaultExtension("txt");

        QCOMPARE(dialog.dialogFileName(), gbk("/数据/号码.txt"));
        QCOMPARE(dialog.dialogFilter(), gbk("文本文件|*.txt"));
        QCOMPARE(dialog.dialogInitialDirectory(), gbk("/程序"));
        QCOMPARE(dialog.dialogDefaultExtension(), std::string("txt"));
    }

    // Each entry is a description|pattern pair, and semicolons between patterns become spaces. A
    // trailing description with no pattern is dropped, and an empty filter gives no name filters.
    void filterBecomesQtNameFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one entry") << "文本文件|*.txt" << QStringList{"文本文件 (*.txt)"};
        QTest::newRow("two entries")
            << "文本文件|*.txt|所有文件|*.*" << QStringList{"文本文件 (*.txt)", "所有文件 (*.*)"};
        QTest::newRow("several patterns")
            << "Logs|*.log;*.txt" << QStringList{"Logs (*.log *.txt)"};
        QTest::newRow("description without pattern") << "A|*.a|B" << QStringList{"A (*.a)"};
        QTest::newRow("empty") << "" << QStringList{};
    }

    void filterBecomesQtNameFilters()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        QCOMPARE(kit::toQtNameFilters(kit::fromQString(filter)), expected);
    }

    // Answers are taken in push order. The nullopt cancels first and leaves "/old.txt" in place,
    // then the name confirms and replaces it, which leaves the queue empty.
    void seamConfirmsOrCancels()
    {
        kit::SaveFileDialog dialog;
        dialog.setDialogFileName("/old.txt");
        seam::pushFileName(std::nullopt);
        seam::pushFileName(gbk("/新/号码.txt"));
        QCOMPARE(seam::pendingFileNames(), 2);

        QVERIFY(!dialog.showFileDialog(nullptr));
        QCOMPARE(dialog.dialogFileName(), std::string("/old.txt"));
        QVERIFY(dialog.showFileDialog(nullptr));
        QCOMPARE(dialog.dialogFileName(), gbk("/新/号码.txt"));
        QCOMPARE(seam::pendingFileNames(), 0);
    }

    // The second row uses a folder and a name with characters outside code page 936 (ö, Hangul, an
    // emoji), so the path must survive programPath and fileNameToQString unchanged.
    void realDialogSavesTypedNameWithDefaultExtension_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("typed");
        QTest::newRow("ascii") << ""
                               << "numbers";
        QTest::newRow("outside code page 936") << "jörg 문서"
                                               << "문서😀";
    }
    void realDialogSavesTypedNameWithDefaultExtension()
    {
        QFETCH(QString, folder);
        QFETCH(QString, typed);
        QVERIFY(dir_.isValid());
        // An empty folder means the dialog starts in dir_ itself.
        QVERIFY(folder.isEmpty() || QDir(dir_.path()).mkpath(folder));
        const QString start = QDir(dir_.filePath(folder)).absolutePath();
        kit::SaveFileDialog dialog;
        setUpForExport(dialog);
        dialog.setDialogInitialDirectory(programPath(start));
        // A second filter entry lets the test check that the first one, not the last, is the one
        // selected.
        dialog.setDialogFilter(gbk("文本文件|*.txt|所有文件|*.*"));
        QStringList filters;
        QString selectedFilter;
        QString shownFolder;
        QString suffix;
        bool saveMode = false;
        // The callback only records. The checks run after showFileDialog returns, because a
        // failing QCOMPARE inside the lambda would only leave the lambda.
        whenOpen<QFileDialog>([&](QFileDialog *box) {
            filters = box->nameFilters();
            selectedFilter = box->selectedNameFilter();
            shownFolder = box->directory().absolutePath();
            suffix = box->defaultSuffix();
            // All three must hold: save mode, names that need not exist, and Qt's own widget
            // dialog. The last is what lets findChild reach fileNameEdit and buttonBox.
            saveMode = box->acceptMode() == QFileDialog::AcceptSave
                && box->fileMode() == QFileDialog::AnyFile
                && box->testOption(QFileDialog::DontUseNativeDialog);
            typeFileName(box, typed);
            pressSave(box);
        });

        QVERIFY(dialog.showFileDialog(nullptr));

        QCOMPARE(filters, (QStringList{"文本文件 (*.txt)", "所有文件 (*.*)"}));
        QCOMPARE(selectedFilter, QStringLiteral("文本文件 (*.txt)"));
        QCOMPARE(shownFolder, start);
        QCOMPARE(suffix, QStringLiteral("txt"));
        QVERIFY(saveMode);
        // The typed name has no extension, so the default suffix is appended: "numbers" becomes
        // start + "/numbers.txt".
        const QString chosen = start + "/" + typed + ".txt";
        QCOMPARE(dialog.dialogFileName(), programPath(chosen));
        QCOMPARE(kit::fileNameToQString(dialog.dialogFileName()), chosen);
    }

    void realDialogRefusesMissingFolder()
    {
        kit::SaveFileDialog dialog;
        setUpForExport(dialog);
        dialog.setDialogFileName("/earlier.txt");
        bool warned = false;
        bool stillOpen = false;
        whenOpen<QFileDialog>([&](QFileDialog *box) {
            typeFileName(box, QStringLiteral("missing/numbers.txt"));
            // Registered before the click, because the warning opens while pressSave is still
            // inside the click.
            whenOpen<QMessageBox>([&](QMessageBox *warning) {
                warned = true;
                warning->accept();
            });
            pressSave(box);
            // Read after the warning was accepted: the dialog must still be showing, not have
            // closed on the bad path.
            stillOpen = box->isVisible();
            box->reject();
        });

        QVERIFY(!dialog.showFileDialog(nullptr));

        QVERIFY(warned);
        QVERIFY(stillOpen);
        QCOMPARE(dialog.dialogFileName(), std::string("/earlier.txt"));
    }

    void realDialogAsksBeforeReplacing()
    {
        const QString existing = dir_.filePath("exists.txt");
        // Opening for writing creates the file empty, or truncates one a previous test left.
        QVERIFY(QFile(existing).open(QIODevice::WriteOnly));
        kit::SaveFileDialog dialog;
        setUpForExport(dialog);
        bool asked = false;
        whenOpen<QFileDialog>([&](QFileDialog *box) {
            typeFileName(box, QStringLiteral("exists.txt"));
            whenOpen<QMessageBox>([&](QMessageBox *question) {
                asked = true;
                question->button(QMessageBox::Yes)->click();
            });
            pressSave(box);
        });

        QVERIFY(dialog.showFileDialog(nullptr));

        QVERIFY(asked);
        QCOMPARE(dialog.dialogFileName(), programPath(existing));
    }

    // Qt's own texts of the dialog, its buttons and its replace prompt are Chinese.
    void realDialogSpeaksChinese()
    {
        const QString existing = dir_.filePath("exists.txt");
        QVERIFY(QFile(existing).open(QIODevice::WriteOnly));
        kit::SaveFileDialog dialog;
        setUpForExport(dialog);
        QString title;
        QStringList buttons;
        QString prompt;
        QStringList promptButtons;
        whenOpen<QFileDialog>([&](QFileDialog *box) {
            title = box->windowTitle();
            for (QAbstractButton *b : box->findChild<QDialogButtonBox *>()->buttons())
                buttons << b->text();
            typeFileName(box, QStringLiteral("exists.txt"));
            whenOpen<QMessageBox>([&](QMessageBox *question) {
                prompt = question->text();
                for (QAbstractButton *b : question->buttons())
                    promptButtons << b->text();
                // No leaves the file dialog open, so the test has to reject it itself, and
                // showFileDialog returns false.
                question->button(QMessageBox::No)->click();
            });
            pressSave(box);
            box->reject();
        });

        QVERIFY(!dialog.showFileDialog(nullptr));

        QCOMPARE(title, QStringLiteral("另存为"));
        // The texts include the "&S" and "&N" mnemonic markers exactly as Qt's translation gives
        // them.
        QCOMPARE(buttons, (QStringList{"保存(&S)", "取消"}));
        QCOMPARE(prompt, QStringLiteral("exists.txt 已存在。\n您想要替换它吗？"));
        QCOMPARE(promptButtons, (QStringList{"是(&Y)", "否(&N)"}));
    }

    // Another X client destroying the dialog's window, or that of the replace question it opened,
    // closes that window as its close button does: the question answers no, the dialog cancels.
    // Should a window ignore it, a late answer that confirms shows up as a failure.
    void destroyedByAnotherProgramCountsAsClosed()
    {
        const QString existing = dir_.filePath("exists.txt");
        QVERIFY(QFile(existing).open(QIODevice::WriteOnly));
        kit::SaveFileDialog dialog;
        setUpForExport(dialog);
        bool stillOpenAfterQuestion = false;
        whenOpen<QFileDialog>([&](QFileDialog *box) {
            typeFileName(box, QStringLiteral("exists.txt"));
            whenOpen<QMessageBox>([&](QMessageBox *question) {
                QTimer::singleShot(
                    10000, question, [question] { question->button(QMessageBox::Yes)->click(); });
                testX11::deliverEvent(
                    testX11::destroyNotify, static_cast<std::uint32_t>(question->winId()));
            });
            pressSave(box);
            // Read after the question was destroyed: the file dialog must still be open, just as
            // when the question is answered no.
            stillOpenAfterQuestion = box->isVisible();
            QTimer::singleShot(
                10000, box, [box] { static_cast<QDialog *>(box)->done(QDialog::Accepted); });
            testX11::deliverEvent(testX11::destroyNotify, static_cast<std::uint32_t>(box->winId()));
        });

        QVERIFY(!dialog.showFileDialog(nullptr));

        QVERIFY(stillOpenAfterQuestion);
        // No name was ever set and the dialog was cancelled, so the stored name stays empty.
        QCOMPARE(dialog.dialogFileName(), std::string());
    }

    void realDialogProposesEarlierPath_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::newRow("ascii") << "earlier"
                               << "last.txt";
        QTest::newRow("outside code page 936") << "jörg 문서"
                                               << "문서.txt";
    }
    // The earlier file need not exist: only its folder is made. The dialog must open in that
    // folder with the bare name in the field, and a cancel keeps the earlier name.
    void realDialogProposesEarlierPath()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QVERIFY(QDir(dir_.path()).mkpath(folder));
        const QString earlier = dir_.filePath(folder + "/" + name);
        kit::SaveFileDialog dialog;
        setUpForExport(dialog);
        dialog.setDialogFileName(programPath(earlier));
        QString shownFolder;
        QString proposed;
        whenOpen<QFileDialog>([&](QFileDialog *box) {
            shownFolder = box->directory().absolutePath();
            proposed = box->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            box->reject();
        });

        QVERIFY(!dialog.showFileDialog(nullptr));

        QCOMPARE(shownFolder, QDir(dir_.filePath(folder)).absolutePath());
        QCOMPARE(proposed, name);
        QCOMPARE(dialog.dialogFileName(), programPath(earlier));
    }
};

// QTEST_MAIN makes a QApplication, which the widget dialogs need.
QTEST_MAIN(TestSaveDialog)
#include "tst_save_dialog.moc"
