// The language of Qt's own texts in the program.
#pragma once

class QCoreApplication;

namespace qinghe {

// Makes Qt's own texts (standard buttons, file dialogs, the browser panes' context menus
// and messages) Chinese whatever the system's locale: sets the default locale to zh_CN and
// installs Qt's zh_CN translations where they are installed. Call before the first
// window or browser object exists.
void InstallChineseTranslations(QCoreApplication& application);

}  // namespace qinghe
