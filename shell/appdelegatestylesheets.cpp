// The application delegate's style sheets: the seeding of the user's "StyleSheets" folder at
// launch and the Style Sheet menu.
#include "shell/appdelegate.h"

#include "documents/outlineeditorwindowcontroller.h"
#include "platform/actions.h"
#include "platform/documents/document.h"
#include "platform/documents/windowtabgroup.h"
#include "services/defaultskeys.h"
#include "services/folders.h"
#include "services/userdefaults.h"
#include "style/stylesheet.h"
#include "vetch/resources.h"
#include "vetch/vetchscriptcontext.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcStyleSheets, "quillet.stylesheets")

const QString UpdateStyleSheetSelector = QStringLiteral("updateStyleSheetAction:");

// The sheet a folder without any receives at launch.
const QString SeedName = QStringLiteral("Light");
const QString SeedType = QStringLiteral("less");

OutlineEditorWindowController* mainWindowController()
{
    QWidget* window = OutlineEditorAppDelegate::mainWindow();
    return window ? qobject_cast<OutlineEditorWindowController*>(platform::windowController(window)) : nullptr;
}

QUrl sheetOfItem(const QAction* item)
{
    const QUrl url = item ? item->data().toUrl() : QUrl();
    return url.isValid() ? url : QUrl();
}

} // namespace

void OutlineEditorAppDelegate::styleSheetsSetup()
{
    seedStyleSheetsFolder();
    // Filled once now as well: a menu bar may not open a submenu that holds nothing yet.
    if (styleSheetsMenu)
        menuNeedsUpdate(styleSheetsMenu);
}

void OutlineEditorAppDelegate::seedStyleSheetsFolder()
{
    if (!StyleSheet::styleSheetURLs().isEmpty())
        return;
    const FolderLookup folder = urlForApplicationsStyleSheetsDirectory(CreateFolder::Yes);
    const QString resource = resourcePath(SeedName, SeedType);
    if (!folder.ok() || resource.isEmpty())
        return;
    const QString target = QDir(folder.path).filePath(SeedName + QLatin1Char('.') + SeedType);
    QFile source(resource);
    if (!source.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = source.readAll();
    // NewOnly: whatever the user has at that name (an unreadable sheet, a link, a folder) stays.
    // The copy is the user's to edit, whatever the permissions of the installed resource.
    QFile copy(target);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return;
    if (copy.write(bytes) != bytes.size() || !copy.flush()) {
        qCWarning(lcStyleSheets).noquote() << QStringLiteral("%1 could not be written: %2").arg(target, copy.errorString());
        copy.remove();
    }
}

QWidget* OutlineEditorAppDelegate::mainWindow()
{
    QWidget* window = QApplication::activeWindow();
    if (!window || window->windowType() == Qt::Popup)
        return nullptr;
    if (const auto* group = qobject_cast<platform::WindowTabGroup*>(window))
        return group->selectedWindow();
    return window;
}

void OutlineEditorAppDelegate::menuNeedsUpdate(QMenu* menu)
{
    if (!menu || menu != styleSheetsMenu)
        return;
    menu->clear(); // deletes the items: the menu owns them
    const QList<QUrl> sheets = StyleSheet::styleSheetURLs();
    for (const QUrl& sheet : sheets) {
        QAction* item = platform::makeAction(sheet.fileName(), UpdateStyleSheetSelector, {}, menu);
        item->setCheckable(true);
        item->setData(sheet);
        menu->addAction(item);
    }
    if (!sheets.isEmpty())
        menu->addSeparator();
    menu->addAction(platform::makeAction(QCoreApplication::translate("StyleSheet", "Open StyleSheet Folder", "menu"),
                                         QStringLiteral("openStyleSheetsFolder:"), {}, menu));
}

bool OutlineEditorAppDelegate::validateMenuItem(QAction* item)
{
    if (!item || platform::actionSelector(item) != UpdateStyleSheetSelector)
        return true;
    const OutlineEditorWindowController* controller = mainWindowController();
    if (!controller)
        return false;
    const QUrl current = controller->styleSheet() ? controller->styleSheet()->source() : QUrl();
    const QUrl sheet = sheetOfItem(item);
    // Items are new each time the menu opens, so they start unchecked.
    if (current == sheet)
        item->setChecked(true);
    return true;
}

void OutlineEditorAppDelegate::updateStyleSheetAction(QObject* sender)
{
    const auto* item = qobject_cast<const QAction*>(sender);
    const QUrl sheet = sheetOfItem(item);
    if (sheet.isEmpty())
        return;
    OutlineEditorWindowController* controller = mainWindowController();
    if (!controller)
        return;
    const std::shared_ptr<StyleSheet> styleSheet = StyleSheet::create(sheet, *VetchOutline::sharedContext());
    controller->setStyleSheet(styleSheet);
    userDefaults().setURL(styleSheet->source(), DefaultsKeys::DefaultStyleSheetURL);
}

void OutlineEditorAppDelegate::openStyleSheetsFolder(QObject*)
{
    const FolderLookup folder = urlForApplicationsStyleSheetsDirectory(CreateFolder::Yes);
    if (folder.ok() && QFileInfo(folder.path).isDir())
        QDesktopServices::openUrl(folder.url());
}
