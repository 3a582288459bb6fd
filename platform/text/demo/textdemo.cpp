// textdemo: edits a plain text file in the text layer's view.
//
//   textdemo [FILE] [--lines N] [--styled] [--end] [--screenshot OUT.png]
//
// FILE is read as UTF-8 and saved with Ctrl+S. --lines makes an N-line text instead, --styled
// shows the attribute drawing (colours, underlines, strikethrough, a bullet attachment),
// --end scrolls to the end, and --screenshot saves the window once shown and exits.
#include "platform/text/layoutmanager.h"
#include "platform/text/textattachment.h"
#include "platform/text/textstorage.h"
#include "platform/text/textview.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QMainWindow>
#include <QPainter>
#include <QSaveFile>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>

namespace {

// A bullet drawn as text at the baseline, taking its text's width.
class BulletCell : public TextAttachmentCell {
public:
    explicit BulletCell(QFont font) : m_font(std::move(font)) { }
    QRectF cellFrame(TextContainer*, const QRectF&, QPointF, qsizetype) override
    {
        // As wide as an en dash and a space in its font; the height stays 0.
        return QRectF(0, 0, QFontMetricsF(m_font).horizontalAdvance(QStringLiteral("\u2013 ")), 0);
    }
    void draw(QPainter* painter, const QRectF& frame, TextView*, qsizetype, LayoutManager*) override
    {
        painter->setFont(m_font);
        painter->setPen(Qt::darkGray);
        // drawText at a point puts the baseline there, so the frame's top-left is the baseline
        // point.
        painter->drawText(frame.topLeft(), QStringLiteral("\u2013 "));
    }

private:
    QFont m_font;
};

void style(TextView& view)
{
    TextStorage* s = view.textStorage();
    const QString& text = s->string();
    // Styles every occurrence of `word`; searching again from i + 1 also finds overlapping ones.
    auto mark = [&](const QString& word, const TextAttributes& attrs) {
        for (qsizetype i = text.indexOf(word); i >= 0; i = text.indexOf(word, i + 1))
            s->addAttributes(attrs, TextRange(i, word.size()));
    };
    // All marks fall within one editing batch, ended by endEditing below.
    s->beginEditing();
    mark(QStringLiteral("red"), {{TextAttribute::ForegroundColor, QColor(Qt::red)}});
    mark(QStringLiteral("underlined"), {{TextAttribute::Underline, int(UnderlineStyle::Single)}});
    mark(QStringLiteral("double"), {{TextAttribute::Underline, int(UnderlineStyle::Double)},
                                     {TextAttribute::UnderlineColor, QColor(Qt::blue)}});
    mark(QStringLiteral("dotted thick"), {{TextAttribute::Underline, int(UnderlineStyle::Thick | UnderlineStyle::PatternDot)}});
    mark(QStringLiteral("struck"), {{TextAttribute::Strikethrough, int(UnderlineStyle::Single)},
                                     {TextAttribute::StrikethroughColor, QColor(Qt::darkGreen)}});
    mark(QStringLiteral("highlighted"), {{TextAttribute::BackgroundColor, QColor(255, 240, 120)}});
    mark(QStringLiteral("raised"), {{TextAttribute::BaselineOffset, 5.0}});
    mark(QStringLiteral("a link"), {{TextAttribute::Link, QStringLiteral("https://example.invalid")}});
    mark(QStringLiteral("words by word"), {{TextAttribute::Underline, int(UnderlineStyle::Single | UnderlineStyle::ByWord)}});
    // The first search finds the first "- " anywhere; later ones find "- " only at a line start,
    // and `at` skips the newline found with it.
    for (qsizetype i = text.indexOf(QStringLiteral("- ")); i >= 0; i = text.indexOf(QStringLiteral("\n- "), i + 1)) {
        const qsizetype at = text.at(i) == u'\n' ? i + 1 : i;
        // Each bullet gets an attachment of its own, owning a cell with the view's font, on its
        // dash character.
        auto bullet = QSharedPointer<TextAttachment>::create(std::make_unique<BulletCell>(view.font()));
        s->addAttribute(TextAttribute::Attachment, TextAttachment::toVariant(bullet), TextRange(at, 1));
    }
    s->endEditing();
}

const char* const sample =
    "The text layer's demo.\n"
    "Some red words, underlined words, double underlines, dotted thick ones, struck text,\n"
    "highlighted text, raised text, a link and words by word underlined.\n"
    "- a task whose bullet is an attachment drawn by its cell, with a long line that wraps around\n"
    "- another task\n"
    "\tA tab, and a line\u2028broken by a line separator.\n"
    "Surrogate pairs \U0001F600 and combining marks e\u0301 stay whole.\n";

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("A UTF-8 text file to edit."));
    parser.addOption({QStringLiteral("lines"), QStringLiteral("Make a text of N lines."), QStringLiteral("N")});
    parser.addOption({QStringLiteral("styled"), QStringLiteral("Show attribute drawing.")});
    parser.addOption({QStringLiteral("end"), QStringLiteral("Scroll to the end.")});
    parser.addOption({QStringLiteral("screenshot"), QStringLiteral("Save the window to a PNG and exit."), QStringLiteral("png")});
    parser.addHelpOption();
    parser.process(app);

    QString path = parser.positionalArguments().value(0);
    QString text = QString::fromUtf8(sample);
    // --lines wins over a file; a count that does not parse gives 0, so an empty text.
    if (parser.isSet(QStringLiteral("lines"))) {
        const int n = parser.value(QStringLiteral("lines")).toInt();
        text.clear();
        for (int i = 0; i < n; ++i)
            text += QStringLiteral("Line %1 of the generated text\n").arg(i);
    } else if (!path.isEmpty()) {
        QFile file(path);
        // A path that does not exist is not an error: the sample text is shown and Ctrl+S creates
        // the file.
        if (file.open(QIODevice::ReadOnly))
            text = QString::fromUtf8(file.readAll());
        else if (file.exists())
            qWarning("textdemo: cannot read %s", qPrintable(path));
    }

    QMainWindow window;
    auto* view = new TextView(&window);
    view->setTextContainerInset(QSizeF(8, 8));
    window.setCentralWidget(view);
    window.resize(640, 420);
    // Times setString up to the grab below, i.e. the first screen.
    QElapsedTimer timer;
    timer.start();
    view->setString(text);
    // Styled on request, or by default when the sample text is shown.
    if (parser.isSet(QStringLiteral("styled")) || (path.isEmpty() && !parser.isSet(QStringLiteral("lines"))))
        style(*view);
    window.show();
    if (parser.isSet(QStringLiteral("end")))
        view->doCommand(QStringLiteral("moveToEndOfDocument"));
    view->setFocus();
    // Rendering the view now makes the time and the paragraph count cover the first screen's
    // layout.
    view->grab();
    window.statusBar()->showMessage(QStringLiteral("%1 characters, first screen in %2 ms, %3 paragraphs laid out")
                                        .arg(view->textStorage()->length())
                                        .arg(timer.elapsed())
                                        .arg(view->layoutManager()->paragraphLayoutCount()));

    auto* save = new QShortcut(QKeySequence::Save, &window);
    // Captures main's locals by reference; they live until exec returns.
    QObject::connect(save, &QShortcut::activated, &window, [&] {
        if (path.isEmpty())
            return;
        QSaveFile out(path);
        // QSaveFile writes aside and replaces the file only on commit, so a failure at any step
        // leaves the old file and reports it.
        if (out.open(QIODevice::WriteOnly) && out.write(view->string().toUtf8()) >= 0 && out.commit())
            window.statusBar()->showMessage(QStringLiteral("Saved %1").arg(path), 3000);
        else
            window.statusBar()->showMessage(QStringLiteral("Could not save %1").arg(path));
    });

    if (parser.isSet(QStringLiteral("screenshot"))) {
        const QString out = parser.value(QStringLiteral("screenshot"));
        // Runs 300 ms into the event loop, once the window has been shown, then quits; `out` is
        // copied since the lambda outlives this block.
        QTimer::singleShot(300, &window, [&, out] {
            window.grab().save(out);
            app.quit();
        });
    }
    return app.exec();
}
