// Runs a step once, on the next turn of the event loop after a widget's first paint: what can
// wait for the first screen waits for it, and the screen is not kept waiting.
#pragma once

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

class FirstPaint : public QObject {
public:
    // The filter belongs to the widget and goes with it.
    static void after(QWidget* widget, std::function<void()> step) { widget->installEventFilter(new FirstPaint(widget, std::move(step))); }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_step)
            QTimer::singleShot(0, this, std::exchange(m_step, nullptr));
        return false;
    }

private:
    FirstPaint(QObject* parent, std::function<void()> step) : QObject(parent), m_step(std::move(step)) {}

    std::function<void()> m_step;
};
