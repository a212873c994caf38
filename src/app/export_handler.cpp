#include "app/generation_run.h"
#include "app/main_window.h"
#include "kit/edit_box.h"
#include "kit/message_box.h"
#include "kit/report_list.h"
#include "kit/save_dialog.h"
#include "kit/text.h"
#include "platform/file_write.h"
#include "platform/system.h"
#include "platform/text.h"
#include "storage/export_text.h"

namespace {

// The rows of the report list, as a watched run filled them.
class ListSource : public ExportSource {
public:
    ListSource(kit::ReportList &list, kit::EditBox &countBox)
        : list_(list)
        , countBox_(countBox)
    {
    }
    int entryCount() override { return list_.listRowCount(); }
    std::string serial(int entry) override { return list_.listCellText(entry, 1); }
    std::string number(int entry) override { return list_.listCellText(entry, 2); }
    std::string countBoxText() override { return countBox_.editText(); }

private:
    kit::ReportList &list_;
    kit::EditBox &countBox_;
};

// The numbers of the last run as they stand in ResultNumbers.
class ResultSource : public ExportSource {
public:
    explicit ResultSource(kit::EditBox &countBox)
        : countBox_(countBox)
    {
    }
    int entryCount() override { return ResultNumbers->count(); }
    std::string serial(int entry) override { return valueToText(std::int32_t{entry}); }
    std::string number(int entry) override { return ResultNumbers->at(entry); }
    std::string countBoxText() override { return countBox_.editText(); }

private:
    kit::EditBox &countBox_;
};

} // namespace

void MainWindow::onExportClicked()
{
    // Without the program's folder the dialog opens where it would by itself.
    saveDialog->setDialogInitialDirectory(programFolder().value_or(std::string()));
    saveDialog->setDialogFilter(kit::gbk("文本文件|*.txt"));
    saveDialog->setDialogDefaultExtension("txt");

    std::string text;
    if (ShowProcess == 1) {
        if (isGenerating()) {
            showBusyBox();
            return;
        }
        ListSource source(*resultList, *countBox);
        text = buildExportText(source);
    } else {
        ResultSource source(*countBox);
        text = buildExportText(source);
    }

    if (!saveDialog->showFileDialog(this))
        return;
    const std::string path = saveDialog->dialogFileName();
    // A failed write leaves any earlier file as it was and says so, instead of staying silent.
    if (writeBytesToFile(path, text))
        kit::kitMessageBox(kit::gbk("文件保存成功，路径为：") + saveDialog->dialogFileName(), 0,
            kit::gbk("保存成功 :"));
    else
        kit::kitMessageBox(kit::gbk("文件保存失败，路径为：") + path, 0, kit::gbk("保存失败 :"));
}
