#pragma once

class QCoreApplication;

namespace sd {

// Installs Qt's own Chinese texts (qtbase_zh_CN from the system's Qt translations), so the
// standard file, print, page setup and font dialogs, their buttons and their file-system messages
// speak Chinese. False when the translation is not installed; the program runs on in English.
bool installQtTranslations(QCoreApplication* app);

} // namespace sd
