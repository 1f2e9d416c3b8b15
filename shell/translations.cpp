/*
 * Sets zh_CN as the default locale and loads Qt's "qtbase" and "qtwebengine" catalogues from Qt's
 * translations folder. Each catalogue that loads is installed, with the application as its parent.
 */
#include "shell/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace qinghe {

void InstallChineseTranslations(QCoreApplication& application) {
  const QLocale chinese(QLocale::Chinese, QLocale::China);
  QLocale::setDefault(chinese);
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  for (const char* catalogue : {"qtbase", "qtwebengine"}) {
    auto* translator = new QTranslator(&application);
    if (translator->load(chinese, QString::fromLatin1(catalogue), QStringLiteral("_"), folder)) {
      QCoreApplication::installTranslator(translator);
    } else {
      // A catalogue that is not found is dropped, and those texts stay untranslated.
      delete translator;
    }
  }
}

}  // namespace qinghe
