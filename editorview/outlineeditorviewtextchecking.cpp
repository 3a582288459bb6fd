// OutlineEditorView: the text-checking switches kept equal to their user defaults, spelling as
// you type, the substitutions made while typing, the context menu and the refused font and
// colour changes.
#include "editorview/outlineeditorview.h"

#include "platform/actions.h"
#include "platform/menus.h"
#include "platform/text/layoutmanager.h"
#include "platform/text/temporaryattributes.h"
#include "platform/text/textstorage.h"
#include "platform/textchecking/spellchecker.h"
#include "services/defaultskeys.h"
#include "services/userdefaults.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

namespace {
// Marks the paragraphs whose spelling was checked since their last edit.
const QString SpellingChecked = QStringLiteral("QuilletSpellingChecked");

// Gives the translated menu title of each switch; a value outside the listed enumerators yields an
// empty title.
QString switchTitle(TextCheckingSwitch which)
{
    switch (which) {
    case TextCheckingSwitch::SpellingAsYouType: return QObject::tr("Check Spelling While Typing");
    case TextCheckingSwitch::GrammarWithSpelling: return QObject::tr("Check Grammar With Spelling");
    case TextCheckingSwitch::SpellingCorrection: return QObject::tr("Correct Spelling Automatically");
    case TextCheckingSwitch::SmartCopyPaste: return QObject::tr("Smart Copy/Paste");
    case TextCheckingSwitch::SmartQuotes: return QObject::tr("Smart Quotes");
    case TextCheckingSwitch::SmartDashes: return QObject::tr("Smart Dashes");
    case TextCheckingSwitch::DataDetection: return QObject::tr("Data Detectors");
    case TextCheckingSwitch::TextReplacement: return QObject::tr("Text Replacement");
    }
    return QString();
}

// True only for the four font and colour selectors that validateMenuItem disables in plain text.
bool isFontOrColorSelector(const QString& selector)
{
    return selector == QLatin1String("changeFont:") || selector == QLatin1String("changeAttributes:")
        || selector == QLatin1String("changeColor:") || selector == QLatin1String("changeDocumentBackgroundColor:");
}
} // namespace

// Maps each switch to the user-defaults key that stores it, used for reading, writing and
// observing.
const QString& OutlineEditorView::defaultsKey(TextCheckingSwitch which)
{
    switch (which) {
    case TextCheckingSwitch::SpellingAsYouType: return DefaultsKeys::CheckSpellingAsYouType;
    case TextCheckingSwitch::GrammarWithSpelling: return DefaultsKeys::CheckGrammarWithSpelling;
    case TextCheckingSwitch::SpellingCorrection: return DefaultsKeys::CorrectSpellingAutomatically;
    case TextCheckingSwitch::SmartCopyPaste: return DefaultsKeys::SmartCopyPaste;
    case TextCheckingSwitch::SmartQuotes: return DefaultsKeys::SmartQuotes;
    case TextCheckingSwitch::SmartDashes: return DefaultsKeys::SmartDashes;
    case TextCheckingSwitch::DataDetection: return DefaultsKeys::DataDetectors;
    case TextCheckingSwitch::TextReplacement: return DefaultsKeys::TextReplacement;
    }
    Q_UNREACHABLE();
}

// --- the switches

void OutlineEditorView::setUpTextChecking()
{
    // Opening a view only reads the defaults: nothing the user stored is overwritten.
    for (TextCheckingSwitch which : TextCheckingSwitches::all)
        m_textChecking.setValue(which, userDefaults().boolForKey(defaultsKey(which)));
    // A changed default reaches every open view; the view's write-back of a value the defaults
    // already hold stores nothing, which ends the exchange.
    for (TextCheckingSwitch which : TextCheckingSwitches::all)
        userDefaults().observe(defaultsKey(which), this,
                               [this, which] { setTextCheckingEnabled(which, userDefaults().boolForKey(defaultsKey(which))); });
}

void OutlineEditorView::setTextCheckingEnabled(TextCheckingSwitch which, bool on)
{
    // was is read before setValue so that a real change can be told from a repeated value.
    const bool was = m_textChecking.value(which);
    m_textChecking.setValue(which, on);
    // The value the view took decides what is stored.
    const bool taken = m_textChecking.value(which);
    // Writing only on a difference keeps a value that came from the defaults observer from being
    // written straight back.
    if (taken != userDefaults().boolForKey(defaultsKey(which)))
        userDefaults().setBool(taken, defaultsKey(which));
    // Marks are reset only on a real change, so the observer's echo of an unchanged value costs
    // nothing.
    if (taken != was)
        textCheckingChanged(which);
}

void OutlineEditorView::textCheckingChanged(TextCheckingSwitch which)
{
    // Only spelling as you type keeps marks in the text; the other switches leave them alone.
    if (which != TextCheckingSwitch::SpellingAsYouType)
        return;
    if (LayoutManager* lm = layoutManager()) {
        const TextRange all(0, textStorage() ? textStorage()->length() : 0);
        // Clearing both the misspelling marks and the checked marks makes every paragraph count as
        // unchecked, so turning spelling off leaves no underlines and turning it on rechecks text
        // as checkTextInVisibleRect reaches it.
        lm->removeTemporaryAttribute(TemporaryAttribute::SpellingState, all);
        lm->removeTemporaryAttribute(SpellingChecked, all);
    }
    // Repaints so removed underlines disappear at once.
    viewport()->update();
}

// --- spelling

void OutlineEditorView::checkSpellingInRange(TextRange range)
{
    LayoutManager* lm = layoutManager();
    TextStorage* storage = textStorage();
    if (!lm || !storage || range.isEmpty())
        return;
    // A range running past the end is cut to the storage's length before any paragraph lookup.
    range = range.clamped(storage->length());
    const SpellChecker& checker = SpellChecker::shared();
    // Only what was edited since its last check, in whole paragraphs.
    for (const TextRange gap : lm->temporaryAttributes().gaps(SpellingChecked, range)) {
        // Widening each unchecked gap to whole paragraphs keeps a word that crosses the gap's edge
        // from being checked in pieces.
        const TextRange paragraphs = storage->paragraphRange(gap);
        TemporaryAttributes& marks = lm->temporaryAttributes();
        // Old marks in these paragraphs go first, so a word corrected since the last check loses
        // its underline.
        marks.remove(TemporaryAttribute::SpellingState, paragraphs);
        // Word ranges are relative to the paragraph's text: in a paragraph at 40, a misspelling at
        // 5 with length 4 is marked at 45 with length 4.
        for (const TextCheckRange word : checker.misspelledRanges(storage->substring(paragraphs)))
            marks.add(TemporaryAttribute::SpellingState, int(TemporaryAttribute::SpellingFlag),
                      TextRange(paragraphs.location + word.location, word.length));
        // The checked mark lets later calls skip these paragraphs until the mark is removed.
        marks.add(SpellingChecked, true, paragraphs);
    }
}

void OutlineEditorView::checkTextInVisibleRect()
{
    LayoutManager* lm = layoutManager();
    // Does nothing while spelling as you type is off, so no marks build up then.
    if (!lm || !textContainer() || !m_textChecking.value(TextCheckingSwitch::SpellingAsYouType))
        return;
    // The visible rect is in view coordinates; subtracting the container origin puts it into
    // container coordinates for the glyph lookup.
    const TextRange glyphs = lm->glyphRangeForBoundingRect(documentVisibleRect().translated(-textContainerOrigin()),
                                                           textContainer());
    checkSpellingInRange(lm->characterRangeForGlyphRange(glyphs));
}

void OutlineEditorView::moveToBeginningOfDocument(SelectionMove move)
{
    checkTextInVisibleRect();
    TextView::moveToBeginningOfDocument(move);
}

void OutlineEditorView::moveToEndOfDocument(SelectionMove move)
{
    checkTextInVisibleRect();
    TextView::moveToEndOfDocument(move);
}

// --- typing

std::optional<std::pair<TextRange, QString>> OutlineEditorView::substitutionForTyping(const QString& typed) const
{
    TextStorage* storage = textStorage();
    // Returns nothing for empty input or when smart quotes, smart dashes and text replacement are
    // all off.
    if (!storage || typed.isEmpty()
        || !(m_textChecking.value(TextCheckingSwitch::SmartQuotes) || m_textChecking.value(TextCheckingSwitch::SmartDashes)
             || m_textChecking.value(TextCheckingSwitch::TextReplacement)))
        return std::nullopt;
    const TextRange selected = selectedRange();
    // Only the text from the start of the selection's paragraph up to the selection's start is
    // given as context.
    const qsizetype lineStart = storage->paragraphRange(TextRange(selected.location, 0)).location;
    const QString before = storage->substring(TextRange(lineStart, selected.location - lineStart));
    // An empty replacement list means the default replacements are used.
    const std::optional<TextSubstitution> made = TextSubstitutions::substitute(
        before, typed, m_textChecking,
        m_textReplacements.isEmpty() ? TextSubstitutions::defaultReplacements() : m_textReplacements);
    if (!made)
        return std::nullopt;
    // From the substitution's start to the end of what is typed, as one replacement.
    const QString typedLine = before + typed;
    // Worked case: paragraph at 100, caret at 103 after "a -", typed "-", substitution range 2
    // length 2 into R; the line is "a --", nothing follows position 4, so text is R and the range
    // is 102 to 103, replacing the stored dash while the typed one is never inserted; a non-empty
    // selection is also covered, since the range runs to selected.end().
    QString text = made->replacement + typedLine.mid(made->range.end());
    const qsizetype from = lineStart + made->range.location;
    return std::pair(TextRange(from, selected.end() - from), text);
}

// --- context menu

void OutlineEditorView::addSpellingItems(QMenu* menu, qsizetype index)
{
    TextStorage* storage = textStorage();
    // An index outside the text adds nothing.
    if (!storage || index < 0 || index >= storage->length())
        return;
    const TextRange paragraph = storage->paragraphRange(TextRange(index, 0));
    const QString text = storage->substring(paragraph);
    SpellChecker& checker = SpellChecker::shared();
    // Only the one character under the pointer, counted from the paragraph start, is asked about;
    // the first misspelled word found there is the one offered.
    const QList<TextCheckRange> words = checker.misspelledRanges(text, TextCheckRange{index - paragraph.location, 1});
    if (words.isEmpty())
        return;
    const TextRange wordRange(paragraph.location + words.first().location, words.first().length);
    const QString word = storage->substring(wordRange);
    // Everything built here is inserted before the menu's current top entry, so the suggestions, a
    // separator, Learn, Ignore and a closing separator head the menu in that order.
    QAction* first = menu->actions().value(0);
    QList<QAction*> items;
    const QStringList suggestions = checker.suggestions(word);
    for (const QString& suggestion : suggestions) {
        auto* action = new QAction(suggestion, menu);
        // wordRange is captured when the menu is built; the chosen suggestion replaces exactly
        // that range.
        connect(action, &QAction::triggered, this,
                [this, wordRange, suggestion] { insertTextReplacing(suggestion, wordRange); });
        items.append(action);
    }
    // With no suggestions a disabled entry stands in, so the menu still shows that the word was
    // checked.
    if (suggestions.isEmpty()) {
        auto* none = new QAction(tr("No Guesses Found"), menu);
        none->setEnabled(false);
        items.append(none);
    }
    // A learnt or ignored word counts in every view; this view's marks are checked again.
    const auto forget = [this] {
        if (LayoutManager* lm = layoutManager()) {
            lm->removeTemporaryAttribute(SpellingChecked, TextRange(0, textStorage()->length()));
            viewport()->update();
        }
    };
    auto* learn = new QAction(tr("Learn Spelling"), menu);
    learn->setObjectName(QStringLiteral("learnSpelling"));
    connect(learn, &QAction::triggered, this, [word, forget] { SpellChecker::shared().learnWord(word); forget(); });
    auto* ignore = new QAction(tr("Ignore Spelling"), menu);
    ignore->setObjectName(QStringLiteral("ignoreSpelling"));
    connect(ignore, &QAction::triggered, this, [word, forget] { SpellChecker::shared().ignoreWord(word); forget(); });
    auto* separator = new QAction(menu);
    separator->setSeparator(true);
    items << separator << learn << ignore;
    auto* after = new QAction(menu);
    after->setSeparator(true);
    items << after;
    menu->insertActions(first, items);
}

void OutlineEditorView::addTextCheckingMenus(QMenu* menu)
{
    menu->addSeparator();
    QMenu* spelling = menu->addMenu(tr("Spelling and Grammar"));
    QMenu* substitutions = menu->addMenu(tr("Substitutions"));
    for (TextCheckingSwitch which : TextCheckingSwitches::all) {
        // Spelling as you type, grammar and automatic correction go under Spelling and Grammar;
        // every other switch goes under Substitutions.
        const bool isSpelling = which == TextCheckingSwitch::SpellingAsYouType
            || which == TextCheckingSwitch::GrammarWithSpelling || which == TextCheckingSwitch::SpellingCorrection;
        QAction* action = (isSpelling ? spelling : substitutions)->addAction(switchTitle(which));
        action->setObjectName(TextCheckingSwitches::name(which));
        action->setCheckable(true);
        // The check mark shows the value at the time the menu is built.
        action->setChecked(m_textChecking.value(which));
        // Choosing an entry goes through setTextCheckingEnabled, which stores the default and so
        // reaches the other open views too.
        connect(action, &QAction::triggered, this, [this, which](bool on) { setTextCheckingEnabled(which, on); });
    }
}

QMenu* OutlineEditorView::menuForEvent(QContextMenuEvent* event)
{
    QMenu* menu = TextView::menuForEvent(event);
    if (!menu)
        return nullptr;
    // A menu the delegate emptied (over an item's handle) stays empty: no menu shows.
    if (menu->actions().isEmpty())
        return menu;
    // event->pos() is in viewport coordinates and is mapped to the view before the index lookup.
    addSpellingItems(menu, characterIndexForLocalPoint(viewportToView(event->pos()), nullptr));
    addTextCheckingMenus(menu);
    // No font or layout-orientation submenu: the submenu holding either action goes.
    for (const char* selector : {"orderFrontColorPanel:", "changeLayoutOrientation:"}) {
        QAction* found = platform::submenuItemWithAction(menu, QLatin1String(selector));
        if (!found)
            continue;
        // Each menu holding the found action, other than the top menu, is a submenu whose own
        // entry is taken out of every menu that shows it, so the whole submenu disappears while
        // the top menu stays.
        for (QObject* holder : found->associatedObjects()) {
            if (auto* submenu = qobject_cast<QMenu*>(holder); submenu && submenu != menu) {
                QAction* parentItem = submenu->menuAction();
                for (QObject* outer : parentItem->associatedObjects())
                    if (auto* outerMenu = qobject_cast<QMenu*>(outer))
                        outerMenu->removeAction(parentItem);
            }
        }
    }
    return menu;
}

// --- font and colour changes

void OutlineEditorView::changeFont(QObject*)
{
    // Only warns for rich text and stays silent for plain text; the text is never changed either
    // way.
    if (isRichText())
        qCWarning(lcEditorView, "changeFont: font panels are not supported by this text view");
}

void OutlineEditorView::changeAttributes(QObject*)
{
    if (isRichText())
        qCWarning(lcEditorView, "changeAttributes: font panels are not supported by this text view");
}

void OutlineEditorView::changeColor(QObject*)
{
    if (isRichText())
        qCWarning(lcEditorView, "changeColor: colour panels are not supported by this text view");
}

void OutlineEditorView::changeDocumentBackgroundColor(QObject*)
{
    if (isRichText())
        qCWarning(lcEditorView, "changeDocumentBackgroundColor: colour panels are not supported by this text view");
}

bool OutlineEditorView::validateMenuItem(QAction* item)
{
    // Disables a font or colour action only in plain text: changeColor: gives false in plain text,
    // while changeColor: in rich text or any other selector gives true.
    return !(isFontOrColorSelector(platform::actionSelector(item)) && !isRichText());
}
