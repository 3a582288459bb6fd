// Text layer speed: time to first screen for 1k, 100k and 1M lines, one character typed in the
// middle of a 1M-line text with the view's screen redrawn, and paging through 100 screens.
// Run with QT_QPA_PLATFORM=offscreen.
#include "platform/text/layoutmanager.h"
#include "platform/text/textcontainer.h"
#include "platform/text/textstorage.h"
#include "platform/text/textview.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <benchmark/benchmark.h>

namespace {

QString lines(int count)
{
    QString text;
    text.reserve(qsizetype(count) * 32);
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("Line %1 of the generated text\n").arg(i);
    return text;
}

const QString& cachedLines(int count)
{
    static std::map<int, QString> texts;
    auto it = texts.find(count);
    if (it == texts.end())
        it = texts.emplace(count, lines(count)).first;
    return it->second;
}

constexpr qreal ScreenWidth = 800;
constexpr qreal ScreenHeight = 600;

// Lays out and draws the part of the container in `screen`, as a view's paint does.
void drawScreen(LayoutManager& lm, QImage& image, const QRectF& screen)
{
    QPainter painter(&image);
    const TextRange glyphs = lm.glyphRangeForBoundingRect(screen);
    lm.drawBackground(&painter, glyphs, QPointF(0, -screen.top()));
    lm.drawGlyphs(&painter, glyphs, QPointF(0, -screen.top()));
}

// The storage is filled outside the timing: the text arrives from a file before the view
// shows it. Measured: attaching a layout manager and showing the first screen.
void FirstScreen(benchmark::State& state)
{
    TextStorage storage(cachedLines(int(state.range(0))));
    QImage image(int(ScreenWidth), int(ScreenHeight), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        LayoutManager lm;
        TextContainer container(QSizeF(ScreenWidth, TextContainer::UnlimitedHeight));
        lm.addTextContainer(&container);
        lm.setTextStorage(&storage);
        drawScreen(lm, image, QRectF(0, 0, ScreenWidth, ScreenHeight));
        state.counters["laidOut"] = lm.paragraphLayoutCount();
        lm.setTextStorage(nullptr);
    }
}
BENCHMARK(FirstScreen)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// The text view of a 1M-line text scrolled to its middle: typing one character there and
// repainting the view.
void TypeInMiddleOfMillionLines(benchmark::State& state)
{
    TextView view;
    view.resize(int(ScreenWidth), int(ScreenHeight));
    view.setString(cachedLines(1000000));
    const qsizetype middle = view.textStorage()->length() / 2;
    view.setSelectedRange(TextRange(middle, 0));
    view.scrollRangeToVisible(TextRange(middle, 0));
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    view.viewport()->render(&image);
    for (auto _ : state) {
        view.insertText(QStringLiteral("x"));
        view.viewport()->render(&image);
    }
    state.counters["laidOutPerEdit"] = benchmark::Counter(view.layoutManager()->paragraphLayoutCount(), benchmark::Counter::kAvgIterations);
}
BENCHMARK(TypeInMiddleOfMillionLines)->Unit(benchmark::kMicrosecond);

// Paging down through 100 screens of a 1M-line text in the view.
void PageThrough100Screens(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TextView view;
        view.resize(int(ScreenWidth), int(ScreenHeight));
        view.setString(cachedLines(1000000));
        QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        state.ResumeTiming();
        for (int page = 0; page < 100; ++page) {
            view.doCommand(QStringLiteral("pageDown"));
            view.viewport()->render(&image);
        }
    }
}
BENCHMARK(PageThrough100Screens)->Unit(benchmark::kMillisecond);

} // namespace
