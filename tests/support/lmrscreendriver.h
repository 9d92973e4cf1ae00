#pragma once
// The screen of a test's X server as the user sees it, through xdotool (pointer, windows) and
// ImageMagick's import (pixels): for tests that drive a real executable rather than its objects.
#include "lmrtestprocess.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>
#include <QtTest>
#include <algorithm>

class LMRScreenDriver
{
public:
    bool init()
    {
        m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        m_import = QStandardPaths::findExecutable(QStringLiteral("import"));
        return !m_xdotool.isEmpty() && !m_import.isEmpty() && m_shots.isValid();
    }

    // Visible windows with exactly this title: of process `pid`, or whoever runs them (pid 0).
    QStringList windows(const QString &title, qint64 pid = 0) const
    {
        const QStringList search =
            pid > 0 ? QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                  QStringLiteral("--pid"), QString::number(pid)}
                    : QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                  QStringLiteral("--name"), QStringLiteral(".")};
        const QString ids = lmrRunForOutput(m_xdotool, search);
        QStringList named;
        for (const QString &id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (lmrRunForOutput(m_xdotool, {QStringLiteral("getwindowname"), id}) == title)
                named.append(id);
        }
        return named;
    }

    // Titles of the visible windows of process `pid`, to tell what a stuck program shows.
    QStringList titles(qint64 pid) const
    {
        const QString ids =
            lmrRunForOutput(m_xdotool, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--pid"), QString::number(pid)});
        QStringList names;
        for (const QString &id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            names.append(lmrRunForOutput(m_xdotool, {QStringLiteral("getwindowname"), id}));
        return names;
    }

    QString waitForWindow(const QString &title, int timeoutMs, qint64 pid = 0) const
    {
        QStringList found;
        (void)QTest::qWaitFor(
            [&] {
                found = windows(title, pid);
                return !found.isEmpty();
            },
            timeoutMs);
        return found.isEmpty() ? QString() : found.first();
    }

    QRect geometry(const QString &window) const
    {
        const QString shell = lmrRunForOutput(
            m_xdotool, {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
        QMap<QString, int> values;
        for (const QString &line : shell.split(QLatin1Char('\n'))) {
            const int eq = line.indexOf(QLatin1Char('='));
            if (eq > 0)
                values.insert(line.left(eq), line.mid(eq + 1).toInt());
        }
        return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                     values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
    }

    QImage screen() const
    {
        const QString file = m_shots.filePath(QStringLiteral("screen.png"));
        QFile::remove(file);
        lmrRunForOutput(m_import, {QStringLiteral("-window"), QStringLiteral("root"), file}, 30000);
        return QImage(file).convertToFormat(QImage::Format_RGB32);
    }

    // Buttons of one solid fill inside `area` of the screen, as rectangles in screen coordinates,
    // left to right. A button is a solid connected patch of the fill at least `minSize` large (a frame
    // drawn in that colour is a patch too, but a hollow one).
    QList<QRect> buttons(const QRect &area, QRgb fill, const QSize &minSize) const
    {
        const QImage image = screen();
        const QRect bounds = area.intersected(image.rect());
        QVector<bool> seen(image.width() * image.height(), false);
        QList<QRect> found;
        for (int y = bounds.top(); y <= bounds.bottom(); ++y) {
            for (int x = bounds.left(); x <= bounds.right(); ++x) {
                if (seen[y * image.width() + x] || image.pixel(x, y) != fill)
                    continue;
                QRect patch(x, y, 1, 1);
                int pixels = 0;
                QList<QPoint> todo{QPoint(x, y)};
                seen[y * image.width() + x] = true;
                while (!todo.isEmpty()) {
                    const QPoint p = todo.takeLast();
                    ++pixels;
                    patch = patch.united(QRect(p, QSize(1, 1)));
                    const QPoint next[] = {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1),
                                           p - QPoint(0, 1)};
                    for (const QPoint &n : next) {
                        if (!bounds.contains(n) || seen[n.y() * image.width() + n.x()] ||
                            image.pixel(n) != fill)
                            continue;
                        seen[n.y() * image.width() + n.x()] = true;
                        todo.append(n);
                    }
                }
                const bool solid = pixels * 10 >= patch.width() * patch.height() * 6;
                if (solid && patch.width() >= minSize.width() && patch.height() >= minSize.height())
                    found.append(patch);
            }
        }
        std::sort(found.begin(), found.end(),
                  [](const QRect &a, const QRect &b) { return a.left() < b.left(); });
        return found;
    }

    QList<QRect> waitForButtons(const QRect &area, QRgb fill, const QSize &minSize, int count,
                                int timeoutMs) const
    {
        QList<QRect> found;
        (void)QTest::qWaitFor(
            [&] {
                found = buttons(area, fill, minSize);
                return found.size() >= count;
            },
            timeoutMs);
        return found;
    }

    void click(const QPoint &at) const
    {
        lmrRunForOutput(m_xdotool, {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                    QString::number(at.x()), QString::number(at.y())});
        lmrRunForOutput(m_xdotool, {QStringLiteral("click"), QStringLiteral("1")});
    }

    // Keeps what the screen showed, for the one reading a failure (or looking at the program).
    QString saveScreen(const QString &name)
    {
        m_shots.setAutoRemove(false);
        const QString path = m_shots.filePath(name);
        screen().save(path);
        qWarning("screen kept as %s", qPrintable(path));
        return path;
    }

private:
    QString m_xdotool;
    QString m_import;
    QTemporaryDir m_shots;
};
