// Qt's own texts (the save dialog's title, buttons and prompts, standard buttons) in Chinese,
// whatever the system locale.
#pragma once

namespace kit {

// Installs Qt's zh_CN translation of its base texts into the application; false when it is not
// installed on this machine (Qt's texts then stay English).
bool installQtChineseTranslation();

} // namespace kit
