// config.ini on the real window: loading into the controls at start-up, the Save button, files
// written on Windows, odd values, and saves that cannot be written.
#include "app/main_window.h"
#include "generator/result_numbers.h"
#include "kit/controls.h"
#include "kit/edit_box.h"
#include "kit/message_box.h"
#include "kit/text.h"
#include "platform/file_write.h"
#include "platform/system.h"
#include "storage/settings_file.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QtTest>

#include <unistd.h>

#include <cerrno>

using kit::gbk;
namespace boxes = kit::messageBoxSeam;

namespace {

// Turns a UTF-8 literal into its gbk bytes, so expected file contents can be written as they stand
// on disk.
QByteArray g(const char *utf8)
{
    return QByteArray::fromStdString(gbk(utf8));
}

QString configPath()
{
    // value() expects the program folder to be found. noProgramFolder restores the path link
    // before it reads through this.
    return kit::fileNameToQString(configFilePath().value());
}

void removeConfig()
{
    const QString path = configPath();
    // saveFailure can leave a folder named config.ini behind, so it is removed recursively.
    if (QFileInfo(path).isDir())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

void writeConfig(const QByteArray &bytes)
{
    testFiles::writeFile(configPath(), bytes);
}

QByteArray readConfig()
{
    return testFiles::readFile(configPath());
}

// The file a save writes where there was none, values in the order of the entries.
QByteArray savedFile(const QByteArrayList &values)
{
    // Keys come in the fixed order of a save, and values[i] goes with keys[i], so callers pass
    // seven values. For example, {真, 1, 1, 9999, 1, 9999, 100} gives the file that
    // firstStartAndSave expects.
    const char *keys[]
        = {"自定义模式", "运营商", "中最小值", "中最大值", "后最小值", "后最大值", "生成次数"};
    QByteArray text = g("[配置文件]\r\n");
    for (int i = 0; i < 7; ++i)
        text += g(keys[i]) + '=' + values[i] + "\r\n";
    return text;
}

// Counts every write made through failOneWrite; init resets it.
int writeCalls = 0;
// 0 means no write fails, since writeCalls is already 1 after the first increment.
int failingWrite = 0;

// Fails the failingWrite-th write of file bytes, as a full disk would.
ssize_t failOneWrite(int fd, const void *data, std::size_t size)
{
    // With failingWrite 3, the first two writes go through, the third returns -1 with ENOSPC, and
    // later writes go through again. In saveFailure's rows, failing write 3 drops the third entry,
    // 中最小值.
    if (++writeCalls == failingWrite) {
        errno = ENOSPC;
        return -1;
    }
    return ::write(fd, data, size);
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    // Each test starts with no config.ini, no recorded or queued boxes and no failing write.
    // ResultNumbers exists before any window is loaded.
    void init()
    {
        removeConfig();
        boxes::clear();
        boxes::clearShown();
        writeCalls = 0;
        failingWrite = 0;
        createResultNumbers();
    }
    void cleanup()
    {
        // The real path link and write function are restored even when a test fails partway, so
        // the next test sees no seam left in place.
        setProgramPathLink(nullptr);
        setFileWriteFunction(nullptr);
        window.reset();
        releaseResultNumbers();
        boxes::clear();
        removeConfig();
    }

    void firstStartAndSave()
    {
        loadWindow();
        QCOMPARE(window->customModeRadio->radioSelected(), 1);
        QCOMPARE(window->randomModeRadio->radioSelected(), 0);
        QVERIFY(!window->customGroup->groupDisabled());
        QCOMPARE(window->carrierBox->selectedItem(), 1);
        // The five texts follow boxesInOrder: the middle min and max, the last min and max, then
        // the count.
        QCOMPARE(texts(), (QByteArrayList{"1", "9999", "1", "9999", "100"}));
        QVERIFY(!QFile::exists(configPath()));
        QVERIFY(boxes::shown().empty());

        clickSave();

        // A first save writes all seven entries with CR LF endings: 真 for custom mode, and the
        // carrier as its one-based item number.
        QCOMPARE(readConfig(),
            g("[配置文件]\r\n自定义模式=真\r\n运营商=1\r\n中最小值=1\r\n中最大值=9999\r\n"
              "后最小值=1\r\n后最大值=9999\r\n生成次数=100\r\n"));
        QCOMPARE(boxes::shown().size(), size_t(1));
        const kit::ShownMessageBox &box = boxes::shown().back();
        QCOMPARE(box.text, gbk("保存配置文件在本程序同一文件夹。"));
        QCOMPARE(box.title, gbk("保存成功 "));
        QCOMPARE(box.style, 0);
        QCOMPARE(box.options.width, -220);
        QCOMPARE(box.options.timeoutMs, 0);
        QCOMPARE(box.options.defaultButton, 0);
        // The success box is shown with no owner window.
        QVERIFY(!box.options.owner);
    }

    // Controls set, saved, and found the same at the next start.
    void roundTrip_data()
    {
        QTest::addColumn<bool>("custom");
        QTest::addColumn<int>("carrier");
        QTest::addColumn<QByteArrayList>("boxTexts");
        QTest::addColumn<QByteArrayList>("stored"); // as the five values stand in the file
        // stored defaults to the box texts. Only the row with quotes and blanks stores something
        // different.
        auto row = [](const char *name, bool custom, int carrier, const QByteArrayList &texts,
                       const QByteArrayList &stored = {}) {
            QTest::newRow(name) << custom << carrier << texts
                                << (stored.isEmpty() ? texts : stored);
        };
        row("random mode, 联通", false, 2, {"1", "9999", "1", "9999", "100"});
        row("custom mode, 电信, other numbers", true, 3, {"0012", "5000", "12345", "7", "9999"});
        // Empty boxes are saved as empty values and load back empty.
        row("empty boxes", true, 1, {"", "", "", "", ""});
        row("letters and blanks in number boxes", false, 1,
            {"abc", "1a2", "x y", g("１２"), g("一二三")});
        row("negative numbers", true, 2, {"-5", "9999", "1", "-1", "-3"});
        row("no carrier", true, 0, {"1", "9999", "1", "9999", "100"});
        // Values with a blank at either end, or starting and ending with a quote, are written
        // wrapped in double quotes, so " 5" becomes "" 5"". "1, quoted at one end only, is stored
        // unchanged.
        row("blanks and quotes at the ends", true, 1, {" 5", "7 ", "\"8\"", "'9'", "\"1"},
            {"\" 5\"", "\"7 \"", "\"\"8\"\"", "\"'9'\"", "\"1"});
    }
    void roundTrip()
    {
        QFETCH(bool, custom);
        QFETCH(int, carrier);
        QFETCH(QByteArrayList, boxTexts);
        QFETCH(QByteArrayList, stored);

        loadWindow();
        // The mode is changed by clicking, so the radio's own handling runs as it would for a
        // user.
        QTest::mouseClick(
            custom ? window->customModeRadio : window->randomModeRadio, Qt::LeftButton);
        // Carrier 0 stands for no selection. Clearing the index makes selectedItem report 0.
        if (carrier == 0)
            window->carrierBox->setCurrentIndex(-1);
        else
            window->carrierBox->setSelectedItem(carrier);
        QCOMPARE(window->carrierBox->selectedItem(), carrier);
        for (int i = 0; i < 5; ++i)
            boxesInOrder()[i]->setEditText(boxTexts[i].toStdString());
        clickSave();
        QCOMPARE(readConfig(),
            savedFile(
                QByteArrayList{custom ? g("真") : g("假"), QByteArray::number(carrier)} + stored));

        // Shown boxes are cleared so that the check after reloading sees only boxes raised while
        // loading.
        window.reset();
        boxes::clearShown();
        loadWindow();
        QCOMPARE(window->customModeRadio->radioSelected(), custom ? 1 : 0);
        QCOMPARE(window->randomModeRadio->radioSelected(), custom ? 0 : 1);
        QCOMPARE(window->customGroup->groupDisabled(), !custom);
        // The range boxes follow the custom group: enabled only in custom mode.
        QCOMPARE(window->middleMinBox->isEnabled(), custom);
        QCOMPARE(window->carrierBox->selectedItem(), carrier);
        QCOMPARE(texts(), boxTexts);
        QVERIFY(boxes::shown().empty());
    }

    void customModeValues_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("custom");
        // Only an exact 真 turns custom mode on. The reader trims unquoted blanks, so 真 followed by
        // a blank still counts, but quotes keep the blank and the value fails. A missing entry
        // leaves the default, custom.
        QTest::newRow("真") << g("自定义模式=真") << true;
        QTest::newRow("真 + blank, quoted") << g("自定义模式=\"真 \"") << false;
        QTest::newRow("真 + blank, blanks trimmed by the reader") << g("自定义模式=真 ") << true;
        QTest::newRow("假") << g("自定义模式=假") << false;
        QTest::newRow("1") << g("自定义模式=1") << false;
        QTest::newRow("empty") << g("自定义模式=") << false;
        QTest::newRow("真真") << g("自定义模式=真真") << false;
        QTest::newRow("entry missing") << QByteArray() << true;
    }
    void customModeValues()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, custom);

        // Every file also holds 运营商=2. That shows the rest of the section is still read, whatever
        // the mode line says.
        writeConfig(g("[配置文件]\r\n") + line + g("\r\n运营商=2\r\n"));
        loadWindow();
        QCOMPARE(window->customModeRadio->radioSelected(), custom ? 1 : 0);
        QCOMPARE(window->randomModeRadio->radioSelected(), custom ? 0 : 1);
        QCOMPARE(window->customGroup->groupDisabled(), !custom);
        // In random mode the carrier box is disabled together with its group.
        QCOMPARE(window->carrierBox->isEnabled(), custom);
        QCOMPARE(window->carrierBox->selectedItem(), 2);
    }

    void carrierValues_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("selected");
        // Only 1 to 3 select an item. Out-of-range values, non-numbers and empty values give 0. A
        // leading number wins, so 2abc gives 2, and the full-width ３ also reads as 3.
        QTest::newRow("2") << QByteArray("2") << 2;
        QTest::newRow("3") << QByteArray("3") << 3;
        QTest::newRow("1") << QByteArray("1") << 1;
        QTest::newRow("0") << QByteArray("0") << 0;
        QTest::newRow("-1") << QByteArray("-1") << 0;
        QTest::newRow("4") << QByteArray("4") << 0;
        QTest::newRow("7") << QByteArray("7") << 0;
        QTest::newRow("abc") << QByteArray("abc") << 0;
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("2abc") << QByteArray("2abc") << 2;
        QTest::newRow("full-width 3") << g("３") << 3;
    }
    void carrierValues()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, selected);

        writeConfig(g("[配置文件]\r\n运营商=") + value + "\r\n");
        loadWindow();
        QCOMPARE(window->carrierBox->selectedItem(), selected);
        // With no item selected, the box shows no text at all.
        if (selected == 0)
            QCOMPARE(window->carrierBox->currentText(), QString());

        // Save writes back the selection, not the file's old value: 7 comes back as 0, and 2abc
        // comes back as 2.
        clickSave();
        QVERIFY(readConfig().contains(g("\r\n运营商=") + QByteArray::number(selected) + "\r\n"));
    }

    // A file kept by Windows: our section among others, comments, CR LF, code page 936.
    void fileWrittenOnWindows()
    {
        // Other sections, comments and blank lines sit around and inside the section the program
        // reads.
        const QByteArray before = g("; 号码生成器\r\n"
                                    "[其他]\r\n"
                                    "自定义模式=真\r\n"
                                    "生成次数=7\r\n"
                                    "\r\n"
                                    "[配置文件]\r\n"
                                    "自定义模式=假\r\n"
                                    "运营商=3\r\n"
                                    "; 范围\r\n"
                                    "中最小值=0123\r\n"
                                    "中最大值=5000\r\n"
                                    "后最小值=12345\r\n"
                                    "后最大值=8888\r\n"
                                    "生成次数=50\r\n"
                                    "\r\n"
                                    "[尾部]\r\n"
                                    "键=值\r\n");
        writeConfig(before);
        loadWindow();
        // The 自定义模式 and 生成次数 values under [其他] are ignored; only [配置文件] is read.
        QCOMPARE(window->customModeRadio->radioSelected(), 0);
        QCOMPARE(window->randomModeRadio->radioSelected(), 1);
        QVERIFY(window->customGroup->groupDisabled());
        QCOMPARE(window->carrierBox->selectedItem(), 3);
        // Values load as text, so the leading zero of 0123 is kept.
        QCOMPARE(texts(), (QByteArrayList{"0123", "5000", "12345", "8888", "50"}));

        QTest::mouseClick(window->customModeRadio, Qt::LeftButton);
        QVERIFY(!window->customGroup->groupDisabled());
        kit::EditBox *count = window->countBox;
        // Real key events append a digit, turning 50 into 500.
        QTest::mouseClick(count, Qt::LeftButton);
        QTest::keyClick(count, Qt::Key_End);
        QTest::keyClicks(count, QStringLiteral("0"));
        QCOMPARE(count->editText(), std::string("500"));
        clickSave();

        // Only the two changed values are replaced in place. Order, comments, other sections and
        // CR LF endings stay byte for byte.
        QByteArray after = before;
        after.replace(g("[配置文件]\r\n自定义模式=假"), g("[配置文件]\r\n自定义模式=真"));
        after.replace(g("生成次数=50\r\n"), g("生成次数=500\r\n"));
        QCOMPARE(readConfig(), after);
    }

    void countAboveTheLimitLoadsWithoutWarning()
    {
        // 50000 is loaded as written, and no warning box is shown.
        writeConfig(g("[配置文件]\r\n生成次数=50000\r\n"));
        loadWindow();
        QCOMPARE(window->countBox->editText(), std::string("50000"));
        QVERIFY(boxes::shown().empty());
    }

    // Whatever cannot be written is reported; what could be written stays written.
    void saveFailure_data()
    {
        // failing is the number of the write call to fail; 0 means none fails.
        QTest::addColumn<bool>("configIsFolder");
        QTest::addColumn<int>("failing");
        QTest::addColumn<QByteArray>("oldFile");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<bool>("readOnly"); // config.ini without any write permission bit
        // The existing file for rows that start from one. Its 中最小值 of 5 is the value the failing
        // row must keep.
        const QByteArray old = savedFile({g("真"), "1", "5", "9999", "1", "9999", "77"});
        QTest::newRow("config.ini is a folder")
            << true << 0 << QByteArray() << QByteArray() << false;
        QTest::newRow("read-only config.ini") << false << 0 << old << old << true;
        // On a new file, the 中最小值 line is missing, while later entries, including 生成次数=300, are
        // still written.
        QTest::newRow("third entry fails on a new file")
            << false << 3 << QByteArray()
            << g("[配置文件]\r\n自定义模式=真\r\n运营商=1\r\n中最大值=9999\r\n"
                 "后最小值=1\r\n后最大值=9999\r\n生成次数=300\r\n")
            << false;
        // The box says 6, but the failed entry keeps the old 5 in the file.
        QTest::newRow("third entry keeps its old value")
            << false << 3
            << g("[配置文件]\r\n自定义模式=真\r\n运营商=1\r\n中最小值=5\r\n中最大值=9999\r\n"
                 "后最小值=1\r\n后最大值=9999\r\n生成次数=77\r\n")
            << g("[配置文件]\r\n自定义模式=真\r\n运营商=1\r\n中最小值=5\r\n中最大值=9999\r\n"
                 "后最小值=1\r\n后最大值=9999\r\n生成次数=300\r\n")
            << false;
        // The seventh write fails, so only 生成次数 is missing.
        QTest::newRow("last entry fails")
            << false << 7 << QByteArray()
            << g("[配置文件]\r\n自定义模式=真\r\n运营商=1\r\n中最小值=1\r\n中最大值=9999\r\n"
                 "后最小值=1\r\n后最大值=9999\r\n")
            << false;
    }
    void saveFailure()
    {
        QFETCH(bool, configIsFolder);
        QFETCH(int, failing);
        QFETCH(QByteArray, oldFile);
        QFETCH(QByteArray, expected);
        QFETCH(bool, readOnly);

        if (configIsFolder)
            QVERIFY(QDir().mkpath(configPath()));
        if (!oldFile.isEmpty())
            writeConfig(oldFile);
        // Every write permission bit is removed. The old file must come through the save
        // unchanged.
        if (readOnly)
            QVERIFY(QFile::setPermissions(
                configPath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const QString programFolder = QFileInfo(configPath()).path();
        QStringList entries = testFiles::folderEntries(programFolder);
        // The snapshot counts config.ini, since a save onto a new file creates it even when an
        // entry fails. The comparison after the save shows that no other file was left in the
        // folder.
        if (!entries.contains("config.ini"))
            entries << "config.ini";
        entries.sort();
        loadWindow();
        // 1 on a new file gives the 中最小值=1 that the last row expects. 6 on the old file shows that
        // a failing entry keeps 5.
        window->middleMinBox->setEditText(oldFile.isEmpty() ? "1" : "6");
        window->countBox->setEditText("300");
        failingWrite = failing;
        // Installed after loading, so only the save's writes are counted.
        setFileWriteFunction(failOneWrite);

        clickSave();
        setFileWriteFunction(nullptr);

        if (configIsFolder) {
            QVERIFY(QFileInfo(configPath()).isDir());
            // A folder named config.ini stays an empty folder; nothing is written inside it.
            QVERIFY(QDir(configPath()).isEmpty());
        } else {
            QCOMPARE(readConfig(), expected);
        }
        QStringList after = testFiles::folderEntries(programFolder);
        after.sort();
        QCOMPARE(after, entries);
        // A single failure box is shown, naming the full config path.
        QCOMPARE(boxes::shown().size(), size_t(1));
        const kit::ShownMessageBox &box = boxes::shown().back();
        QCOMPARE(box.text, gbk("配置文件保存失败，路径为：") + configFilePath().value());
        QCOMPARE(box.title, gbk("保存失败 :"));
        QCOMPARE(box.style, 0);
        QCOMPARE(box.options.width, -220);
        QVERIFY(!box.options.owner);
    }

    // When the system cannot tell where the program is, the window starts with the defaults and
    // Save says that it failed; no folder, the working folder included, stands in for it.
    void noProgramFolder()
    {
        // Non-default values in an existing file. Seeing the defaults after loading proves this
        // file was not read.
        const QByteArray old = savedFile({g("假"), "2", "5", "6", "7", "8", "77"});
        writeConfig(old);
        const QString programFolder = QFileInfo(configPath()).path();
        // Here the working folder is the program folder, so any fallback to the working folder
        // would find and change this file.
        QCOMPARE(QDir::current(), QDir(programFolder));
        const QStringList entries = testFiles::folderEntries(programFolder);
        // A link that does not exist leaves configFilePath empty.
        setProgramPathLink("/proc/self/no such link");
        QVERIFY(!configFilePath());

        loadWindow();
        QCOMPARE(window->customModeRadio->radioSelected(), 1);
        QCOMPARE(window->randomModeRadio->radioSelected(), 0);
        QCOMPARE(window->carrierBox->selectedItem(), 1);
        QCOMPARE(texts(), (QByteArrayList{"1", "9999", "1", "9999", "100"}));
        clickSave();

        // Restored before readConfig, which needs the path to be found.
        setProgramPathLink(nullptr);
        QCOMPARE(readConfig(), old);
        QCOMPARE(testFiles::folderEntries(programFolder), entries);
        QCOMPARE(boxes::shown().size(), size_t(1));
        const kit::ShownMessageBox &box = boxes::shown().back();
        QCOMPARE(
            box.text, gbk("配置文件保存失败，路径为：（找不到本程序所在的文件夹）/config.ini"));
        QCOMPARE(box.title, gbk("保存失败 :"));
    }

private:
    // Every box asked for is on record for the checks.
    kit::messageBoxSeam::Recorder boxRecorder_;
    // The window is shown and made active so that mouse clicks and key events reach its controls.
    void loadWindow()
    {
        window = MainWindow::load(QStringLiteral(":/mainwindow.ui"));
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    void clickSave()
    {
        // One answer is queued for the result box. Zero pending answers afterwards shows that a
        // box was asked for and took it.
        boxes::pushAnswer(1);
        QTest::mouseClick(window->saveSettingsButton, Qt::LeftButton);
        QCOMPARE(boxes::pendingAnswers(), 0);
    }

    std::array<kit::EditBox *, 5> boxesInOrder() const
    {
        // The order of the file's last five entries, 中最小值 through 生成次数.
        return {window->middleMinBox, window->middleMaxBox, window->lastMinBox, window->lastMaxBox,
            window->countBox};
    }

    QByteArrayList texts() const
    {
        QByteArrayList list;
        for (kit::EditBox *box : boxesInOrder())
            list << QByteArray::fromStdString(box->editText());
        return list;
    }

    std::unique_ptr<MainWindow> window;
};

QTEST_MAIN(TestSettings)
#include "test_settings.moc"
