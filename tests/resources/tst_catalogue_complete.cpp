// Every text our classes pass through tr() has a Chinese translation in the program catalogue, in the
// context of the class that shows it. The texts are extracted from the sources with lupdate at test time,
// so a text added without its catalogue entry fails here.
#include <QDir>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

struct Message
{
    QString context;
    QString source;
    QString comment;
    bool numerus = false;
};

QString sourceDir()
{
    return QString::fromLocal8Bit(qgetenv("LMR_SOURCE_DIR"));
}

// Messages of a .ts file; translations are ignored.
QVector<Message> readTs(const QString &path, QString *error)
{
    QVector<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return messages;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Message current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            if (xml.isEndElement() && xml.name() == QLatin1String("message"))
                messages.append(current);
            continue;
        }
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            current = Message{context, QString(), QString(),
                              xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes")};
        } else if (xml.name() == QLatin1String("source")) {
            current.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("comment")) {
            current.comment = xml.readElementText();
        }
    }
    if (xml.hasError())
        *error = QStringLiteral("%1: %2").arg(path, xml.errorString());
    return messages;
}

// Classes (and tr-function holders) declared in a source tree; these are the contexts that are ours.
QSet<QString> declaredClasses(const QString &root)
{
    static const QRegularExpression declaration(
        QStringLiteral(R"((?:\b(?:class|struct)\s+(?:[A-Z_]+_EXPORT\s+)?([A-Za-z_]\w*)\s*(?:final\s*)?[:{])|)"
                       R"((?:Q_DECLARE_TR_FUNCTIONS\s*\(\s*(\w+)\s*\))|(?:<class>(\w+)</class>))"));
    QSet<QString> classes;
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp"), QStringLiteral("*.ui")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        auto matches = declaration.globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch m = matches.next();
            for (int group = 1; group <= 3; ++group) {
                if (!m.captured(group).isEmpty())
                    classes.insert(m.captured(group));
            }
        }
    }
    return classes;
}

// Qt's own classes: their texts come from Qt's catalogue. QObject and the application classes are no
// class that shows anything, so a text there sits in the wrong context.
bool isQtContext(const QString &context)
{
    static const QSet<QString> generic = {QStringLiteral("QObject"), QStringLiteral("QCoreApplication"),
                                          QStringLiteral("QGuiApplication"), QStringLiteral("QApplication")};
    return context.size() > 1 && context.at(0) == QLatin1Char('Q') && context.at(1).isUpper() &&
           !generic.contains(context);
}

class Catalogue
{
public:
    bool load(QString *error)
    {
        if (!m_program.load(QStringLiteral(":/translation/lumoraassistant_zh.qm"))) {
            *error = QStringLiteral("the program catalogue is missing");
            return false;
        }
        // The catalogue files, to name where a text sits when it is looked for in another context.
        const QDir parts(sourceDir() + QStringLiteral("/resources/translation/zh"));
        const QStringList files = parts.entryList({QStringLiteral("*.ts")}, QDir::Files, QDir::Name);
        if (files.isEmpty()) {
            *error = QStringLiteral("no catalogue files in %1").arg(parts.path());
            return false;
        }
        for (const QString &name : files) {
            const QVector<Message> messages = readTs(parts.filePath(name), error);
            if (!error->isEmpty())
                return false;
            for (const Message &m : messages)
                m_contextsOf[m.source].append(m.context);
        }
        return true;
    }

    bool translated(const Message &m) const
    {
        const QByteArray comment = m.comment.toUtf8();
        return !m_program
                    .translate(m.context.toUtf8().constData(), m.source.toUtf8().constData(),
                               comment.isEmpty() ? nullptr : comment.constData(), m.numerus ? 1 : -1)
                    .isEmpty();
    }

    QStringList contextsOf(const QString &source) const { return m_contextsOf.value(source); }

private:
    QTranslator m_program;
    QHash<QString, QStringList> m_contextsOf;
};

// Extracts the texts of one folder and lists what is missing, grouped by context.
QStringList problemsIn(const QString &folder, const QSet<QString> &ourClasses, const Catalogue &catalogue)
{
    QTemporaryDir work;
    if (!work.isValid())
        return {QStringLiteral("no temporary folder")};
    const QString ts = work.filePath(QStringLiteral("extracted.ts"));
    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(LMR_LUPDATE),
                  {QStringLiteral("-silent"), QStringLiteral("-no-obsolete"), QStringLiteral("-locations"),
                   QStringLiteral("none"), folder, QStringLiteral("-ts"), ts});
    if (!lupdate.waitForFinished(120000) || lupdate.exitStatus() != QProcess::NormalExit ||
        lupdate.exitCode() != 0)
        return {QStringLiteral("lupdate failed on %1: %2")
                    .arg(folder, QString::fromLocal8Bit(lupdate.readAll()))};
    if (!QFileInfo::exists(ts)) // lupdate writes nothing for a folder without texts
        return {};

    QString error;
    const QVector<Message> messages = readTs(ts, &error);
    if (!error.isEmpty())
        return {error};

    QMap<QString, QStringList> missing; // context -> texts
    for (const Message &m : messages) {
        if (!ourClasses.contains(m.context)) {
            if (!isQtContext(m.context))
                missing[m.context].append(
                    QStringLiteral("\"%1\" (no class of ours is named \"%2\")").arg(m.source, m.context));
            continue;
        }
        if (catalogue.translated(m))
            continue;
        QString entry = QStringLiteral("\"%1\"").arg(m.source);
        if (!m.comment.isEmpty())
            entry += QStringLiteral(" [%1]").arg(m.comment);
        const QStringList elsewhere = catalogue.contextsOf(m.source);
        if (!elsewhere.isEmpty())
            entry += QStringLiteral(" (catalogue has it in %1)").arg(elsewhere.join(QStringLiteral(", ")));
        missing[m.context].append(entry);
    }

    QStringList problems;
    for (auto it = missing.cbegin(); it != missing.cend(); ++it)
        problems.append(QStringLiteral("%1: %2").arg(it.key(), it.value().join(QStringLiteral("; "))));
    return problems;
}

// The folders whose windows and services show texts: the fixed layers and every window folder under
// ui/ (and theme/), so a new window folder is checked without being listed here.
QStringList sourceFolders()
{
    QStringList folders = {QStringLiteral("app"),     QStringLiteral("appcore"), QStringLiteral("engine"),
                           QStringLiteral("widgets"), QStringLiteral("api"),     QStringLiteral("netcheck"),
                           QStringLiteral("message"), QStringLiteral("tools")};
    // lupdate reads a folder with its subfolders.
    const QDir ui(sourceDir() + QStringLiteral("/ui"));
    for (const QString &window : ui.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        folders << QStringLiteral("ui/") + window;
    if (QFileInfo(sourceDir() + QStringLiteral("/theme")).isDir())
        folders << QStringLiteral("theme");
    folders.sort();
    return folders;
}

} // namespace

class TestCatalogueComplete : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyTextIsTranslated_data();
    void everyTextIsTranslated();
    void untranslatedAndMisplacedTextsAreReported();

private:
    Catalogue m_catalogue;
    QSet<QString> m_classes;
};

void TestCatalogueComplete::initTestCase()
{
    Q_INIT_RESOURCE(lmrresources);
    QVERIFY2(!sourceDir().isEmpty(), "LMR_SOURCE_DIR is not set");
    QString error;
    QVERIFY2(m_catalogue.load(&error), qPrintable(error));
    for (const QString &folder : sourceFolders())
        m_classes.unite(declaredClasses(sourceDir() + QLatin1Char('/') + folder));
}

void TestCatalogueComplete::everyTextIsTranslated_data()
{
    QTest::addColumn<QString>("folder");
    for (const QString &folder : sourceFolders())
        QTest::newRow(qPrintable(folder)) << folder;
}

void TestCatalogueComplete::everyTextIsTranslated()
{
    QFETCH(QString, folder);
    const QString path = sourceDir() + QLatin1Char('/') + folder;
    QVERIFY2(QFileInfo(path).isDir(), qPrintable(path));
    const QStringList problems = problemsIn(path, m_classes, m_catalogue);
    QVERIFY2(problems.isEmpty(),
             qPrintable(QStringLiteral("texts without a translation in the catalogue, by context:\n  ") +
                        problems.join(QStringLiteral("\n  "))));
}

void TestCatalogueComplete::untranslatedAndMisplacedTextsAreReported()
{
    // A folder with one text of each kind: translated, untranslated, in another class's context,
    // in a context that is no class, and Qt's own.
    QTemporaryDir fixture;
    QVERIFY(fixture.isValid());
    QFile source(fixture.filePath(QStringLiteral("fixture.cpp")));
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write(R"(#include <QObject>
class LMRAlertDialog : public QObject
{
    Q_OBJECT
    void texts()
    {
        tr("OK");
        tr("Nobody translated this");
    }
};
class FixtureWindow : public QObject
{
    Q_OBJECT
    void texts() { tr("Cancel"); }
};
void loose()
{
    QObject::tr("Loose text");
    QCoreApplication::translate("QDialogButtonBox", "Qt's own");
}
)");
    source.close();

    QSet<QString> classes = m_classes;
    classes.unite(declaredClasses(fixture.path()));
    const QString report = problemsIn(fixture.path(), classes, m_catalogue).join(QLatin1Char('\n'));

    QVERIFY2(report.contains(QStringLiteral("LMRAlertDialog: \"Nobody translated this\"")),
             qPrintable(report));
    QVERIFY2(!report.contains(QStringLiteral("\"OK\"")), qPrintable(report));
    QVERIFY2(report.contains(QStringLiteral("FixtureWindow: \"Cancel\" (catalogue has it in ")),
             qPrintable(report));
    QVERIFY2(report.contains(QStringLiteral("\"Loose text\" (no class of ours is named \"QObject\")")),
             qPrintable(report));
    QVERIFY2(!report.contains(QStringLiteral("Qt's own")), qPrintable(report));
}

QTEST_GUILESS_MAIN(TestCatalogueComplete)
#include "tst_catalogue_complete.moc"
