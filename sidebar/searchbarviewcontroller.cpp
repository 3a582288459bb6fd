/*
 * Builds the search bar and keeps the editor's item-path filter and the field in step. The field's
 * action goes through updateJSSearch into the editor's state, and the editor's filter change comes
 * back through the subscription to updateSearchFieldVisibility. That shows the bar, puts the
 * coloured filter in the field and toggles "No Matches". As the field's text and focus delegate,
 * the controller recolours on each change or focus change, completes @-tags and handles Tab and
 * Escape. setStyleSheet supplies the colours the highlighting uses.
 */
#include "sidebar/searchbarviewcontroller.h"

#include "outlineeditor/outlineeditortype.h"
#include "outlineeditor/outlinesidebartype.h"
#include "platform/text/attributedstring.h"
#include "platform/text/textstorage.h"
#include "services/defaultskeys.h"
#include "services/userdefaults.h"
#include "sidebar/itempathhighlighter.h"
#include "style/computedstyle.h"
#include "style/stylesheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// These are the style element and colour keys read in setStyleSheet.
const QString StyleElement = QStringLiteral("searchbar");
const QString SecondaryTextColor = QStringLiteral("secondary-text-color");
const QString ErrorTextColor = QStringLiteral("error-text-color");
const QString PlaceholderColor = QStringLiteral("placeholder-color");

} // namespace

SearchBarViewController::SearchBarViewController(VetchScriptContext& context, QObject* parent)
    : platform::ViewController(parent), m_context(context)
{
    // The bar row is the controller's view, but setShown hides and shows the container around it.
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("searchBar"));
    m_searchField = new SearchBarSearchField(bar);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setPlaceholderString(tr("Search"));
    m_searchField->setDelegate(this);
    m_searchField->setFirstResponderDelegate(this);
    connect(m_searchField, &SearchBarSearchField::action, this, [this] { searchFieldAction(m_searchField); });
    m_noMatchesLabel = new QLabel(tr("No Matches"), bar);
    m_noMatchesLabel->setObjectName(QStringLiteral("noMatchesLabel"));
    m_noMatchesLabel->hide();
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 2, 6, 2);
    row->addWidget(m_searchField, 1);
    row->addWidget(m_noMatchesLabel);

    m_container = new QWidget;
    m_container->setObjectName(QStringLiteral("searchBarContainer"));
    auto* column = new QVBoxLayout(m_container);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(bar);
    setView(bar);
    // A window that takes the bar away ends what would reach the bar's widgets.
    connect(m_container, &QObject::destroyed, this, [this] {
        if (m_itemPathFilterSubscription)
            m_itemPathFilterSubscription->dispose();
        m_itemPathFilterSubscription.reset();
    });
}

SearchBarViewController::~SearchBarViewController()
{
    // The field is owned by the widget tree and may outlive this controller, so both delegate
    // pointers to it are cleared. The container is deleted here only if no window has taken it as
    // a child; otherwise its parent owns it.
    if (m_itemPathFilterSubscription)
        m_itemPathFilterSubscription->dispose();
    if (m_searchField) {
        m_searchField->setDelegate(nullptr);
        m_searchField->setFirstResponderDelegate(nullptr);
    }
    if (m_container && !m_container->parentWidget())
        delete m_container;
}

bool SearchBarViewController::isShown() const
{
    return m_container && !m_container->isHidden();
}

void SearchBarViewController::setShown(bool shown)
{
    m_container->setHidden(!shown);
}

// --- holders

void SearchBarViewController::setOutlineEditor(const std::shared_ptr<OutlineEditorType>& editor)
{
    // The old editor's subscription is dropped first, so it no longer calls in. With the container
    // gone, no new subscription is made. The callback guards with a QPointer, since it may run
    // after the controller is destroyed.
    if (m_itemPathFilterSubscription)
        m_itemPathFilterSubscription->dispose();
    m_itemPathFilterSubscription.reset();
    m_outlineEditor = editor;
    if (!m_container)
        return;
    if (editor) {
        const QPointer<SearchBarViewController> self(this);
        m_itemPathFilterSubscription = editor->onDidChangeItemPathFilter([self] {
            if (self)
                self->updateSearchFieldVisibility();
        });
    }
    // Brings the bar in line with the new editor's filter at once, without waiting for a change.
    updateSearchFieldVisibility();
}

void SearchBarViewController::setStyleSheet(const std::shared_ptr<StyleSheet>& styleSheet)
{
    m_styleSheet = styleSheet;
    if (!styleSheet)
        return;
    // Each colour falls back to the value already held when the style gives none.
    const ComputedStyle& style = styleSheet->computedStyle(styleSheet->computedStyleKeyPath(StyleElement));
    // A default palette has nothing of its own: the container then follows the window.
    m_container->setPalette(style.appearance().value_or(QPalette()));
    m_textColor = style.color(TextAttribute::ForegroundColor).value_or(m_textColor);
    m_secondaryTextColor = style.color(SecondaryTextColor).value_or(m_secondaryTextColor);
    m_errorTextColor = style.color(ErrorTextColor).value_or(m_errorTextColor);
    m_searchField->setTextColor(m_textColor);
    m_searchField->setInsertionPointColor(m_textColor);
    // The row's background is painted only when the style gives one.
    if (const std::optional<QColor> background = style.color(TextAttribute::BackgroundColor)) {
        QPalette palette = view()->palette();
        palette.setColor(QPalette::Window, *background);
        view()->setPalette(palette);
        view()->setAutoFillBackground(true);
    }
    // The current text is recoloured with the new colours. The placeholder keeps its string but
    // takes the style's placeholder colour, or gray.
    highlightSearchField(std::nullopt, nullptr);
    const QColor placeholderColor = style.color(PlaceholderColor).value_or(QColor(Qt::gray));
    m_searchField->setPlaceholderAttributedString(AttributedString(
        m_searchField->placeholderString(),
        {{TextAttribute::Font, m_searchField->font()}, {TextAttribute::ForegroundColor, placeholderColor}}));
}

// --- the filter

void SearchBarViewController::updateJSSearch(const QString& text)
{
    if (!m_outlineEditor)
        return;
    // The hoisted and focused items are kept, and only the search text changes. Without an editor
    // nothing happens.
    m_outlineEditor->setEditorState({m_outlineEditor->hoistedItem(), m_outlineEditor->focusedItem(), text});
}

void SearchBarViewController::updateSearchFieldVisibility()
{
    if (m_outlineEditor) {
        // A non-empty filter shows the bar and puts the filter text, coloured, in the field. "No
        // Matches" shows when the editor has no first displayed item.
        const QString filter = m_outlineEditor->itemPathFilter();
        if (!filter.isEmpty()) {
            setShown(true);
            highlightSearchField(filter, nullptr);
            m_noMatchesLabel->setHidden(m_outlineEditor->firstDisplayedItem().has_value());
            return;
        }
    }
    // The user may be typing a new query: an empty filter leaves the field alone then.
    if (m_searchField->isEditing())
        return;
    // An empty filter while the field is not being edited clears the field and the label. The bar
    // hides only when the HideSearchbarWhenEmpty preference is set.
    m_noMatchesLabel->hide();
    m_searchField->setStringValue(QString());
    if (userDefaults().boolForKey(DefaultsKeys::HideSearchbarWhenEmpty))
        setShown(false);
}

void SearchBarViewController::highlightSearchField(const std::optional<QString>& string, AttributedString* textStorage)
{
    // Given a storage, it is coloured in place and copied into the field only when it is not the
    // field's own. Otherwise a new text is built from the string, or from the field's current
    // text, and set. Because setAttributedStringValue keeps the caret when the characters match,
    // recolouring never moves it.
    if (textStorage) {
        ItemPathHighlighter::highlightItemPathSyntax(*textStorage, m_textColor, m_secondaryTextColor,
                                                     m_errorTextColor, m_context);
        if (textStorage != m_searchField->textStorage())
            m_searchField->setAttributedStringValue(*textStorage);
        return;
    }
    AttributedString text(string.value_or(m_searchField->stringValue()), {{TextAttribute::Font, m_searchField->font()}});
    ItemPathHighlighter::highlightItemPathSyntax(text, m_textColor, m_secondaryTextColor, m_errorTextColor, m_context);
    m_searchField->setAttributedStringValue(text);
}

void SearchBarViewController::colourFieldText()
{
    highlightSearchField(std::nullopt, m_searchField->textStorage());
}

// --- actions

void SearchBarViewController::beginSearch(QObject*)
{
    setShown(true);
    if (m_searchField->window())
        m_searchField->setFocus(Qt::ShortcutFocusReason);
}

void SearchBarViewController::closeSearch(QObject*)
{
    updateJSSearch(QString());
    setShown(false);
}

void SearchBarViewController::searchFieldAction(QObject*)
{
    updateJSSearch(m_searchField->stringValue());
}

// --- the field's editing

void SearchBarViewController::controlDidBecomeFirstResponder(QWidget* control)
{
    if (control != m_searchField)
        return;
    // While editing, '@' is given as the field's lead extension character. Both completion paths
    // below look for a range starting with '@'.
    m_searchField->setWordRangeLeadExtensionCharacters(QStringLiteral("@"));
    ItemPathHighlighter::prepare(m_context);
    colourFieldText();
    m_searchField->setInsertionPointColor(m_textColor);
}

void SearchBarViewController::controlDidResignFirstResponder(QWidget* control)
{
    if (control != m_searchField)
        return;
    m_searchField->setWordRangeLeadExtensionCharacters(QString());
    colourFieldText();
    m_searchField->setInsertionPointColor(m_textColor);
}

void SearchBarViewController::textViewDidChangeText(TextView* view)
{
    if (view != m_searchField)
        return;
    const QString text = m_searchField->stringValue();
    // Only typing that lengthens the text completes: deleting never does, nor does inserting
    // a chosen completion.
    if (userDefaults().boolForKey(DefaultsKeys::AutocompleteTagsAsYouType) && !m_processingAutocomplete
        && m_searchField->isTyping() && text.size() > m_searchFieldEditorString.size()) {
        const TextRange range = m_searchField->rangeForUserCompletion();
        if (!range.isNotFound() && text.mid(range.location, range.length).startsWith(u'@')) {
            // complete() can change the text and call back in here. The flag stops that inner call
            // from starting another completion.
            m_processingAutocomplete = true;
            m_searchField->complete();
            m_processingAutocomplete = false;
        }
    }
    // The text is kept for the next length comparison, and recolouring follows every change.
    m_searchFieldEditorString = text;
    colourFieldText();
}

QStringList SearchBarViewController::textViewCompletions(TextView* view, const QStringList& words, TextRange range, int*)
{
    // Tags are offered only for a range starting with '@' while the editor has a sidebar.
    // Otherwise the field's own word list comes back.
    if (!view->textStorage() || !m_outlineEditor)
        return words;
    const QString partial = view->textStorage()->substring(range);
    OutlineSidebarType* sidebar = m_outlineEditor->outlineSidebar();
    if (!partial.startsWith(u'@') || !sidebar)
        return words;
    return sidebar->getAutocompleteTagsForPartialTag(partial);
}

bool SearchBarViewController::textViewDoCommand(TextView* view, const QString& command)
{
    if (view != m_searchField)
        return false;
    // Tab and Backtab move focus rather than insert. Escape on an empty field clears the editor's
    // search and hides the bar. Escape with text returns false, so the field's cancelOperation
    // clears it instead.
    if (command == QLatin1String("insertTab") || command == QLatin1String("insertBacktab")) {
        focusNextKeyView(command == QLatin1String("insertTab"));
        return true;
    }
    if (command == QLatin1String("cancelOperation") && m_searchField->stringValue().isEmpty()) {
        updateJSSearch(QString());
        setShown(false);
        return true;
    }
    return false;
}

void SearchBarViewController::focusNextKeyView(bool forward)
{
    QWidget* field = m_searchField;
    QWidget* window = field->window();
    // The focus chain is walked in the chosen direction until it returns to the field. The first
    // widget in the same window that takes tab focus, is enabled and visible, and has no focus
    // proxy gets the focus. If none qualifies, focus stays where it is.
    for (QWidget* w = forward ? field->nextInFocusChain() : field->previousInFocusChain(); w && w != field;
         w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (w->window() == window && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(window)
            && !w->focusProxy()) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}
