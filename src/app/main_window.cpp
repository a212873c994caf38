/*
 * Builds the main window from a description file and wires it up. load creates the window, lets
 * buildWindowFromDescription add the controls, finds each control by its object name, connects
 * signals to handlers, then fills the list columns, carrier choices, input masks and saved
 * settings. A failure in building or finding returns null, and the partly built window is deleted.
 * The progress, pump, rangeText and windowClosed methods let code holding the window drive the
 * bar, run pending events and read its state; closed_ is the flag a running generation watches.
 */
#include "app/main_window.h"

#include "app/window_description.h"
#include "generator/random.h"
#include "kit/controls.h"
#include "kit/edit_box.h"
#include "kit/image_list.h"
#include "kit/report_list.h"
#include "kit/save_dialog.h"
#include "kit/text.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QPushButton>

namespace {

QByteArray storedPicture(const char *resource)
{
    QFile file(QString::fromLatin1(resource));
    // A resource that cannot be opened gives an empty array rather than an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

MainWindow::MainWindow() = default;

MainWindow::~MainWindow()
{
    // Qt closes a visible window while destroying it; no handler may run on a half-gone window.
    for (QObject *control : findChildren<QObject *>())
        control->disconnect(this);
}

std::unique_ptr<MainWindow> MainWindow::load(const QString &descriptionPath)
{
    std::unique_ptr<MainWindow> window(new MainWindow);
    // bindEvents and setUpMainWindow use the control pointers that bindControls fills, so both run
    // only once every control has been found.
    if (!buildWindowFromDescription(window.get(), descriptionPath) || !window->bindControls())
        return nullptr;
    window->bindEvents();
    window->setUpMainWindow();
    return window;
}

bool MainWindow::bindControls()
{
    // The control type comes from the member's own pointer type, so a child with that name but of
    // another class counts as missing.
    auto find = [this](auto *&member, const char *utf8Name) {
        using Control = std::remove_pointer_t<std::remove_reference_t<decltype(member)>>;
        member = findChild<Control *>(QString::fromUtf8(utf8Name));
        return member != nullptr;
    };
    // && stops at the first name not found, so load fails and the members after it are not
    // searched for.
    return find(modeGroup, "分组框EX_选择模式") && find(customModeRadio, "单选框EX_自定义模式")
        && find(randomModeRadio, "单选框EX_随机模式") && find(countBox, "编辑框EX_生成次数")
        && find(customGroup, "分组框EX_自定义模式配置") && find(carrierBox, "组合框EX_运营商")
        && find(middleMinBox, "编辑框EX_最小值_中四位")
        && find(middleMaxBox, "编辑框EX_最大值_中四位")
        && find(lastMinBox, "编辑框EX_最小值_后四位") && find(lastMaxBox, "编辑框EX_最大值_后四位")
        && find(resultList, "超级列表框EX_生成记录集")
        && find(saveSettingsButton, "按钮EX_保存配置") && find(startButton, "按钮EX_开始生成")
        && find(exportButton, "按钮EX_导出到TXT") && find(progressBar, "进度条EX_生成进度")
        && find(saveDialog, "通用对话框1");
}

void MainWindow::bindEvents()
{
    connect(startButton, &QPushButton::clicked, this, &MainWindow::onStartClicked);
    connect(exportButton, &QPushButton::clicked, this, &MainWindow::onExportClicked);
    connect(saveSettingsButton, &QPushButton::clicked, this, &MainWindow::onSaveSettingsClicked);
    connect(
        customModeRadio, &kit::RadioButton::radioClicked, this, &MainWindow::onCustomModeClicked);
    connect(
        randomModeRadio, &kit::RadioButton::radioClicked, this, &MainWindow::onRandomModeClicked);
    connect(countBox, &kit::EditBox::contentChanged, this, &MainWindow::onCountChanged);
    connect(carrierBox, &kit::ComboBox::itemPicked, this, &MainWindow::onCarrierItemPicked);

    // The four range boxes hand the focus on after four bytes; Tab walks a ring of five.
    const std::array<kit::EditBox *, 4> ranges
        = {middleMinBox, middleMaxBox, lastMinBox, lastMaxBox};
    for (size_t i = 0; i < ranges.size(); ++i) {
        kit::EditBox *box = ranges[i];
        // The advance target wraps, so lastMax advances to middleMin. The Tab target does not:
        // lastMax tabs to the carrier box, whose own handler below tabs back to middleMin, closing
        // the ring of five.
        kit::EditBox *advanceTo = ranges[(i + 1) % ranges.size()];
        QWidget *tabTo = i + 1 < ranges.size() ? static_cast<QWidget *>(ranges[i + 1]) : carrierBox;
        connect(box, &kit::EditBox::contentChanged, this,
            [this, box, advanceTo] { onRangeTextChanged(box, advanceTo); });
        connect(box, &kit::EditBox::keyEvent, this,
            [this, box, tabTo](int key, int down) { onRangeKey(box, tabTo, key, down); });
        connect(box, &kit::EditBox::focusChanged, this,
            [this, box](int state, int unused) { onRangeFocus(box, state, unused); });
    }
    connect(carrierBox, &kit::ComboBox::keyEvent, this,
        [this](int key, int down) { onRangeKey(carrierBox, middleMinBox, key, down); });
}

void MainWindow::setUpMainWindow()
{
    auto images = std::make_unique<kit::ImageList>();
    seedRandom();
    // Columns 1 and 2 are where fillResultList writes the serial and the number, and where the
    // list export reads them back.
    resultList->insertListColumn(1, 50, kit::gbk("序号"));
    resultList->insertListColumn(2, 135, kit::gbk("手机号码"));
    const int telecom = images->loadImageListPicture(storedPicture(":/carriers/telecom.png"));
    const int mobile = images->loadImageListPicture(storedPicture(":/carriers/mobile.jpg"));
    const int unicom = images->loadImageListPicture(storedPicture(":/carriers/unicom.png"));
    // The combo's order is set by these three adds, 移动, 联通, 电信, not by the order in which the
    // pictures were loaded.
    carrierBox->addComboItem(kit::gbk("移动"), images->imageListPictureHandle(mobile));
    carrierBox->addComboItem(kit::gbk("联通"), images->imageListPictureHandle(unicom));
    carrierBox->addComboItem(kit::gbk("电信"), images->imageListPictureHandle(telecom));
    applyInputMasks();
    loadSettings();
}

void MainWindow::applyInputMasks()
{
    constexpr std::uint32_t digitsOnly = kit::RefuseLower | kit::RefuseUpper | kit::RefuseDoubleByte
        | kit::RefuseOther | kit::RefuseFullStop | kit::RefuseSpace | kit::RefuseContextMenu
        | kit::RefusePaste;
    // The assert pins the combined mask to 2028, so a change to any of these flag values stops the
    // build.
    static_assert(digitsOnly == 2028);
    for (kit::EditBox *box : {lastMaxBox, lastMinBox, middleMaxBox, middleMinBox, countBox})
        box->setInputFilterMask(digitsOnly);
    carrierBox->setInputFilterMask(kit::RefuseAllTyping);
}

void MainWindow::onCarrierItemPicked() { }

void MainWindow::setProgressMaximum(std::int32_t maximum)
{
    progressBar->setProgressMaximum(maximum);
}

std::int32_t MainWindow::progressMaximum()
{
    return progressBar->progressMaximum();
}

void MainWindow::setProgressPosition(std::int32_t position)
{
    progressBar->setProgressPosition(position);
}

void MainWindow::pumpPendingMessages()
{
    // This runs pending events, clicks and closes included, so after each call a caller must
    // expect that closed_ may have become true.
    QCoreApplication::processEvents();
}

std::string MainWindow::rangeText(RangeBox box)
{
    switch (box) {
    case RangeBox::MiddleMin:
        return middleMinBox->editText();
    case RangeBox::MiddleMax:
        return middleMaxBox->editText();
    case RangeBox::LastMin:
        return lastMinBox->editText();
    case RangeBox::LastMax:
        return lastMaxBox->editText();
    }
    // Only a RangeBox value outside the four cases reaches this line, and it gets an empty text.
    return {};
}

bool MainWindow::windowClosed()
{
    return closed_;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The window object outlives the message loop, so a run still inside a pump touches nothing
    // that is gone; it sees closed_ and stops at its next step.
    closed_ = true;
    event->accept();
}

// Returning true reports the key as handled, so Qt's own Tab traversal does not move the focus
// from here.
bool MainWindow::focusNextPrevChild(bool)
{
    // The window has no Tab traversal: only the range-box ring moves the focus on Tab.
    return true;
}
