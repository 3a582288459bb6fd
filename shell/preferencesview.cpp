/*
 * Builds the preferences window as tabs of controls, each bound to one user-defaults key in both
 * directions. A change in a control writes its key, and an observer on the key writes the value
 * back into the control with its signals blocked, so the update does not echo. Each control's
 * object name is its key. The Scripts tab's button only emits openScriptsFolderRequested, leaving
 * the action to whoever connects to it.
 */
#include "shell/preferencesview.h"

#include "services/defaultskeys.h"
#include "services/userdefaults.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace DefaultsKeys;

namespace {
// The tab widget takes ownership of the new page. The page's layout is returned for the caller to
// fill.
QVBoxLayout* addTab(QTabWidget* tabs, const QString& title)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    tabs->addTab(page, title);
    return layout;
}
} // namespace

// Qt::Window makes the view a top-level window even when a parent is given.
PreferencesView::PreferencesView(UserDefaults& defaults, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_defaults(defaults)
{
    setObjectName(QStringLiteral("Preferences"));
    setWindowTitle(tr("Preferences"));
    auto* tabs = new QTabWidget(this);
    auto* root = new QVBoxLayout(this);
    root->addWidget(tabs);

    QVBoxLayout* general = addTab(tabs, tr("General"));
    auto* form = new QFormLayout;
    auto* fontSize = new QSpinBox;
    // The key doubles as the object name, so the control can be found by its preference key.
    fontSize->setObjectName(UserFontSize);
    // A stored value outside 6–72 is clamped on display: a stored 4 shows as 6. It is not written
    // back, because setValue runs before the valueChanged connection exists.
    fontSize->setRange(6, 72);
    fontSize->setSuffix(tr(" pt"));
    fontSize->setValue(m_defaults.integerForKey(UserFontSize));
    connect(fontSize, &QSpinBox::valueChanged, this, [this](int size) { m_defaults.setInteger(size, UserFontSize); });
    // The QSignalBlocker stops this update from emitting valueChanged, which would otherwise write
    // the same value straight back to the defaults.
    m_defaults.observe(UserFontSize, fontSize, [this, fontSize] {
        const QSignalBlocker block(fontSize);
        fontSize->setValue(m_defaults.integerForKey(UserFontSize));
    });
    form->addRow(tr("Font size:"), fontSize);
    general->addLayout(form);
    addCheckBox(general, ShowWelcomeText, tr("Show welcome text in new documents"));
    addCheckBox(general, HideSearchbarWhenEmpty, tr("Hide the search bar when it is empty"));
    addCheckBox(general, MaintainWindowSizeWhenTogglingSidebar, tr("Keep the window size when showing or hiding the sidebar"));
    addCheckBox(general, ShowPreviewBadge, tr("Show the preview badge"));
    general->addStretch();

    QVBoxLayout* editing = addTab(tabs, tr("Editing"));
    addCheckBox(editing, AutocompleteTagsAsYouType, tr("Autocomplete tags as you type"));
    addCheckBox(editing, AutoformatListsAsYouType, tr("Autoformat lists as you type"));
    addCheckBox(editing, AllowDeleteBackwardToUnindentItems, tr("Delete backward at the start of an item unindents it"));
    addCheckBox(editing, IncludeDateWhenTaggingDone, tr("Include the date when tagging @done"));
    addCheckBox(editing, RemoveExtraTagsWhenArchivingDone, tr("Remove other tags when archiving @done items"));
    addCheckBox(editing, IncludeProjectWhenArchivingDone, tr("Add @project when archiving @done items"));
    addCheckBox(editing, MaintainItemPathFilterWhenHoisting, tr("Keep the search when hoisting"));
    addCheckBox(editing, MaintainHoistedItemWhenFiltering, tr("Keep the hoisted item when searching"));
    editing->addStretch();

    QVBoxLayout* text = addTab(tabs, tr("Text"));
    addCheckBox(text, CheckSpellingAsYouType, tr("Check spelling as you type"));
    addCheckBox(text, CheckGrammarWithSpelling, tr("Check grammar with spelling"));
    addCheckBox(text, CorrectSpellingAutomatically, tr("Correct spelling automatically"));
    addCheckBox(text, SmartCopyPaste, tr("Smart copy and paste"));
    addCheckBox(text, SmartQuotes, tr("Smart quotes"));
    addCheckBox(text, SmartDashes, tr("Smart dashes"));
    addCheckBox(text, DataDetectors, tr("Detect links and dates"));
    addCheckBox(text, TextReplacement, tr("Text replacement"));
    text->addStretch();

    QVBoxLayout* reminders = addTab(tabs, tr("Reminders"));
    addCheckBox(reminders, RemindersAlwaysUseDefaultList, tr("Always export to the default reminders list"));
    addCheckBox(reminders, RemindersAllowsImportOfCompletedItems, tr("Allow importing completed reminders"));
    reminders->addStretch();

    QVBoxLayout* scripts = addTab(tabs, tr("Scripts"));
    auto* note = new QLabel(tr("Executable files in the scripts folder appear as commands named "
                               "\"User Script: <name>\" in the command palette."));
    note->setWordWrap(true);
    scripts->addWidget(note);
    auto* openFolder = new QPushButton(tr("Open Scripts Folder…"));
    openFolder->setObjectName(QStringLiteral("openScriptsFolder"));
    connect(openFolder, &QPushButton::clicked, this, &PreferencesView::openScriptsFolderRequested);
    scripts->addWidget(openFolder, 0, Qt::AlignLeft);
    scripts->addStretch();
}

// Same two-way binding as the font size, for a boolean key. The box is added to the given layout,
// named after its key, and returned.
QCheckBox* PreferencesView::addCheckBox(QVBoxLayout* layout, const QString& key, const QString& title)
{
    auto* box = new QCheckBox(title);
    box->setObjectName(key);
    box->setChecked(m_defaults.boolForKey(key));
    // The key is captured by value because the reference parameter no longer refers to anything
    // once the constructor has finished.
    connect(box, &QCheckBox::toggled, this, [this, key](bool on) { m_defaults.setBool(on, key); });
    m_defaults.observe(key, box, [this, key, box] {
        const QSignalBlocker block(box);
        box->setChecked(m_defaults.boolForKey(key));
    });
    layout->addWidget(box);
    return box;
}
