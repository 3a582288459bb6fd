// Fixtures for the editor's look: an outline editor (over the real editor script, or over the
// stand-in of fakescripteditor.js) laid out by its outline text system, in the test font (the
// application font, which the sheets' "-apple-user" font stands for) with a style sheet of the
// test's own appended to the base sheet.
#pragma once

#include "editortest.h"
#include "testfont.h"

#include "outlineeditor/outlineeditorlayoutmanager.h"
#include "outlineeditor/outlineeditortextcontainer.h"
#include "outlineeditor/outlineeditortextsystem.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

template <class Base>
class TextSystemTest : public Base {
protected:
    void TearDown() override
    {
        system.reset();
        Base::TearDown();
    }

    // The sheet the next editor opens with: the base sheet followed by `less`.
    void useSheet(const QString& less)
    {
        const QString path = m_folder.filePath(QStringLiteral("Test%1.less").arg(++m_sheets));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(less.toUtf8());
        file.close();
        this->styleSheet = StyleSheet::create(QUrl::fromLocalFile(path), *this->context);
        ASSERT_FALSE(this->styleSheet->error()) << this->styleSheet->error()->toString().toStdString();
    }

    // Builds the text system around the open editor, with a container `width` wide, and
    // applies the editor's style to it.
    void layOut(qreal width = 600)
    {
        system = std::make_unique<OutlineEditorTextSystem>(this->editor, QSizeF(width, TextContainer::UnlimitedHeight));
        system->applyComputedStyle();
    }

    OutlineEditorLayoutManager* lm() const { return system->layoutManager(); }
    OutlineEditorTextContainer* container() const { return system->textContainer(); }

    // The paragraphs of the text, each with its line end.
    QList<TextRange> paragraphs() const
    {
        QList<TextRange> list;
        this->storage()->enumerateParagraphRanges(TextRange(0, this->storage()->length()),
                                                  [&list](TextRange p, bool&) { list.append(p); });
        return list;
    }

    // The line fragments of a paragraph, with the glyph range of each.
    QList<std::pair<QRectF, TextRange>> lines(TextRange paragraph) const
    {
        QList<std::pair<QRectF, TextRange>> list;
        for (qsizetype i = paragraph.location; i < paragraph.end();) {
            TextRange line;
            const QRectF rect = lm()->lineFragmentRectForGlyphAtIndex(i, &line);
            list.append({rect, line});
            i = std::max(line.end(), i + 1);
        }
        return list;
    }

    // The caret's x before the character at `index`, in container coordinates.
    qreal caretX(qsizetype index) const { return lm()->boundingRectForGlyphRange(TextRange(index, 0)).x(); }

    std::unique_ptr<OutlineEditorTextSystem> system;

private:
    ApplicationTestFont m_font;
    QTemporaryDir m_folder;
    int m_sheets = 0;
};

using LookTest = TextSystemTest<EditorTest>;
using FakeLookTest = TextSystemTest<FakeEditorTest>;
