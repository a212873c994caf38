/*
 * Handles the mode radio buttons and the count box. Choosing custom mode enables the custom-range
 * group and choosing random mode disables it. A count of 10000 or more brings up a warning box,
 * and the count is then set back to 9999.
 */
#include "app/contact_data.h"
#include "app/count_limit.h"
#include "app/main_window.h"
#include "kit/controls.h"
#include "kit/edit_box.h"
#include "kit/message_box.h"
#include "kit/text.h"
#include "platform/rc4.h"
#include "platform/text.h"

namespace {

// Deciphers a stored contact field: its bytes without the terminator, under the key text.
std::string decipherContact(const char *cipher)
{
    return valueToText(rc4(ContactKeyText, cipher));
}

} // namespace

std::string countLimitWarningText()
{
    return kit::gbk("由于使用了皮肤，导致效率不高不建议超过1W次，如果您真的需要生成更多请联系作者进"
                    "行修改。"
                    "\r\n作者：")
        + decipherContact(ContactName) + kit::gbk("；邮箱：") + decipherContact(ContactEmail);
}

void MainWindow::onCustomModeClicked()
{
    // Acts only when the click left this button selected.
    if (customModeRadio->radioSelected() == 1)
        customGroup->setGroupDisabled(false);
}

void MainWindow::onRandomModeClicked()
{
    if (randomModeRadio->radioSelected() == 1)
        customGroup->setGroupDisabled(true);
}

void MainWindow::onCountChanged()
{
    // A count of 9999 passes silently, while 10000 or more warns and is then reset.
    if (valueToInt(countBox->editText()) < 10000)
        return;
    kit::MessageBoxOptions options;
    options.owner = this;
    kit::kitMessageBox(countLimitWarningText(), 1, kit::gbk("温馨提示 :"), options);
    countBox->setEditText("9999");
}
