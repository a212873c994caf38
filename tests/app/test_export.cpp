// The Export button on the real window: what lands on disk from either source, the save dialog's
// set-up, the busy refusal, cancels and failed writes.
#include "app/main_window.h"
#include "generator/result_numbers.h"
#include "kit/controls.h"
#include "kit/edit_box.h"
#include "kit/message_box.h"
#include "kit/report_list.h"
#include "kit/save_dialog.h"
#include "kit/text.h"
#include "platform/file_write.h"
#include "platform/system.h"
#include "storage/settings_file.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>

using kit::gbk;
namespace boxes = kit::messageBoxSeam;
namespace dialog = kit::saveDialogSeam;

using testFiles::folderEntries;
using testFiles::readFile;
using testFiles::writeFile;

namespace {

// The export of numbers with serials 1..n, each zero-filled to width.
QByteArray exportOf(const std::vector<std::string> &numbers, int width)
{
    // rightJustified pads but never truncates. So with width 1 the serial "100" stays whole, and
    // the "count 5" row expects a last serial of "100".
    QByteArray text;
    for (size_t i = 0; i < numbers.size(); ++i)
        text += QByteArray::number(qulonglong(i + 1)).rightJustified(width, '0') + "        "
            + QByteArray::fromStdString(numbers[i]) + "\r\n";
    return text;
}

std::vector<std::string> resultNumbers()
{
    std::vector<std::string> numbers;
    // ResultNumbers is read from index 1 through count(), the same range the export walks.
    for (int i = 1; i <= ResultNumbers->count(); ++i)
        numbers.push_back(ResultNumbers->at(i));
    return numbers;
}

std::vector<std::string> listNumbers(kit::ReportList &list)
{
    std::vector<std::string> numbers;
    // Rows count from 1; column 2 holds the number.
    for (int row = 1; row <= list.listRowCount(); ++row)
        numbers.push_back(list.listCellText(row, 2));
    return numbers;
}

const kit::ShownMessageBox *lastBoxTitled(const std::string &title)
{
    const auto &shown = boxes::shown();
    // Walks from the newest box backwards, so the most recent box with that title wins; nullptr
    // when none was shown.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        if (it->title == title)
            return &*it;
    return nullptr;
}

// Simulated full disks for the file layer.
ssize_t diskFull(int, const void *, std::size_t)
{
    // Every write fails at once, so no byte reaches the file.
    errno = ENOSPC;
    return -1;
}

ssize_t diskFullPartWay(int fd, const void *data, std::size_t size)
{
    // The first write of more than 16 bytes stores 16 real bytes, and the next call fails and
    // resets the flag, so each row starts anew. Any write of 16 bytes or fewer fails.
    static bool wrote = false;
    if (!wrote && size > 16) {
        wrote = true;
        return ::write(fd, data, 16);
    }
    wrote = false;
    errno = ENOSPC;
    return -1;
}

} // namespace

class TestExport : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Removing config.ini makes every setting read its default, such as a count of 100, which
        // the 100-number checks rely on.
        QFile::remove(kit::fileNameToQString(configFilePath()));
        boxes::clear();
        boxes::clearShown();
        dialog::clear();
        // A watched run and dialogSetUp both set ShowProcess to 1. Zeroing it keeps a previous
        // test's value from making Export refuse.
        ShowProcess = 0;
        createResultNumbers();
        QVERIFY(folder.isValid());
        window = MainWindow::load(QStringLiteral(":/mainwindow.ui"));
        QVERIFY(window);
        window->show();
        // The mouse clicks below need the window active.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    void cleanup()
    {
        setFileWriteFunction(nullptr);
        window.reset();
        releaseResultNumbers();
        boxes::clear();
        dialog::clear();
        // removeRecursively deletes the folder itself, and the QTemporaryDir lives as long as the
        // test object, so the folder is created again empty.
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path());
    }

    // The width is the byte length of the count box's text. "100" gives 3, "5" gives 1, "1000"
    // gives 4, an empty box gives 0, and three double-byte characters give 6.
    void exportedBytes_data()
    {
        QTest::addColumn<bool>("watch");
        QTest::addColumn<QByteArray>("countText");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<int>("width");
        QTest::addColumn<QByteArray>("firstSerial");
        QTest::addColumn<QByteArray>("lastSerial");
        for (bool watch : {false, true}) {
            auto row = [watch](const char *name) {
                return &QTest::addRow("%s, %s", watch ? "report list rows" : "ResultNumbers", name);
            };
            *row("count 100") << watch << QByteArray("100") << true << 3 << QByteArray("001")
                              << QByteArray("100");
            *row("count 5") << watch << QByteArray("5") << true << 1 << QByteArray("1")
                            << QByteArray("100");
            *row("count 1000") << watch << QByteArray("1000") << true << 4 << QByteArray("0001")
                               << QByteArray("0100");
            *row("count box empty")
                << watch << QByteArray() << true << 0 << QByteArray("1") << QByteArray("100");
            *row("three double-byte characters")
                << watch << QByteArray::fromStdString(gbk("一二三")) << false << 6
                << QByteArray("000001") << QByteArray("000100");
        }
    }
    void exportedBytes()
    {
        QFETCH(bool, watch);
        QFETCH(QByteArray, countText);
        QFETCH(bool, typed);
        QFETCH(int, width);
        QFETCH(QByteArray, firstSerial);
        QFETCH(QByteArray, lastSerial);

        // The count box is changed only after the run, so every row exports the same 100 numbers,
        // and only the serial width follows the box.
        runGeneration(watch);
        QCOMPARE(ShowProcess, watch ? 1 : 0);
        const std::vector<std::string> numbers = resultNumbers();
        QCOMPARE(int(numbers.size()), 100);
        QCOMPARE(window->resultList->listRowCount(), watch ? 100 : 0);
        if (watch)
            QCOMPARE(listNumbers(*window->resultList), numbers);
        // The double-byte text cannot be typed through fromLatin1, so it is set directly.
        if (typed)
            retypeCount(countText);
        else
            window->countBox->setEditText(countText.toStdString());
        QCOMPARE(QByteArray::fromStdString(window->countBox->editText()), countText);

        // The dialog is answered with code page 936 bytes, while the check reads the Unicode name,
        // so it passes only when the file lands as 号码.txt.
        const std::string path = gbk(folder.filePath(QStringLiteral("号码.txt")).toStdString());
        clickExport(path);

        const QByteArray bytes = readFile(folder.filePath(QStringLiteral("号码.txt")));
        QCOMPARE(bytes, exportOf(numbers, width));
        // One hundred lines, each ending in CR LF, split on LF into 101 parts, with an empty last
        // one.
        const QList<QByteArray> lines = bytes.split('\n');
        QCOMPARE(lines.size(), 101);
        QVERIFY(lines.last().isEmpty());
        QVERIFY(lines.first().startsWith(firstSerial + "        1"));
        QVERIFY(lines[99].startsWith(lastSerial + "        1"));
        // Serial, eight spaces, an 11-byte number and the trailing CR. For example, with width 3
        // that is 3 + 8 + 11 + 1 = 23.
        QCOMPARE(lines[99].size(), lastSerial.size() + 8 + 11 + 1);
        expectSuccessBox(path);
        // Exporting leaves the report list filled.
        if (watch)
            QCOMPARE(window->resultList->listRowCount(), 100);
    }

    void emptyExportAfterStartUp_data()
    {
        QTest::addColumn<QByteArray>("oldContent");
        QTest::newRow("new file") << QByteArray();
        // Before any run ResultNumbers is empty, so the export has zero lines and an existing file
        // is emptied rather than kept.
        QTest::newRow("existing file emptied") << QByteArray("001        13400010001\r\n");
    }
    void emptyExportAfterStartUp()
    {
        QFETCH(QByteArray, oldContent);
        const QString target = folder.filePath(QStringLiteral("empty.txt"));
        if (!oldContent.isEmpty())
            writeFile(target, oldContent);

        clickExport(target.toStdString());

        QVERIFY(QFile::exists(target));
        QCOMPARE(readFile(target), QByteArray());
        expectSuccessBox(target.toStdString());
        // Only the success box is shown.
        QCOMPARE(boxes::shown().size(), size_t(1));
    }

    // The three dialog properties are set at every click, before anything else.
    void dialogSetUp_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::newRow("confirmed") << "confirmed";
        QTest::newRow("cancelled") << "cancelled";
        QTest::newRow("refused while the list fills") << "refused";
    }
    void dialogSetUp()
    {
        QFETCH(QString, outcome);
        kit::SaveFileDialog *save = window->saveDialog;
        // Wrong values are set first, so the checks show that the click overwrites them.
        save->setDialogInitialDirectory("/nowhere");
        save->setDialogFilter("all|*.*");
        save->setDialogDefaultExtension("csv");
        if (outcome == "refused") {
            // A watched run's list fill half-way.
            ShowProcess = 1;
            window->progressBar->setProgressMaximum(10);
            window->progressBar->setProgressPosition(5);
        }

        clickExport(outcome == "cancelled"
                ? std::nullopt
                : std::optional<std::string>(folder.filePath("a.txt").toStdString()));

        QCOMPARE(save->dialogInitialDirectory(), programFolder());
        QCOMPARE(save->dialogFilter(), gbk("文本文件|*.txt"));
        QCOMPARE(save->dialogDefaultExtension(), std::string("txt"));
        // On refusal the pushed file name stays pending, so the dialog was never shown, yet its
        // properties were already set.
        QCOMPARE(dialog::pendingFileNames(), outcome == "refused" ? 1 : 0);
        QCOMPARE(QFile::exists(folder.filePath("a.txt")), outcome == "confirmed");
    }

    void cancelledDialogWritesNothing()
    {
        runGeneration(false);
        const std::string first = folder.filePath("first.txt").toStdString();
        clickExport(first);
        QVERIFY(QFile::exists(QString::fromStdString(first)));
        // The file's content is replaced so that a later write over it would show.
        writeFile(QString::fromStdString(first), "kept");
        const QStringList before = folderEntries(folder.path());
        boxes::clearShown();

        clickExport(std::nullopt);

        QCOMPARE(readFile(QString::fromStdString(first)), QByteArray("kept"));
        QCOMPARE(folderEntries(folder.path()), before);
        QVERIFY(boxes::shown().empty());
        // The dialog keeps the name from the last confirmed export.
        QCOMPARE(window->saveDialog->dialogFileName(), first);
    }

    // Export clicked inside the pump of a running generation: only a watched run's list fill on a
    // busy progress bar refuses it.
    void exportDuringRun_data()
    {
        QTest::addColumn<bool>("watch");
        QTest::addColumn<bool>("whileFilling");
        QTest::addColumn<int>("at");
        QTest::addColumn<bool>("refused");
        QTest::newRow("not watched, generating") << false << false << 50 << false;
        QTest::newRow("watched, generating") << true << false << 50 << false;
        QTest::newRow("watched, filling the list") << true << true << 50 << true;
        QTest::newRow("watched, last row of the list") << true << true << 100 << false;
    }
    void exportDuringRun()
    {
        QFETCH(bool, watch);
        QFETCH(bool, whileFilling);
        QFETCH(int, at);
        QFETCH(bool, refused);

        const QString target = folder.filePath(QStringLiteral("during.txt"));
        bool clicked = false;
        bool busy = false;
        bool inRun = false;
        std::vector<std::string> expected;
        QTimer poll;
        poll.setInterval(0);
        // The zero-interval timer fires inside the event pump that runs while the Start click's
        // generation is in progress, and clicks Export once the list or ResultNumbers reaches
        // `at`.
        connect(&poll, &QTimer::timeout, this, [&] {
            const int reached
                = whileFilling ? window->resultList->listRowCount() : ResultNumbers->count();
            // `clicked` limits the test to one click per run.
            if (clicked || reached < at)
                return;
            clicked = true;
            busy = window->isGenerating();
            inRun = window->runInProgress();
            expected = watch ? listNumbers(*window->resultList) : resultNumbers();
            dialog::pushFileName(target.toStdString());
            boxes::pushAnswer(1);
            QTest::mouseClick(window->exportButton, Qt::LeftButton);
        });
        poll.start();
        runGeneration(watch);
        poll.stop();

        QVERIFY(clicked);
        QVERIFY(inRun);
        // Traced over the four rows, busy is expected to be true, false, true and false.
        QCOMPARE(busy, !(watch && !whileFilling) && at < 100);
        QCOMPARE(ResultNumbers->count(), 100);
        if (refused) {
            QVERIFY(!QFile::exists(target));
            // The dialog answer was never taken, so no dialog was shown.
            QCOMPARE(dialog::pendingFileNames(), 1);
            const kit::ShownMessageBox *box = lastBoxTitled(gbk("提示 :"));
            QVERIFY(box);
            QCOMPARE(box->text, gbk("生成状态中，请等待生成结束。"));
            QCOMPARE(box->style, 0);
            QCOMPARE(box->options.width, -190);
            QVERIFY(!lastBoxTitled(gbk("保存成功 :")));
            return;
        }
        // A watched run exports from the list, which is still empty while numbers are generated,
        // so the file is empty. Otherwise at least `at` numbers existed at the click.
        if (watch && !whileFilling)
            QVERIFY(expected.empty());
        else
            QVERIFY(int(expected.size()) >= at);
        // Width 3, because the count box still holds the default 100.
        QCOMPARE(readFile(target), exportOf(expected, 3));
        QVERIFY(!lastBoxTitled(gbk("提示 :")));
        expectSuccessBox(target.toStdString());
    }

    void failedWrite_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("plantName");
        QTest::addColumn<QByteArray>("plantContent");
        // The other codes: 0 for a bad path, 1 for a disk that fails every write, and 2 for one
        // that fails after 16 bytes.
        QTest::addColumn<int>("disk"); // 3: a file without any write permission bit
        QTest::newRow("folder does not exist") << "missing/out.txt"
                                               << "" << QByteArray() << 0;
        QTest::newRow("path under a regular file") << "plain.txt/out.txt"
                                                   << "plain.txt" << QByteArray("plain\r\n") << 0;
        QTest::newRow("disk full, old file kept")
            << "old.txt"
            << "old.txt" << QByteArray("old numbers\r\n") << 1;
        QTest::newRow("disk full part-way, old file kept")
            << "old.txt"
            << "old.txt" << QByteArray("old numbers\r\n") << 2;
        QTest::newRow("read-only file kept") << "old.txt"
                                             << "old.txt" << QByteArray("old numbers\r\n") << 3;
    }
    void failedWrite()
    {
        QFETCH(QString, name);
        QFETCH(QString, plantName);
        QFETCH(QByteArray, plantContent);
        QFETCH(int, disk);

        runGeneration(false);
        if (!plantName.isEmpty())
            writeFile(folder.filePath(plantName), plantContent);
        const QStringList before = folderEntries(folder.path());
        if (disk == 1)
            setFileWriteFunction(diskFull);
        if (disk == 2)
            setFileWriteFunction(diskFullPartWay);
        if (disk == 3)
            QVERIFY(QFile::setPermissions(folder.filePath(plantName),
                QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        boxes::clearShown();

        const std::string path = folder.filePath(name).toStdString();
        clickExport(path);
        // Restored right after the click, so the reads below use the real writer.
        setFileWriteFunction(nullptr);

        // No new or temporary entry is left, even when a write failed part-way.
        QCOMPARE(folderEntries(folder.path()), before);
        if (!plantName.isEmpty())
            QCOMPARE(readFile(folder.filePath(plantName)), plantContent);
        QCOMPARE(boxes::shown().size(), size_t(1));
        const kit::ShownMessageBox &box = boxes::shown().back();
        QCOMPARE(box.text, gbk("文件保存失败，路径为：") + path);
        QCOMPARE(box.title, gbk("保存失败 :"));
        QCOMPARE(box.style, 0);
        // The dialog keeps the failed path as its file name.
        QCOMPARE(window->saveDialog->dialogFileName(), path);
    }

    // Names with characters that code page 936 lacks are written where they point, never to a
    // look-alike with "?" in their place, and the message shows them as they are.
    void namesOutsideTheCodePage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("written");
        QTest::newRow("folder and file") << "jörg 문서/문서.txt" << true;
        QTest::newRow("emoji") << "jörg 문서/😀 ß.txt" << true;
        QTest::newRow("missing folder") << "jörg 문서/없음/문서.txt" << false;
    }
    void namesOutsideTheCodePage()
    {
        QFETCH(QString, name);
        QFETCH(bool, written);
        const QStringList lookAlikes{"jörg 문서/??.txt", "jörg 문서/? ?.txt", "j?rg ?\?/??.txt"};
        for (const QString &lookAlike : lookAlikes) {
            QVERIFY(QDir(folder.path()).mkpath(QFileInfo(folder.filePath(lookAlike)).path()));
            // Each look-alike is planted with "kept", so a write that went to it would show.
            writeFile(folder.filePath(lookAlike), "kept");
        }
        const QStringList before = folderEntries(folder.filePath("jörg 문서"));
        runGeneration(false);
        boxes::clearShown();

        const QString target = folder.filePath(name);
        clickExport(kit::fileNameFromQString(target));

        QCOMPARE(QFile::exists(target), written);
        if (written)
            QCOMPARE(readFile(target), exportOf(resultNumbers(), 3));
        for (const QString &lookAlike : lookAlikes)
            QCOMPARE(readFile(folder.filePath(lookAlike)), QByteArray("kept"));
        QStringList after = folderEntries(folder.filePath("jörg 문서"));
        // Removing the target's own name leaves the new file as the only allowed change.
        after.removeOne(QFileInfo(target).fileName());
        QCOMPARE(after, before);
        QCOMPARE(boxes::shown().size(), size_t(1));
        const QString shown = kit::toQString(boxes::shown().back().text);
        QCOMPARE(shown,
            (written ? QStringLiteral("文件保存成功，路径为：")
                     : QStringLiteral("文件保存失败，路径为："))
                + target);
    }

private:
    // Start with the watch question answered; the time box closed.
    void runGeneration(bool watch)
    {
        // The first answer takes the watch question (1 watched, 2 not), and the second closes the
        // time box.
        boxes::pushAnswer(watch ? 1 : 2);
        boxes::pushAnswer(1);
        QTest::mouseClick(window->startButton, Qt::LeftButton);
        // Both answers consumed confirms that the two boxes were shown and that the run ended
        // within the click.
        QCOMPARE(boxes::pendingAnswers(), 0);
        QVERIFY(lastBoxTitled(gbk("耗时 :")));
    }

    // Export with the dialog answered by path (nullopt: cancelled); a box shown is closed.
    void clickExport(std::optional<std::string> path)
    {
        dialog::pushFileName(std::move(path));
        // Answer 1 closes the success or failure box. When no box shows, as on a cancel, the clear
        // below drops the unused answer, so it cannot leak into a later click.
        boxes::pushAnswer(1);
        QTest::mouseClick(window->exportButton, Qt::LeftButton);
        // Only pending answers are cleared; shown() keeps the boxes for later checks.
        boxes::clear();
    }

    // Clears the count box with Backspace and types text, as a user does.
    void retypeCount(const QByteArray &text)
    {
        kit::EditBox *box = window->countBox;
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_End);
        // At most ten Backspaces, stopping once the box is empty; the default "100" clears in
        // three.
        for (int i = 0; i < 10 && !box->editText().empty(); ++i)
            QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, QString::fromLatin1(text));
    }

    void expectSuccessBox(const std::string &path)
    {
        const kit::ShownMessageBox *box = lastBoxTitled(gbk("保存成功 :"));
        QVERIFY(box);
        QCOMPARE(box->text, gbk("文件保存成功，路径为：") + path);
        QCOMPARE(box->style, 0);
        // A success box uses zero options and no owner, unlike the refusal box's width of -190.
        QCOMPARE(box->options.width, 0);
        QCOMPARE(box->options.timeoutMs, 0);
        QCOMPARE(box->options.defaultButton, 0);
        QVERIFY(!box->options.owner);
    }

    // Lives across all test functions; cleanup empties it between them.
    QTemporaryDir folder;
    // Reset in cleanup before ResultNumbers is released.
    std::unique_ptr<MainWindow> window;
};

QTEST_MAIN(TestExport)
#include "test_export.moc"
