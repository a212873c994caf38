// The main window as it is first shown: every control in place, the list's columns, the carrier
// items, the progress bar, and the settings' defaults when there is no config.ini.
#include "app/main_window.h"
#include "kit/controls.h"
#include "kit/edit_box.h"
#include "kit/report_list.h"
#include "kit/save_dialog.h"
#include "kit/text.h"
#include "storage/settings_file.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

// Each test builds a fresh window from the resource description after removing config.ini, so
// every check sees the state of a first start.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // configFilePath().value() expects the program folder to be found. Removing the file makes
        // the window load its built-in defaults.
        QFile::remove(kit::fileNameToQString(configFilePath().value()));
        // ResultNumbers is created before the window is loaded, and cleanup releases it only after
        // the window is destroyed.
        createResultNumbers();
        // load returns an empty pointer when the description cannot be loaded, as
        // descriptionThatCannotBeLoaded shows.
        window = MainWindow::load(QStringLiteral(":/mainwindow.ui"));
        QVERIFY(window);
    }
    void cleanup()
    {
        // The window is destroyed first, the reverse of the order in init.
        window.reset();
        releaseResultNumbers();
    }

    void windowSize()
    {
        QCOMPARE(window->size(), QSize(441, 247));
        QVERIFY(!window->windowTitle().isEmpty());
    }

    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("parentName");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        // Names are UTF-8 and serve as both the row tag and the findChild key. Class names are
        // read as Latin-1 to match what metaObject()->className() returns.
        auto row
            = [](const char *name, const char *cls, const char *parent, QRect r, const char *text) {
                  QTest::newRow(name) << QString::fromUtf8(name) << QString::fromLatin1(cls)
                                      << QString::fromUtf8(parent) << r << QString::fromUtf8(text);
              };
        // An empty parent name means the control's parent widget has no object name. Controls
        // inside a group box name that box instead.
        row("分组框EX_选择模式", "kit::GroupBox", "", QRect(8, 29, 224, 56), "模式和生成次");
        row("单选框EX_自定义模式", "kit::RadioButton", "分组框EX_选择模式", QRect(13, 21, 59, 26),
            "自定义");
        row("单选框EX_随机模式", "kit::RadioButton", "分组框EX_选择模式", QRect(82, 21, 64, 26),
            "全随机");
        row("编辑框EX_生成次数", "kit::EditBox", "分组框EX_选择模式", QRect(151, 22, 50, 22),
            "100");
        row("标签EX1", "QLabel", "分组框EX_选择模式", QRect(196, 24, 28, 19), "次");
        row("分组框EX_自定义模式配置", "kit::GroupBox", "", QRect(8, 85, 224, 120), "自定义模式");
        row("标签EX_运营商", "QLabel", "分组框EX_自定义模式配置", QRect(8, 24, 56, 26), "运营商:");
        row("组合框EX_运营商", "kit::ComboBox", "分组框EX_自定义模式配置", QRect(88, 24, 80, 24),
            "移动");
        row("标签EX_中间四位号码", "QLabel", "分组框EX_自定义模式配置", QRect(8, 56, 80, 26),
            "中四位号码:");
        row("编辑框EX_最小值_中四位", "kit::EditBox", "分组框EX_自定义模式配置",
            QRect(88, 56, 50, 24), "1");
        row("标签EX4", "QLabel", "分组框EX_自定义模式配置", QRect(135, 56, 26, 26), "至");
        row("编辑框EX_最大值_中四位", "kit::EditBox", "分组框EX_自定义模式配置",
            QRect(160, 56, 50, 24), "9999");
        row("标签EX2", "QLabel", "分组框EX_自定义模式配置", QRect(8, 88, 80, 26), "后四位号码:");
        row("编辑框EX_最小值_后四位", "kit::EditBox", "分组框EX_自定义模式配置",
            QRect(88, 88, 50, 24), "1");
        row("标签EX5", "QLabel", "分组框EX_自定义模式配置", QRect(135, 88, 26, 26), "至");
        row("编辑框EX_最大值_后四位", "kit::EditBox", "分组框EX_自定义模式配置",
            QRect(160, 88, 50, 24), "9999");
        row("超级列表框EX_生成记录集", "kit::ReportList", "", QRect(240, 37, 190, 168), "");
        row("按钮EX_保存配置", "QPushButton", "", QRect(8, 213, 72, 26), "保存配置");
        row("按钮EX_开始生成", "QPushButton", "", QRect(84, 213, 72, 26), "开始生成");
        row("按钮EX_导出到TXT", "QPushButton", "", QRect(160, 213, 72, 26), "导出到TXT");
        row("标签EX6", "QLabel", "", QRect(240, 213, 67, 26), "生成进度：");
        row("进度条EX_生成进度", "kit::ProgressBar", "", QRect(312, 213, 119, 24), "");
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QString, parentName);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        // findChild searches recursively, so controls nested in the group boxes are found by name
        // alone.
        auto *control = window->findChild<QWidget *>(name);
        QVERIFY(control);
        // The exact class name is compared, so a control built as a subclass or a base class fails
        // this row.
        QCOMPARE(QString::fromLatin1(control->metaObject()->className()), className);
        QCOMPARE(control->parentWidget()->objectName(), parentName);
        QCOMPARE(control->geometry(), geometry);
        QVERIFY(control->isEnabled());
        QString shown;
        // The first cast that matches decides which text is read. A control that matches none of
        // them yields an empty string, which the list and progress bar rows expect.
        if (auto *box = qobject_cast<QLineEdit *>(control))
            shown = box->text();
        else if (auto *label = qobject_cast<QLabel *>(control))
            shown = label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(control))
            shown = button->text();
        else if (auto *group = qobject_cast<QGroupBox *>(control))
            shown = group->title();
        else if (auto *combo = qobject_cast<QComboBox *>(control))
            shown = combo->currentText();
        QCOMPARE(shown, text);
    }

    void listColumns()
    {
        // Columns are numbered from 1: column 1 is 序号 at width 50, and column 2 is 手机号码 at width
        // 135. Titles are compared against their gbk form.
        kit::ReportList *list = window->resultList;
        QCOMPARE(list->listColumnCount(), 2);
        QCOMPARE(list->listColumnTitle(1), kit::gbk("序号"));
        QCOMPARE(list->listColumnWidth(1), 50);
        QCOMPARE(list->listColumnTitle(2), kit::gbk("手机号码"));
        QCOMPARE(list->listColumnWidth(2), 135);
        QCOMPARE(list->listRowCount(), 0);
    }

    void carrierItems()
    {
        // itemText takes zero-based indexes, but selectedItem is one-based. selectedItem 1 is the
        // first item, 移动, which matches the combo row's currentText in controls.
        kit::ComboBox *box = window->carrierBox;
        QCOMPARE(box->count(), 3);
        const char *names[] = {"移动", "联通", "电信"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(box->itemText(i), QString::fromUtf8(names[i]));
            QVERIFY(!box->itemIcon(i).isNull());
        }
        QCOMPARE(box->selectedItem(), 1);
        QCOMPARE(box->inputFilterMask(), 1u);
    }

    void progressBarAtRest()
    {
        // At rest the bar stands at 0 on a 0..100 range, and no generation is running.
        QCOMPARE(window->progressBar->progressPosition(), 0);
        QCOMPARE(window->progressBar->progressMinimum(), 0);
        QCOMPARE(window->progressBar->progressMaximum(), 100);
        QVERIFY(!window->isGenerating());
    }

    void defaultsWithoutConfigFile()
    {
        // radioSelected reports 1 or 0, not a bool. Custom mode is on by default, so the custom
        // group is enabled.
        QCOMPARE(window->customModeRadio->radioSelected(), 1);
        QCOMPARE(window->randomModeRadio->radioSelected(), 0);
        QVERIFY(!window->customGroup->groupDisabled());
        // All five number boxes carry the same input filter mask.
        for (kit::EditBox *box : {window->countBox, window->middleMinBox, window->middleMaxBox,
                 window->lastMinBox, window->lastMaxBox})
            QCOMPARE(box->inputFilterMask(), 2028u);
        // Loading the defaults never writes config.ini; the file stays absent until Save is
        // clicked.
        QVERIFY(!QFile::exists(kit::fileNameToQString(configFilePath().value())));
        QCOMPARE(window->saveDialog->dialogDefaultExtension(), std::string("txt"));
    }

    void destroyedWhileShownWithARangeBoxFocused()
    {
        // The focus leaves the box while the window is destroyed; no handler may run then.
        window->show();
        // The window must be active before focus can be given to the range box.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        kit::setControlFocus(window->middleMinBox);
        QVERIFY(window->middleMinBox->hasFocus());
        // Destroying the window moves focus out of the box. The test passes if no handler runs on
        // the half-destroyed window.
        window.reset();
    }

    void descriptionThatCannotBeLoaded()
    {
        QVERIFY(!MainWindow::load(QStringLiteral(":/no-such-window.ui")));
    }

private:
    // Owned by the test; init sets it and cleanup resets it.
    std::unique_ptr<MainWindow> window;
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
