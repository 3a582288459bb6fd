/*
 * Controls the print dialog's extra page for outlines: a pop-up of style sheets and check boxes
 * for header and footer and for background colour. Each choice is written both to user defaults
 * and to the print info's dictionary, but it is read back only from the dictionary. Until
 * setRepresentedPrintInfo supplies print info, which loads the saved defaults, the getters report
 * off and the default sheet. accessoryView builds the page on first use, and the style-sheet menu
 * is rebuilt from the available sheets each time it opens.
 */
#include "documents/printaccessoryviewcontroller.h"

#include "editorview/outlineeditorview.h"
#include "platform/actions.h"
#include "services/userdefaults.h"
#include "style/stylesheet.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The property that names a menu item's action (the items call the accessory directly).
const char* const ItemActionProperty = "printAccessoryAction";

// All texts of the page are translated in the PrintAccessoryView context.
QString accessoryText(const char* text)
{
    return QCoreApplication::translate("PrintAccessoryView", text);
}

} // namespace

PrintAccessoryViewController::PrintAccessoryViewController(QObject* parent) : platform::ViewController(parent) { }

PrintAccessoryViewController::~PrintAccessoryViewController() = default;

QMenu* PrintAccessoryViewController::printStyleSheetMenu() const
{
    return m_popUp ? m_popUp->menu() : nullptr;
}

QWidget* PrintAccessoryViewController::accessoryView()
{
    // The page is built once; later calls return the same page.
    if (view())
        return view();
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("PrintAccessoryView"));
    page->setWindowTitle(accessoryText("Outline"));
    auto* form = new QFormLayout;
    m_popUp = new QPushButton(page);
    m_popUp->setObjectName(QStringLiteral("printStyleSheetPopUpButton"));
    auto* menu = new QMenu(m_popUp);
    m_popUp->setMenu(menu);
    // Each time the menu opens, the items are rebuilt first, then the current sheet is ticked,
    // then the action chain enables or disables the folder item.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menuNeedsUpdate(menu);
        for (QAction* item : menu->actions())
            validateMenuItem(item);
        // The folder item is enabled only when something along the action chain opens the folder.
        platform::validateMenu(menu);
    });
    form->addRow(accessoryText("Style sheet:"), m_popUp);
    m_headerAndFooter = new QCheckBox(accessoryText("Print header and footer"), page);
    m_headerAndFooter->setObjectName(QStringLiteral("printHeaderAndFooterCheckbox"));
    // clicked fires only on a click, not on setChecked, so the setters' setChecked calls do not
    // loop back. The toggle reads the print info's value rather than the box's.
    connect(m_headerAndFooter, &QCheckBox::clicked, this, [this] { togglePrintHeaderAndFooter(m_headerAndFooter); });
    m_background = new QCheckBox(accessoryText("Print background colour"), page);
    m_background->setObjectName(QStringLiteral("printBackgroundColorCheckbox"));
    connect(m_background, &QCheckBox::clicked, this, [this] { togglePrintBackgroundColor(m_background); });
    form->addRow(QString(), m_headerAndFooter);
    form->addRow(QString(), m_background);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addStretch(1);
    // setView comes before viewDidLoad, which reaches the menu and the check boxes made above.
    setView(page);
    viewDidLoad();
    return page;
}

void PrintAccessoryViewController::viewDidLoad()
{
    QMenu* menu = printStyleSheetMenu();
    // The menu is filled here so the pop-up can show the current sheet's name before it has ever
    // been opened.
    menuNeedsUpdate(menu);
    QAction* selected = nullptr;
    const QUrl current = printStyleSheetURL();
    for (QAction* item : menu->actions()) {
        // Items match only by an exact URL; with no match, selectPopUpItem(nullptr) clears the
        // pop-up's text.
        if (item->data().typeId() == QMetaType::QUrl && item->data().toUrl() == current) {
            selected = item;
            break;
        }
    }
    selectPopUpItem(selected);
    m_headerAndFooter->setChecked(printHeaderAndFooter());
    m_background->setChecked(printBackgroundColor());
}

void PrintAccessoryViewController::selectPopUpItem(QAction* item)
{
    if (m_popUp)
        m_popUp->setText(item ? item->text() : QString());
}

void PrintAccessoryViewController::setRepresentedPrintInfo(platform::PrintInfo* info)
{
    m_printInfo = info;
    // Each new print info is filled from the user defaults at once; a null info leaves everything
    // as it is.
    if (info)
        loadPrintSettingsFromDefaults();
}

void PrintAccessoryViewController::loadPrintSettingsFromDefaults()
{
    UserDefaults& defaults = userDefaults();
    setPrintHeaderAndFooter(defaults.boolForKey(HeaderAndFooterDefaultsKey));
    setPrintBackgroundColor(defaults.boolForKey(BackgroundColorDefaultsKey));
    const QUrl url = defaults.urlForKey(StyleSheetURLDefaultsKey);
    // An unset or invalid saved URL falls back to the default sheet.
    setPrintStyleSheetURL(url.isValid() && !url.isEmpty() ? url : StyleSheet::defaultStyleSheetURL());
}

QList<QPair<QString, QString>> PrintAccessoryViewController::localizedSummaryItems() const
{
    // "On" and "Off" are not looked up.
    return {{accessoryText("Header and Footer"), printHeaderAndFooter() ? QStringLiteral("On") : QStringLiteral("Off")}};
}

// --- the choices

bool PrintAccessoryViewController::printHeaderAndFooter() const
{
    const QVariant value = printingValue(platform::PrintInfo::HeaderAndFooterKey);
    // A missing key, a non-bool value or no print info counts as off.
    return value.typeId() == QMetaType::Bool && value.toBool();
}

void PrintAccessoryViewController::setPrintHeaderAndFooter(bool on)
{
    if (m_headerAndFooter)
        m_headerAndFooter->setChecked(on);
    // The defaults are written even without print info, so the choice carries over to the next
    // print.
    userDefaults().setBool(on, HeaderAndFooterDefaultsKey);
    setPrintingValue(on, platform::PrintInfo::HeaderAndFooterKey);
}

bool PrintAccessoryViewController::printBackgroundColor() const
{
    const QVariant value = printingValue(OutlineEditorView::PrintBackgroundColorKey);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

void PrintAccessoryViewController::setPrintBackgroundColor(bool on)
{
    if (m_background)
        m_background->setChecked(on);
    userDefaults().setBool(on, BackgroundColorDefaultsKey);
    setPrintingValue(on, OutlineEditorView::PrintBackgroundColorKey);
}

QUrl PrintAccessoryViewController::printStyleSheetURL() const
{
    const QVariant value = printingValue(OutlineEditorView::PrintStyleSheetURLKey);
    // Only a local-file URL is accepted; anything else, or no print info, reports the default
    // sheet.
    if (value.typeId() == QMetaType::QUrl && value.toUrl().isLocalFile())
        return value.toUrl();
    return StyleSheet::defaultStyleSheetURL();
}

void PrintAccessoryViewController::setPrintStyleSheetURL(const QUrl& url)
{
    // Unlike the other setters, this one does not touch the pop-up; updatePrintStyleSheet sets the
    // pop-up's text itself.
    userDefaults().setURL(url, StyleSheetURLDefaultsKey);
    setPrintingValue(url, OutlineEditorView::PrintStyleSheetURLKey);
}

QSet<QString> PrintAccessoryViewController::keyPathsForValuesAffectingPreview()
{
    // Each name matches a getter of this class.
    return {QStringLiteral("printHeaderAndFooter"), QStringLiteral("printBackgroundColor"),
            QStringLiteral("printStyleSheetURL")};
}

QVariant PrintAccessoryViewController::printingValue(const QString& key) const
{
    return m_printInfo ? m_printInfo->dictionary().value(key) : QVariant();
}

void PrintAccessoryViewController::setPrintingValue(const std::optional<QVariant>& value, const QString& key)
{
    if (!m_printInfo)
        return;
    // std::nullopt removes the key, so the getters fall back to off or the default sheet.
    if (value)
        m_printInfo->dictionary().insert(key, *value);
    else
        m_printInfo->dictionary().remove(key);
}

// --- actions

void PrintAccessoryViewController::togglePrintHeaderAndFooter(QObject*)
{
    // Toggles the dictionary's value: with no print info the getter reads off, so the toggle
    // always sets it on.
    setPrintHeaderAndFooter(!printHeaderAndFooter());
}

void PrintAccessoryViewController::togglePrintBackgroundColor(QObject*)
{
    setPrintBackgroundColor(!printBackgroundColor());
}

void PrintAccessoryViewController::updatePrintStyleSheet(QObject* sender)
{
    auto* item = qobject_cast<QAction*>(sender);
    // Ignores senders that are not menu items carrying a local-file URL.
    if (!item || item->data().typeId() != QMetaType::QUrl || !item->data().toUrl().isLocalFile())
        return;
    setPrintStyleSheetURL(item->data().toUrl());
    // A pop-up shows the item chosen from it.
    selectPopUpItem(item);
}

bool PrintAccessoryViewController::validateMenuItem(QAction* item)
{
    // Only style-sheet items are ticked, and only the one whose URL equals the current sheet;
    // every item is reported enabled.
    if (item && item->property(ItemActionProperty).toString() == UpdatePrintStyleSheetSelector) {
        const QVariant data = item->data();
        item->setChecked(data.typeId() == QMetaType::QUrl && data.toUrl().isLocalFile()
                         && data.toUrl() == printStyleSheetURL());
    }
    return true;
}

void PrintAccessoryViewController::menuNeedsUpdate(QMenu* menu)
{
    if (!menu)
        return;
    // QMenu::clear deletes the actions the menu owns, and their connections go with them before
    // new items are made.
    menu->clear();
    const QList<QUrl> sheets = StyleSheet::styleSheetURLs();
    for (const QUrl& url : sheets) {
        // Items are labelled by file name, so two sheets with the same name in different folders
        // look alike; the full URL in each item's data tells them apart.
        QAction* item = menu->addAction(QFileInfo(url.toLocalFile()).fileName());
        item->setData(url);
        item->setCheckable(true);
        item->setProperty(ItemActionProperty, UpdatePrintStyleSheetSelector);
        connect(item, &QAction::triggered, this, [this, item] { updatePrintStyleSheet(item); });
    }
    // The separator appears only when there are sheets above the folder item.
    if (!sheets.isEmpty())
        menu->addSeparator();
    // No target: the action chain takes it to the application.
    menu->addAction(platform::makeAction(accessoryText("Open StyleSheet Folder"), OpenStyleSheetsFolderSelector, {}, menu));
}
