// The main window: its controls come from the stored window description; this class binds their
// events to the handlers and serves the generators as their host.
#pragma once

#include "generator/generators.h"

#include <QWidget>

#include <array>
#include <memory>
#include <string>

class QPushButton;
class QLabel;

namespace kit {
class ComboBox;
class EditBox;
class GroupBox;
class ProgressBar;
class RadioButton;
class ReportList;
class SaveFileDialog;
} // namespace kit

class MainWindow : public QWidget, public GenerationHost {
    Q_OBJECT
public:
    // Builds the window from its description and runs setUpMainWindow; nullptr when the
    // description cannot be loaded.
    static std::unique_ptr<MainWindow> load(const QString &descriptionPath);
    ~MainWindow() override;

    // Controls, by their names in the window description.
    kit::GroupBox *modeGroup = nullptr; // 分组框EX_选择模式
    kit::RadioButton *customModeRadio = nullptr; // 单选框EX_自定义模式
    kit::RadioButton *randomModeRadio = nullptr; // 单选框EX_随机模式
    kit::EditBox *countBox = nullptr; // 编辑框EX_生成次数
    kit::GroupBox *customGroup = nullptr; // 分组框EX_自定义模式配置
    kit::ComboBox *carrierBox = nullptr; // 组合框EX_运营商
    kit::EditBox *middleMinBox = nullptr; // 编辑框EX_最小值_中四位
    kit::EditBox *middleMaxBox = nullptr; // 编辑框EX_最大值_中四位
    kit::EditBox *lastMinBox = nullptr; // 编辑框EX_最小值_后四位
    kit::EditBox *lastMaxBox = nullptr; // 编辑框EX_最大值_后四位
    kit::ReportList *resultList = nullptr; // 超级列表框EX_生成记录集
    QPushButton *saveSettingsButton = nullptr; // 按钮EX_保存配置
    QPushButton *startButton = nullptr; // 按钮EX_开始生成
    QPushButton *exportButton = nullptr; // 按钮EX_导出到TXT
    kit::ProgressBar *progressBar = nullptr; // 进度条EX_生成进度
    kit::SaveFileDialog *saveDialog = nullptr; // 通用对话框1

    // Event handlers.
    void setUpMainWindow();
    void applyInputMasks();
    void onCarrierItemPicked();
    void onStartClicked();
    bool isGenerating();
    void fillResultList();
    void onExportClicked();
    void loadSettings();
    // True when all seven entries were written.
    bool saveSettings();
    void onSaveSettingsClicked();
    void onCustomModeClicked();
    void onRandomModeClicked();
    void onCountChanged();
    void onRangeTextChanged(kit::EditBox *box, kit::EditBox *next);
    void onRangeKey(QWidget *control, QWidget *next, int virtualKey, int down);
    void onRangeFocus(kit::EditBox *box, int state, int unused);

    // GenerationHost
    void setProgressMaximum(std::int32_t maximum) override;
    std::int32_t progressMaximum() override;
    void setProgressPosition(std::int32_t position) override;
    void pumpPendingMessages() override;
    std::string rangeText(RangeBox box) override;
    bool windowClosed() override;

    bool runInProgress() const { return runDepth_ > 0; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    MainWindow();
    bool bindControls();
    void bindEvents();

    int runDepth_ = 0;
    bool closed_ = false;
};
