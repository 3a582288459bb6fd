// A mutable attributed string: UTF-16 text with runs of attribute dictionaries.
//
// Every attribute read (one attribute, longest effective ranges, enumerations) goes through the
// one virtual attributesAt(), so a subclass that fills attributes on first read sees all of them.
// String questions (characters, substrings, paragraph ranges and enumeration) read characters()
// only and never attributes. characters(), attributesAt(), replaceCharacters() and
// setAttributes() are the primitives a subclass may replace to keep its characters elsewhere.
//
// The characters live in a gap buffer (TextBuffer), so an edit costs what it changes plus the
// distance from the previous edit, never a move of the whole text. The rest of the text layer
// reads them through the string questions (length, characterAt, substring, paragraph ranges);
// string() makes the whole text as one QString, kept until the next change, for the few readers
// that need it so (no edit or layout path calls it).
//
// Indices are QString indices. Out-of-range arguments are clamped and logged, never fatal.
#pragma once

#include "platform/text/attributeruns.h"
#include "platform/text/textbuffer.h"
#include "platform/text/textattributes.h"
#include "platform/text/textrange.h"

#include <QLoggingCategory>
#include <QString>
#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcText)

class AttributedString {
public:
    AttributedString() = default;
    explicit AttributedString(const QString& text, const TextAttributes& attributes = {});
    virtual ~AttributedString() = default;

    // --- primitives
    virtual const TextBuffer& characters() const { return m_characters; }
    virtual TextAttributes attributesAt(qsizetype index, TextRange* effectiveRange = nullptr) const;
    // New characters take the attributes of the first replaced character or, for an insertion,
    // of the character before (the one after at the text's start).
    virtual void replaceCharacters(TextRange range, const QString& text);
    // Room for `count` more characters (see TextBuffer::reserve).
    void reserveCharacters(qsizetype count) { m_characters.reserve(count); }
    // An empty dictionary clears the range's attributes.
    virtual void setAttributes(const TextAttributes& attributes, TextRange range);

    // Grouping of edits; the base only counts. Text storages process edits on the outermost end.
    virtual void beginEditing() { ++m_editingDepth; }
    virtual void endEditing();
    int editingDepth() const { return m_editingDepth; }

    // Which characters end a paragraph. Plain text (the default): "\n", "\r", "\r\n", U+2029
    // and U+0085. LineFeed: "\n" alone, for a text whose lines are records (one outline item a
    // line), where the other ones are characters inside a paragraph. Paragraph ranges, their
    // enumeration, layout and caret moves all follow it.
    enum class ParagraphSeparators { Unicode, LineFeed };
    ParagraphSeparators paragraphSeparators() const { return m_paragraphSeparators; }
    virtual void setParagraphSeparators(ParagraphSeparators separators) { m_paragraphSeparators = separators; }

    // --- string questions (never read attributes)
    qsizetype length() const { return characters().size(); }
    // The whole text in one piece: made on request after a change, so not for edit paths.
    const QString& string() const { return characters().toString(); }
    QChar characterAt(qsizetype index) const;
    QString substring(TextRange range) const;
    // The paragraphs covering `range`, each with its separator.
    TextRange paragraphRange(TextRange range) const;
    // Each paragraph of paragraphRange(range), separator included, without building substrings.
    void enumerateParagraphRanges(TextRange range,
                                  const std::function<void(TextRange, bool& stop)>& block) const;
    bool isParagraphSeparator(QChar c) const
    {
        const char16_t u = c.unicode();
        return u == u'\n'
            || (m_paragraphSeparators == ParagraphSeparators::Unicode && (u == u'\r' || u == 0x2029 || u == 0x0085));
    }
    // Length of the separator ending at `end` (exclusive) of a paragraph: 0, 1 or 2 (\r\n).
    qsizetype separatorLengthBefore(qsizetype end) const;

    // --- attribute reads (all through attributesAt)
    QVariant attributeAt(const QString& name, qsizetype index, TextRange* effectiveRange = nullptr) const;
    TextAttributes longestAttributesAt(qsizetype index, TextRange* longestRange, TextRange rangeLimit) const;
    QVariant longestAttributeAt(const QString& name, qsizetype index, TextRange* longestRange,
                                TextRange rangeLimit) const;
    void enumerateAttributes(TextRange range,
                             const std::function<void(const TextAttributes&, TextRange, bool& stop)>& block) const;
    void enumerateAttribute(const QString& name, TextRange range,
                            const std::function<void(const QVariant&, TextRange, bool& stop)>& block) const;

    // --- attribute changes (built on the primitives)
    virtual void addAttributes(const TextAttributes& attributes, TextRange range);
    void addAttribute(const QString& name, const QVariant& value, TextRange range);
    void removeAttribute(const QString& name, TextRange range);

    // --- conveniences
    void setString(const QString& text) { replaceCharacters(TextRange(0, length()), text); }
    void appendString(const QString& text) { replaceCharacters(TextRange(length(), 0), text); }
    void insertString(const QString& text, qsizetype index) { replaceCharacters(TextRange(index, 0), text); }
    void deleteCharacters(TextRange range) { replaceCharacters(range, QString()); }
    // Inserts or replaces with text carrying its own attribute runs.
    void replaceWithAttributedString(TextRange range, const AttributedString& text);
    AttributedString attributedSubstring(TextRange range) const;
    int runCount() const { return m_runs.runCount(); }

protected:
    // Clamps `range` to the text, logging when it had to.
    TextRange checkedRange(TextRange range, const char* operation) const;
    qsizetype checkedIndex(qsizetype index, const char* operation) const;
    // The stored runs, for subclasses that keep the base's storage.
    const AttributeRuns& runs() const { return m_runs; }

private:
    // The first separator character in [from, to) of `s`, or `to`.
    qsizetype nextSeparator(const TextBuffer& s, qsizetype from, qsizetype to) const;
    // Where the paragraph holding the character before `index` starts.
    qsizetype paragraphStart(const TextBuffer& s, qsizetype index) const;
    // Just past the separator starting at `at`, \r\n kept whole.
    qsizetype separatorEnd(const TextBuffer& s, qsizetype at) const;

    TextBuffer m_characters;
    AttributeRuns m_runs;
    int m_editingDepth = 0;
    ParagraphSeparators m_paragraphSeparators = ParagraphSeparators::Unicode;
};
