// Theme packages served by the simulator are real, valid packages.
#include "lmrplatformsimulator.h"
#include "simtestclient.h"

#include <QBuffer>
#include <QImageReader>
#include <QJsonArray>
#include <QRegularExpression>
#include <QtTest>
#include <quazip/JlCompress.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

// Lists the simulator's themes page by page and downloads each package, then checks its contents
// as the client would use them.
class TestSimThemes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void listIsPaged_data();
    void listIsPaged();
    void packagesAreValid_data();
    void packagesAreValid();

private:
    // Returns the themes of one orientation across all pages and stores the number of non-empty
    // pages in *pages. It returns an empty array as soon as any page's result is not 1.
    QJsonArray allThemes(int screen, int *pages);

    // Started once in initTestCase. m_client sends every request to its baseUrl.
    LMRPlatformSimulator m_sim;
    std::unique_ptr<SimTestClient> m_client;
};

void TestSimThemes::initTestCase()
{
    QVERIFY(m_sim.start());
    m_client = std::make_unique<SimTestClient>(m_sim.baseUrl());
}

QJsonArray TestSimThemes::allThemes(int screen, int *pages)
{
    QJsonArray all;
    *pages = 0;
    // At most 19 pages are asked for; the first empty list ends the loop.
    for (int page = 1; page < 20; ++page) {
        const SimTestReply reply =
            m_client->call(QStringLiteral("/pc_live_tool/template_list"), {{"sdkid", "58261"}},
                           QStringLiteral("&page=%1&screen=%2").arg(page).arg(screen).toLatin1());
        // On failure the themes gathered so far are dropped, so listIsPaged's non-empty check
        // fails.
        if (reply.result() != 1)
            return QJsonArray();
        const QJsonArray list = reply.data().toObject().value(QLatin1String("list")).toArray();
        if (list.isEmpty())
            break;
        ++*pages;
        for (const QJsonValue &item : list)
            all.append(item);
    }
    return all;
}

void TestSimThemes::listIsPaged_data()
{
    QTest::addColumn<int>("screen");
    QTest::newRow("landscape") << 0;
    QTest::newRow("portrait") << 1;
}

void TestSimThemes::listIsPaged()
{
    QFETCH(int, screen);
    int pages = 0;
    const QJsonArray themes = allThemes(screen, &pages);
    QVERIFY(!themes.isEmpty());
    QSet<int> ids;
    for (const QJsonValue &value : themes) {
        const QJsonObject theme = value.toObject();
        const QJsonValue id = theme.value(QLatin1String("id"));
        // An id may arrive as a string or as a number; both are read as an int.
        const int number = id.isString() ? id.toString().toInt() : id.toInt();
        QVERIFY(number > 0);
        QVERIFY2(!ids.contains(number), "a theme appears on two pages");
        ids.insert(number);
        QVERIFY(
            theme.value(QLatin1String("cover")).toString().startsWith(QLatin1String("http://127.0.0.1:")));
        QVERIFY(!theme.value(QLatin1String("name")).toString().isEmpty());
    }
    // Only the landscape list is required to span pages, so paging itself gets exercised.
    if (screen == 0)
        QVERIFY2(pages > 1, "the landscape list should need more than one page");
    // The other orientation's themes never show up here.
    int otherPages = 0;
    // 1 - screen swaps 0 and 1, so this reads the other orientation's list.
    for (const QJsonValue &value : allThemes(1 - screen, &otherPages)) {
        const QJsonValue id = value.toObject().value(QLatin1String("id"));
        QVERIFY(!ids.contains(id.isString() ? id.toString().toInt() : id.toInt()));
    }
}

// Makes one row per theme of both orientations, named after the theme. Unlike allThemes, it has no
// page limit and does not check the result code.
void TestSimThemes::packagesAreValid_data()
{
    QTest::addColumn<int>("screen");
    QTest::addColumn<QJsonObject>("theme");
    // The rows keep addresses with this simulator's port, which is why packagesAreValid rewrites
    // them to m_sim's.
    LMRPlatformSimulator sim;
    QVERIFY(sim.start());
    SimTestClient client(sim.baseUrl());
    for (int screen = 0; screen < 2; ++screen) {
        for (int page = 1;; ++page) {
            const QJsonArray list =
                client
                    .call(QStringLiteral("/pc_live_tool/template_list"), {{"sdkid", "58261"}},
                          QStringLiteral("&page=%1&screen=%2").arg(page).arg(screen).toLatin1())
                    .data()
                    .toObject()
                    .value(QLatin1String("list"))
                    .toArray();
            if (list.isEmpty())
                break;
            for (const QJsonValue &item : list)
                QTest::newRow(qPrintable(item.toObject().value(QLatin1String("name")).toString()))
                    << screen << item.toObject();
        }
    }
}

// Returns an empty array when the entry is absent or cannot be opened. The image and JSON checks
// that follow then fail.
static QByteArray entry(QuaZip &zip, const QString &name)
{
    if (!zip.setCurrentFile(name))
        return QByteArray();
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void TestSimThemes::packagesAreValid()
{
    QFETCH(int, screen);
    QFETCH(QJsonObject, theme);
    // Addresses of the list point at this simulator's port; rewrite them to ours.
    auto local = [this](QString url) {
        // Only the scheme, host and port prefix is replaced; the path stays as listed.
        url.replace(QRegularExpression(QStringLiteral("^http://127\\.0\\.0\\.1:\\d+")), m_sim.baseUrl());
        return url;
    };
    const SimTestReply cover = m_client->get(local(theme.value(QLatin1String("cover")).toString()));
    QCOMPARE(cover.status, 200);
    QVERIFY(!QImage::fromData(cover.body).isNull());

    const SimTestReply package = m_client->get(local(theme.value(QLatin1String("file_url")).toString()));
    QCOMPARE(package.status, 200);
    // QTemporaryDir removes the written zip and the unpacked files when it goes out of scope.
    QTemporaryDir dir;
    const QString zipPath = dir.filePath(QStringLiteral("theme.zip"));
    QFile file(zipPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(package.body);
    file.close();

    QuaZip zip(zipPath);
    QVERIFY(zip.open(QuaZip::mdUnzip));
    const QStringList names = zip.getFileNameList();
    // Packages must be flat, with no entry inside a folder.
    for (const QString &name : names)
        QVERIFY2(!name.contains(QLatin1Char('/')), qPrintable(name + " is not at the top level"));
    QVERIFY(names.contains(QStringLiteral("theme.lthm")));
    QVERIFY(names.contains(QStringLiteral("thumb.jpg")));

    QByteArray thumb = entry(zip, QStringLiteral("thumb.jpg"));
    QBuffer thumbBuffer(&thumb);
    QImageReader thumbReader(&thumbBuffer);
    // QImageReader detects the format from the content, so the thumbnail must really be JPEG
    // whatever its name says.
    QCOMPARE(thumbReader.format(), QByteArray("jpeg"));
    QVERIFY(!thumbReader.read().isNull());

    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(entry(zip, QStringLiteral("theme.lthm")), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonObject description = doc.object();
    // The uuid must be exactly 32 lower-case hexadecimal digits.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$"))
                .match(description.value(QLatin1String("uuid")).toString())
                .hasMatch());
    QCOMPARE(description.value(QLatin1String("name")).toString(),
             theme.value(QLatin1String("name")).toString());
    int width = 0, height = 0;
    // The resolution is read as width*height. For example, "1280*720" gives width 1280 and height
    // 720, and sscanf returns 2.
    QCOMPARE(std::sscanf(description.value(QLatin1String("resolution")).toString().toLatin1().constData(),
                         "%d*%d", &width, &height),
             2);
    QVERIFY(width > 0 && height > 0);
    // Portrait themes (screen 1) must be taller than wide, and landscape ones not.
    QCOMPARE(screen == 1, height > width);

    const QJsonArray sources = description.value(QLatin1String("sources")).toArray();
    QVERIFY(!sources.isEmpty());
    QSet<QString> sourceNames;
    int images = 0, texts = 0;
    for (const QJsonValue &value : sources) {
        const QJsonObject source = value.toObject();
        const QString id = source.value(QLatin1String("id")).toString();
        // Only these four source kinds are allowed.
        QVERIFY2(QStringList({"ffmpeg_source", "camera_source", "image_source", "text_source"}).contains(id),
                 qPrintable(id));
        const QString name = source.value(QLatin1String("name")).toString();
        QVERIFY(!name.isEmpty());
        QVERIFY2(!sourceNames.contains(name), "source names must be unique");
        sourceNames.insert(name);
        const QJsonObject frame = source.value(QLatin1String("frame")).toObject();
        // The default of -1 makes a missing x or y fail the range check.
        const int x = frame.value(QLatin1String("x")).toInt(-1),
                  y = frame.value(QLatin1String("y")).toInt(-1);
        const int w = frame.value(QLatin1String("width")).toInt(),
                  h = frame.value(QLatin1String("height")).toInt();
        QVERIFY(x >= 0 && y >= 0 && w > 0 && h > 0);
        // Every frame must lie fully inside the canvas given by the resolution.
        QVERIFY(x + w <= width && y + h <= height);
        const QJsonObject setting = source.value(QLatin1String("setting")).toObject();
        const QJsonArray filters = source.value(QLatin1String("filter")).toArray();
        if (id == QLatin1String("image_source")) {
            ++images;
            const QString input = setting.value(QLatin1String("input_file")).toString();
            // input_file must be one leading slash followed by an entry name. For example,
            // "/bg.png" gives the entry "bg.png" via mid(1).
            QVERIFY2(input.startsWith(QLatin1Char('/')) && input.count(QLatin1Char('/')) == 1,
                     qPrintable(input));
            QVERIFY2(names.contains(input.mid(1)), qPrintable(input + " is not in the package"));
            QVERIFY(!QImage::fromData(entry(zip, input.mid(1))).isNull());
            QCOMPARE(filters.size(), 1);
            QCOMPARE(filters.first().toObject().value(QLatin1String("type")).toString(),
                     QStringLiteral("opacity"));
            // Opacity is a percentage from 0 to 100; a missing value reads as -1 and fails.
            const int opacity = filters.first().toObject().value(QLatin1String("value")).toInt(-1);
            QVERIFY(opacity >= 0 && opacity <= 100);
        } else if (id == QLatin1String("text_source")) {
            ++texts;
            QVERIFY(!setting.value(QLatin1String("textContent")).toString().isEmpty());
            for (const char *colour : {"color", "backgroundColor", "outlineColor"}) {
                const QJsonValue c = setting.value(QLatin1String(colour));
                // Colours are plain numbers within 24 bits, from 0 to 0xFFFFFF.
                QVERIFY2(c.isDouble() && c.toInt() >= 0 && c.toInt() <= 0xFFFFFF, colour);
            }
            QCOMPARE(filters.size(), 1);
            QCOMPARE(filters.first().toObject().value(QLatin1String("type")).toString(),
                     QStringLiteral("scroll"));
            QVERIFY(filters.first().toObject().value(QLatin1String("horizontal")).isDouble());
        }
    }
    // Each package needs at least one image source and one text source.
    QVERIFY(images > 0);
    QVERIFY(texts > 0);
    zip.close();

    // Unpacked the way the client unpacks a download.
    const QStringList extracted = JlCompress::extractDir(zipPath, dir.filePath(QStringLiteral("unpacked")));
    QCOMPARE(extracted.size(), names.size());
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("unpacked/theme.lthm"))));
}

QTEST_GUILESS_MAIN(TestSimThemes)
#include "tst_simthemes.moc"
