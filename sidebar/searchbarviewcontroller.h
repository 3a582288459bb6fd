// The search bar of a document window: the place for the editor's item-path filter.
//
//   - A query typed into the field goes to the editor as its itemPathFilter (with the hoisted and
//     focused items sent back unchanged) when the field sends its action: on Return and after a
//     pause in typing.
//   - A filter the editor takes on any other way is shown in the field, coloured, and brings the
//     bar into view; a "No Matches" label shows while the filter displays nothing. An empty
//     filter clears the field and, with the user default "BHideSearchbarWhenEmpty", hides the
//     bar, but never while the user is editing the field.
//   - The query is coloured by its syntax (ItemPathHighlighter) as it is edited, and tag names
//     complete after "@" from the editor's sidebar (as you type with
//     "BAutocompleteTagsAsYouType").
//   - Tab and Shift-Tab leave the field; Escape in an empty field clears the filter and hides the
//     bar.
//
// The bar (view()) sits in container(), which the window places; the bar is shown and hidden by
// showing and hiding that container. The window hands it the editor and then the style sheet as
// to every holder (propagateOutlineEditor, propagateStyleSheet); it holds the editor strongly.
// Main thread only.
#pragma once

#include "outlineeditor/outlineeditorholdertype.h"
#include "platform/text/textviewdelegate.h"
#include "platform/viewcontroller.h"
#include "sidebar/searchbarsearchfield.h"
#include "style/stylesheetholder.h"
#include "vetch/disposable.h"

#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

class AttributedString;
class VetchScriptContext;

class SearchBarViewController : public platform::ViewController,
                                public OutlineEditorHolderType,
                                public StylesheetHolder,
                                public FirstResponderDelegate,
                                public TextViewDelegate {
    Q_OBJECT
public:
    // The bar colours queries through the editor script of `context` (the application's shared
    // context), which must outlive the controller.
    explicit SearchBarViewController(VetchScriptContext& context, QObject* parent = nullptr);
    ~SearchBarViewController() override;

    // What the window places; it belongs to the controller until it has a parent widget. Once the
    // window has destroyed it, the bar follows no editor any more.
    QWidget* container() const { return m_container; }
    SearchBarSearchField* searchField() const { return m_searchField; }
    QLabel* noMatchesLabel() const { return m_noMatchesLabel; }
    // Whether the container is shown; showing or hiding it leaves the filter alone.
    bool isShown() const;
    void setShown(bool shown);

    // --- OutlineEditorHolderType and StylesheetHolder: each set runs its update, also for the
    // same value or none.
    std::shared_ptr<OutlineEditorType> outlineEditor() const override { return m_outlineEditor; }
    void setOutlineEditor(const std::shared_ptr<OutlineEditorType>& editor) override;
    std::shared_ptr<StyleSheet> styleSheet() const override { return m_styleSheet; }
    void setStyleSheet(const std::shared_ptr<StyleSheet>& styleSheet) override;

    // Sends the query (the empty text removes the filter) to the editor, keeping its hoisted and
    // focused items; nothing without an editor. The bar follows when the editor reports the change.
    void updateJSSearch(const QString& text);
    // Brings bar, field and label in line with the editor's filter.
    void updateSearchFieldVisibility();
    // Colours `textStorage` when given; otherwise colours `string` (none: the field's text) in
    // the field's font and puts it into the field.
    void highlightSearchField(const std::optional<QString>& string, AttributedString* textStorage);

    // --- actions (the window's menu items and the split view reach them by these names)
    // Shows the bar and gives its field the keyboard focus.
    Q_INVOKABLE void beginSearch(QObject* sender);
    // Removes the filter and hides the bar, whatever "BHideSearchbarWhenEmpty" says.
    Q_INVOKABLE void closeSearch(QObject* sender);
    // The field's action: sends the field's text.
    Q_INVOKABLE void searchFieldAction(QObject* sender);

    // --- colours from the style sheet (black, gray and red until a sheet names them)
    QColor searchFieldTextColor() const { return m_textColor; }
    QColor searchFieldSecondaryTextColor() const { return m_secondaryTextColor; }
    QColor searchFieldErrorTextColor() const { return m_errorTextColor; }
    // The field's text at its previous change; kept from one edit to the next.
    const QString& searchFieldEditorString() const { return m_searchFieldEditorString; }
    bool processingAutocomplete() const { return m_processingAutocomplete; }

    // --- FirstResponderDelegate: the field's editing begins and ends with its focus.
    void controlDidBecomeFirstResponder(QWidget* control) override;
    void controlDidResignFirstResponder(QWidget* control) override;

    // --- TextViewDelegate of the field
    bool textViewDoCommand(TextView* view, const QString& command) override;
    void textViewDidChangeText(TextView* view) override;
    QStringList textViewCompletions(TextView* view, const QStringList& words, TextRange range, int* index) override;

private:
    void colourFieldText();
    // The next (or previous) widget of the field's window that takes the focus by Tab.
    void focusNextKeyView(bool forward);

    VetchScriptContext& m_context;
    QPointer<QWidget> m_container;
    QPointer<SearchBarSearchField> m_searchField;
    QPointer<QLabel> m_noMatchesLabel;
    std::optional<Disposable> m_itemPathFilterSubscription;
    bool m_processingAutocomplete = false;
    QString m_searchFieldEditorString;
    QColor m_textColor = Qt::black;
    QColor m_secondaryTextColor = Qt::gray;
    QColor m_errorTextColor = Qt::red;
    std::shared_ptr<OutlineEditorType> m_outlineEditor;
    std::shared_ptr<StyleSheet> m_styleSheet;
};
