// The saved-search sheet: a window-modal dialog over the document window in which the user
// names a saved search (label), types its query (search) and chooses whether it is stored in
// the document's own outline (embedded). The heading says whether the sheet creates or edits a
// search; OK is enabled only while both texts are filled in (validated), and hands the three
// values to the completion callback before the sheet closes. Cancel closes it and calls nothing.
//
// One controller per use: the caller sets it up and presents it, and keeps no reference; the
// controller and its dialog are deleted once the sheet has closed.
#pragma once

#include "platform/viewcontroller.h"

#include <QPointer>
#include <QString>
#include <functional>

class QCheckBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

class OutlineSidebarSearchEditorViewController : public platform::ViewController {
    Q_OBJECT
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(bool embedded READ embedded WRITE setEmbedded NOTIFY embeddedChanged)
    Q_PROPERTY(bool validated READ validated NOTIFY validatedChanged)
public:
    using CompletionCallback = std::function<void(const QString& label, const QString& search, bool embedded)>;

    // Where the sidebar finds the sheet (platform::Storyboard).
    static inline const QString StoryboardName = QStringLiteral("OutlineSidebarView");
    static inline const QString Identifier = QStringLiteral("Search Editor View Controller");
    // Registers the sheet's factory under the names above unless one is registered already.
    static void registerFactory();

    explicit OutlineSidebarSearchEditorViewController(QObject* parent = nullptr);
    ~OutlineSidebarSearchEditorViewController() override;

    const QString& label() const { return m_label; }
    void setLabel(const QString& label);
    const QString& search() const { return m_search; }
    void setSearch(const QString& search);
    bool embedded() const { return m_embedded; }
    void setEmbedded(bool embedded);
    // Set before the sheet is presented: the heading is chosen when the view loads.
    bool creatingNew() const { return m_creatingNew; }
    void setCreatingNew(bool creatingNew) { m_creatingNew = creatingNew; }
    void setCompletionCallback(CompletionCallback callback) { m_completionCallback = std::move(callback); }
    // Both texts are not empty (spaces count).
    bool validated() const { return !m_label.isEmpty() && !m_search.isEmpty(); }

    // The dialog, made on first use ("New Search" or "Edit Search" as its heading).
    QDialog* dialog();
    QLabel* titleTextField() const { return m_title; }
    QLineEdit* labelField() const { return m_labelField; }
    QLineEdit* searchField() const { return m_searchField; }
    QCheckBox* embeddedSwitch() const { return m_embeddedSwitch; }
    QPushButton* okButton() const { return m_okButton; }

    // Shows the sheet window-modal over `window`, which then owns it.
    void presentAsSheet(QWidget* window);

    // OK: hands the values to the callback (while the sheet is still shown), then closes it.
    Q_INVOKABLE void ok(QObject* sender);
    // Closes the sheet without calling back.
    Q_INVOKABLE void cancel(QObject* sender);

signals:
    void labelChanged(const QString& label);
    void searchChanged(const QString& search);
    void embeddedChanged(bool embedded);
    void validatedChanged(bool validated);

private:
    void loadView();
    void dismiss(bool accepted);
    void setTexts(const QString& label, const QString& search);

    QString m_label;
    QString m_search;
    bool m_embedded = false;
    bool m_creatingNew = false;
    CompletionCallback m_completionCallback;
    QPointer<QDialog> m_dialog;
    QLabel* m_title = nullptr;
    QLineEdit* m_labelField = nullptr;
    QLineEdit* m_searchField = nullptr;
    QCheckBox* m_embeddedSwitch = nullptr;
    QPushButton* m_okButton = nullptr;
};
