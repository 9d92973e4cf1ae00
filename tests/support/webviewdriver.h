#pragma once

// Runs scripts in a web view and clicks its elements with real mouse events.
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

class WebViewDriver
{
public:
    explicit WebViewDriver(QWebEngineView *view) : m_view(view) {}

    QVariant evaluate(const QString &script)
    {
        QVariant result;
        bool done = false;
        m_view->page()->runJavaScript(script, [&](const QVariant &v) {
            result = v;
            done = true;
        });
        (void)QTest::qWaitFor([&done] { return done; }, 10000); // an unfinished script gives an empty value
        return result;
    }

    // A value kept in the page's script context: gone once the view loads another document.
    void setMarker() { evaluate(QStringLiteral("window.lmrMarker = 42; 1")); }
    bool markerStillThere() { return evaluate(QStringLiteral("window.lmrMarker")).toInt() == 42; }

    // Clicks the centre of the element with the id; false when there is no such element.
    bool click(const QString &id)
    {
        const QVariantList xy =
            evaluate(QStringLiteral("(function(){var e=document.getElementById('%1'); if(!e) return [];"
                                    "e.scrollIntoView(); var r=e.getBoundingClientRect();"
                                    "return [r.left + r.width/2, r.top + r.height/2];})()")
                         .arg(id))
                .toList();
        if (xy.size() != 2)
            return false;
        const QPoint at(qRound(xy.at(0).toDouble()), qRound(xy.at(1).toDouble()));
        QWidget *target = m_view->focusProxy() ? m_view->focusProxy() : m_view;
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
        return true;
    }

private:
    QWebEngineView *m_view;
};
