/*
 * Moves the settings between the settings file and the window's controls. loadSettings reads each
 * Setting into the mode radios, the carrier box and the five edit boxes, and saveSettings writes
 * them back. onSaveSettingsClicked saves and then reports success or the file path in a message
 * box.
 */
#include "app/main_window.h"
#include "kit/controls.h"
#include "kit/edit_box.h"
#include "kit/message_box.h"
#include "kit/text.h"
#include "platform/text.h"
#include "storage/settings_file.h"

namespace {

// Maps a Setting to its edit box; CustomMode and Carrier have no box and give nullptr.
kit::EditBox *boxOf(MainWindow &w, Setting setting)
{
    switch (setting) {
    case Setting::MiddleMin:
        return w.middleMinBox;
    case Setting::MiddleMax:
        return w.middleMaxBox;
    case Setting::LastMin:
        return w.lastMinBox;
    case Setting::LastMax:
        return w.lastMaxBox;
    case Setting::Count:
        return w.countBox;
    default:
        return nullptr;
    }
}

// Where config.ini is saved, or, when the program's folder cannot be found, that it is missing.
std::string shownConfigFilePath()
{
    return configFilePath().value_or(kit::gbk("（找不到本程序所在的文件夹）/config.ini"));
}

} // namespace

void MainWindow::loadSettings()
{
    // Any stored value other than trueWord(), including an empty one, switches to random mode and
    // disables the custom group; otherwise the radios keep the state set by the window
    // description.
    if (readSetting(Setting::CustomMode) != trueWord()) {
        randomModeRadio->setRadioSelected(1);
        customModeRadio->setRadioSelected(0);
        customGroup->setGroupDisabled(true);
    }
    // setSelectedItem ignores positions outside 1..count, so a stored 0 or an out-of-range value
    // leaves the box as it was.
    carrierBox->setSelectedItem(valueToInt(readSetting(Setting::Carrier)));
    for (Setting setting : AllSettings)
        if (kit::EditBox *box = boxOf(*this, setting))
            box->setEditText(readSetting(setting));
}

bool MainWindow::saveSettings()
{
    // Every entry is tried, also after one has failed.
    bool savedAll = true;
    for (Setting setting : AllSettings) {
        std::string value;
        // CustomMode is stored as a truth value and Carrier as its 1-based position, which is 0
        // when no item is selected (currentIndex -1 plus 1).
        if (setting == Setting::CustomMode)
            value = valueToText(customModeRadio->radioSelected() != 0);
        else if (setting == Setting::Carrier)
            value = valueToText(std::int32_t{carrierBox->selectedItem()});
        else
            value = valueToText(boxOf(*this, setting)->editText());
        if (!writeSetting(setting, value))
            savedAll = false;
    }
    return savedAll;
}

void MainWindow::onSaveSettingsClicked()
{
    const bool saved = saveSettings();
    kit::MessageBoxOptions options;
    options.width = -220;
    if (saved)
        kit::kitMessageBox(
            kit::gbk("保存配置文件在本程序同一文件夹。"), 0, kit::gbk("保存成功 "), options);
    else
        kit::kitMessageBox(kit::gbk("配置文件保存失败，路径为：") + shownConfigFilePath(), 0,
            kit::gbk("保存失败 :"), options);
}
