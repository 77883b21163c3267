/*
 * Loads the toolkit's own Japanese qtbase translation from its installed translations folder into
 * the running application, once per application object.
 */
#include "ui/toolkit_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace ui {

void InstallToolkitTranslations() {
    QCoreApplication* application = QCoreApplication::instance();
    // A QPointer turns null when the application it watched is destroyed, so a later application
    // object loads the translation again.
    static QPointer<QCoreApplication> installedFor;
    if (application == nullptr || installedFor == application) return;
    installedFor = application;
    // Owned by the application object, so it goes with it.
    auto* translator = new QTranslator(application);
    if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    } else {
        // No translation file was found: nothing is installed, and the toolkit keeps its English.
        delete translator;
    }
}

}  // namespace ui
