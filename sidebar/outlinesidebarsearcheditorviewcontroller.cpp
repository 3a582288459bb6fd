/*
 * Builds and runs the saved-search sheet. Label and search changes from code or from typing all go
 * through setTexts, which stores them, syncs the fields and emits each change signal, plus
 * validatedChanged only when validity flips. The dialog is built lazily by dialog(), and
 * presentAsSheet makes it the controller's parent so both are deleted once it finishes. OK and
 * Cancel both end in dismiss, which clears the callback before closing.
 */
#include "sidebar/outlinesidebarsearcheditorviewcontroller.h"

#include "platform/storyboard.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

void OutlineSidebarSearchEditorViewController::registerFactory()
{
    // Repeated calls leave the first registered factory in place.
    if (!platform::Storyboard::hasFactory(StoryboardName, Identifier))
        platform::Storyboard::registerFactory(StoryboardName, Identifier,
                                              [] { return new OutlineSidebarSearchEditorViewController; });
}

OutlineSidebarSearchEditorViewController::OutlineSidebarSearchEditorViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

OutlineSidebarSearchEditorViewController::~OutlineSidebarSearchEditorViewController() = default;

void OutlineSidebarSearchEditorViewController::setTexts(const QString& label, const QString& search)
{
    // Validity is read before anything changes so a flip can be detected: label "" to "Today" with
    // search "@today" goes from false to true and emits validatedChanged(true).
    const bool wasValidated = validated();
    const bool labelChanged = label != m_label;
    const bool searchChanged = search != m_search;
    m_label = label;
    m_search = search;
    // A field is written only when it differs, so text that just arrived through textEdited is not
    // set again; setText emits no textEdited, so this never re-enters the setters.
    if (m_labelField && m_labelField->text() != label)
        m_labelField->setText(label);
    if (m_searchField && m_searchField->text() != search)
        m_searchField->setText(search);
    if (labelChanged)
        emit this->labelChanged(label);
    if (searchChanged)
        emit this->searchChanged(search);
    if (validated() != wasValidated)
        emit validatedChanged(validated());
}

void OutlineSidebarSearchEditorViewController::setLabel(const QString& label) { setTexts(label, m_search); }
void OutlineSidebarSearchEditorViewController::setSearch(const QString& search) { setTexts(m_label, search); }

void OutlineSidebarSearchEditorViewController::setEmbedded(bool embedded)
{
    // The switch is synced before the early return, so it follows a call even when the stored
    // value already matches; its toggled signal re-enters here and stops at that return.
    if (m_embeddedSwitch && m_embeddedSwitch->isChecked() != embedded)
        m_embeddedSwitch->setChecked(embedded);
    if (embedded == m_embedded)
        return;
    m_embedded = embedded;
    emit embeddedChanged(embedded);
}

QDialog* OutlineSidebarSearchEditorViewController::dialog()
{
    // m_dialog is a QPointer: once the dialog is deleted it reads null and a later call builds a
    // new one.
    if (!m_dialog)
        loadView();
    return m_dialog;
}

void OutlineSidebarSearchEditorViewController::loadView()
{
    // Made without a parent (presentAsSheet gives it one); the widgets start from the values
    // already stored.
    auto* dialog = new QDialog;
    dialog->setObjectName(QStringLiteral("savedSearchSheet"));
    m_title = new QLabel(dialog);
    QFont heading = m_title->font();
    heading.setBold(true);
    m_title->setFont(heading);
    m_labelField = new QLineEdit(m_label, dialog);
    m_searchField = new QLineEdit(m_search, dialog);
    m_searchField->setPlaceholderText(QCoreApplication::translate("SavedSearchSheet", "Item path, such as @today"));
    m_embeddedSwitch = new QCheckBox(QCoreApplication::translate("SavedSearchSheet", "Save in this document"), dialog);
    m_embeddedSwitch->setChecked(m_embedded);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    m_okButton = buttons->button(QDialogButtonBox::Ok);
    // Afterwards validatedChanged keeps the button's state in step.
    m_okButton->setEnabled(validated());

    auto* form = new QFormLayout;
    form->addRow(QCoreApplication::translate("SavedSearchSheet", "Label:"), m_labelField);
    form->addRow(QCoreApplication::translate("SavedSearchSheet", "Search:"), m_searchField);
    form->addRow(QString(), m_embeddedSwitch);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(m_title);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(m_labelField, &QLineEdit::textEdited, this, &OutlineSidebarSearchEditorViewController::setLabel);
    connect(m_searchField, &QLineEdit::textEdited, this, &OutlineSidebarSearchEditorViewController::setSearch);
    connect(m_embeddedSwitch, &QCheckBox::toggled, this, &OutlineSidebarSearchEditorViewController::setEmbedded);
    connect(this, &OutlineSidebarSearchEditorViewController::validatedChanged, m_okButton, &QPushButton::setEnabled);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { ok(m_okButton); });
    // Cancel's done(Rejected) also emits QDialog::rejected, so dismiss runs twice; the second time
    // the dialog is hidden and only the callback is cleared.
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { cancel(nullptr); });
    // Escape and closing the window reject the dialog: no callback either way.
    connect(dialog, &QDialog::rejected, this, [this] { dismiss(false); });

    m_dialog = dialog;
    setView(dialog);
    // The heading is chosen once, when the view loads.
    m_title->setText(m_creatingNew ? QCoreApplication::translate("SavedSearchSheet", "New Search", "label")
                                   : QCoreApplication::translate("SavedSearchSheet", "Edit Search", "label"));
    dialog->setWindowTitle(m_title->text());
}

void OutlineSidebarSearchEditorViewController::presentAsSheet(QWidget* window)
{
    QDialog* sheet = dialog();
    // Existing window flags are kept with Qt::Sheet added, since this setParent overload replaces
    // them; reparenting hides the window, so open() comes after.
    sheet->setParent(window, sheet->windowFlags() | Qt::Sheet);
    sheet->setWindowModality(Qt::WindowModal);
    // The sheet owns its controller from now on; both go once it has closed.
    setParent(sheet);
    connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
    sheet->open();
    // Focus is set after open so the label field takes it in the shown sheet.
    m_labelField->setFocus();
}

void OutlineSidebarSearchEditorViewController::ok(QObject*)
{
    // The stored values match the fields because edits flow through setLabel and setSearch.
    if (m_completionCallback)
        m_completionCallback(m_label, m_search, m_embedded);
    dismiss(true);
}

void OutlineSidebarSearchEditorViewController::cancel(QObject*)
{
    dismiss(false);
}

void OutlineSidebarSearchEditorViewController::dismiss(bool accepted)
{
    // The callback is for one OK only.
    m_completionCallback = nullptr;
    // Only a shown dialog is closed; reaching here from QDialog::rejected finds it hidden already.
    if (m_dialog && m_dialog->isVisible())
        m_dialog->done(accepted ? QDialog::Accepted : QDialog::Rejected);
}
