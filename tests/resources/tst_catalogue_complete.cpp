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

// One text as lupdate lists it: the context it is translated in, its English source, the
// disambiguating comment that must match the catalogue's, and whether it has plural forms.
struct Message
{
    QString context;
    QString source;
    QString comment;
    // Set from numerus="yes" on the message element; translated() then asks with n = 1 so a plural
    // entry can be found.
    bool numerus = false;
};

// Root of the source tree, taken from the environment; it is empty when the variable is unset,
// which initTestCase rejects before any path is built from it.
QString sourceDir()
{
    return QString::fromLocal8Bit(qgetenv("LMR_SOURCE_DIR"));
}

// Messages of a .ts file; translations are ignored.
QVector<Message> readTs(const QString &path, QString *error)
{
    QVector<Message> messages;
    QFile file(path);
    // On failure, *error is set and an empty list returned. Callers test the error, not the list,
    // because a readable file may hold no messages.
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return messages;
    }
    QXmlStreamReader xml(&file);
    QString context;
    // Reused across messages: each message start tag resets it with the context from the last name
    // element, its source and comment children fill it, and it is appended only at the message end
    // tag, so each message is recorded once and complete.
    Message current;
    while (!xml.atEnd()) {
        xml.readNext();
        // readElementText consumes up to its element's end tag, so the end tags of name, source
        // and comment never reach here; only message and context end tags do.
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
    // An XML error ends the loop through atEnd; the messages read so far are still returned
    // alongside the error.
    if (xml.hasError())
        *error = QStringLiteral("%1: %2").arg(path, xml.errorString());
    return messages;
}

// Classes (and tr-function holders) declared in a source tree; these are the contexts that are ours.
QSet<QString> declaredClasses(const QString &root)
{
    // Three alternatives, one capture each: a class or struct definition, optionally with an
    // upper-case *_EXPORT macro and final, followed by : or {, so a forward declaration "class X;"
    // does not match; a Q_DECLARE_TR_FUNCTIONS holder; and a Designer form's <class> element. For
    // "class LMR_EXPORT MainDialog final : public QDialog" group 1 captures MainDialog.
    static const QRegularExpression declaration(
        QStringLiteral(R"((?:\b(?:class|struct)\s+(?:[A-Z_]+_EXPORT\s+)?([A-Za-z_]\w*)\s*(?:final\s*)?[:{])|)"
                       R"((?:Q_DECLARE_TR_FUNCTIONS\s*\(\s*(\w+)\s*\))|(?:<class>(\w+)</class>))"));
    QSet<QString> classes;
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp"), QStringLiteral("*.ui")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // An unreadable file is skipped, so its classes are absent from the set and their texts
        // are reported as belonging to no class of ours.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        auto matches = declaration.globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch m = matches.next();
            // Only the alternative that matched fills its group, the others capture empty, so
            // scanning all three needs no check of which one matched.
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
    // A capital Q followed by another capital letter marks Qt's classes, so QLineEdit and
    // QDialogButtonBox qualify while "Quick" or a lone "Q" do not; the four generic contexts are
    // excluded and therefore get reported.
    return context.size() > 1 && context.at(0) == QLatin1Char('Q') && context.at(1).isUpper() &&
           !generic.contains(context);
}

// Wraps the compiled program catalogue for lookups, plus an index from each source text to every
// context the .ts files list it in; load() must succeed before the other methods give useful
// answers.
class Catalogue
{
public:
    // The .qm resource answers translated() and translation(); the .ts files under the source tree
    // only feed the index used to name other contexts in reports. Loading stops at the first
    // missing or unreadable file.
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
        // The caller passes an empty error and readTs writes it only on failure, so a non-empty
        // error after any file ends loading with that message.
        for (const QString &name : files) {
            const QVector<Message> messages = readTs(parts.filePath(name), error);
            if (!error->isEmpty())
                return false;
            // Each listing is appended, so a text in several contexts, or repeated in one, may
            // appear more than once.
            for (const Message &m : messages)
                m_contextsOf[m.source].append(m.context);
        }
        return true;
    }

    // A text counts as translated when the catalogue returns a non-empty string for its exact
    // context, source and comment. A null comment pointer matches entries without a comment; n is
    // 1 for plural messages and -1 otherwise. The comment's UTF-8 bytes live in a local so the
    // pointer stays valid through the call.
    bool translated(const Message &m) const
    {
        const QByteArray comment = m.comment.toUtf8();
        return !m_program
                    .translate(m.context.toUtf8().constData(), m.source.toUtf8().constData(),
                               comment.isEmpty() ? nullptr : comment.constData(), m.numerus ? 1 : -1)
                    .isEmpty();
    }

    // Empty list for a text that no .ts file contains.
    QStringList contextsOf(const QString &source) const { return m_contextsOf.value(source); }

    // Passes no comment and no count, so only entries without disambiguation are found.
    QString translation(const QString &context, const QString &source) const
    {
        return m_program.translate(context.toUtf8().constData(), source.toUtf8().constData());
    }

private:
    QTranslator m_program;
    QHash<QString, QStringList> m_contextsOf;
};

// Extracts the texts of one folder and lists what is missing, grouped by context.
QStringList problemsIn(const QString &folder, const QSet<QString> &ourClasses, const Catalogue &catalogue)
{
    // The extracted .ts is written here and deleted with the folder when work goes out of scope.
    QTemporaryDir work;
    if (!work.isValid())
        return {QStringLiteral("no temporary folder")};
    const QString ts = work.filePath(QStringLiteral("extracted.ts"));
    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    // The lupdate path is a compile-time macro. The folder is read with its subfolders;
    // -no-obsolete and "-locations none" keep the output to the current texts, without source
    // references.
    lupdate.start(QStringLiteral(LMR_LUPDATE),
                  {QStringLiteral("-silent"), QStringLiteral("-no-obsolete"), QStringLiteral("-locations"),
                   QStringLiteral("none"), folder, QStringLiteral("-ts"), ts});
    // Waits up to two minutes; a timeout, crash or non-zero exit becomes a single problem carrying
    // lupdate's merged output, which fails the row.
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

    // QMap keeps contexts sorted, so the report is alphabetical, one line per context with its
    // texts joined by "; ", e.g. MainDialog: "A"; "B" [comment].
    QMap<QString, QStringList> missing; // context -> texts
    for (const Message &m : messages) {
        // For a context not declared in our sources, Qt's classes are skipped as Qt's catalogue
        // covers them; any other is reported under its own name, so a QObject::tr text lands under
        // "QObject".
        if (!ourClasses.contains(m.context)) {
            if (!isQtContext(m.context))
                missing[m.context].append(
                    QStringLiteral("\"%1\" (no class of ours is named \"%2\")").arg(m.source, m.context));
            continue;
        }
        // A declared context whose text the catalogue translates needs no entry.
        if (catalogue.translated(m))
            continue;
        QString entry = QStringLiteral("\"%1\"").arg(m.source);
        if (!m.comment.isEmpty())
            entry += QStringLiteral(" [%1]").arg(m.comment);
        // When the catalogue holds the same text under other contexts, the entry names them, which
        // points to a text in the wrong context rather than one never translated.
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
    // Fixed layer folders relative to sourceDir(); each must exist, because everyTextIsTranslated
    // checks every listed folder is a directory.
    QStringList folders = {QStringLiteral("app"),  QStringLiteral("engine"),   QStringLiteral("widgets"),
                           QStringLiteral("api"),  QStringLiteral("netcheck"), QStringLiteral("message"),
                           QStringLiteral("tools")};
    // lupdate reads a folder with its subfolders.
    const QDir ui(sourceDir() + QStringLiteral("/ui"));
    // Only the direct subfolders of ui/ are listed, since lupdate covers deeper ones; without a
    // ui/ folder no entries are added.
    for (const QString &window : ui.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        folders << QStringLiteral("ui/") + window;
    if (QFileInfo(sourceDir() + QStringLiteral("/theme")).isDir())
        folders << QStringLiteral("theme");
    // Sorted so the data rows keep a stable order between runs.
    folders.sort();
    return folders;
}

} // namespace

// Runs lupdate on each source folder against the program catalogue, checks the report format on a
// fixture, and looks up chosen window texts directly. initTestCase loads the catalogue and the set
// of declared classes that all the other tests share.
class TestCatalogueComplete : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyTextIsTranslated_data();
    void everyTextIsTranslated();
    void untranslatedAndMisplacedTextsAreReported();
    void textsTheWindowsShowAreTranslated_data();
    void textsTheWindowsShowAreTranslated();

private:
    Catalogue m_catalogue;
    // Every class name declared in the checked folders: the contexts the report treats as ours.
    QSet<QString> m_classes;
};

void TestCatalogueComplete::initTestCase()
{
    // Registers the compiled resource so the .qm path used by Catalogue::load resolves.
    Q_INIT_RESOURCE(lmrresources);
    QVERIFY2(!sourceDir().isEmpty(), "LMR_SOURCE_DIR is not set");
    QString error;
    QVERIFY2(m_catalogue.load(&error), qPrintable(error));
    // Classes from all folders are gathered before any folder is checked, so a text in one folder
    // may use a context declared in another.
    for (const QString &folder : sourceFolders())
        m_classes.unite(declaredClasses(sourceDir() + QLatin1Char('/') + folder));
}

void TestCatalogueComplete::everyTextIsTranslated_data()
{
    QTest::addColumn<QString>("folder");
    // One row per folder, named by its path relative to the source root.
    for (const QString &folder : sourceFolders())
        QTest::newRow(qPrintable(folder)) << folder;
}

void TestCatalogueComplete::everyTextIsTranslated()
{
    QFETCH(QString, folder);
    const QString path = sourceDir() + QLatin1Char('/') + folder;
    // A listed folder that does not exist fails here with its path, not as an lupdate error.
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
    // The fixture is checked against the real catalogue, so it relies on "OK" being translated for
    // LMRAlertDialog and on "Cancel" sitting in the catalogue under some other context.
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

    // The fixture's classes are added to a copy, leaving m_classes unchanged for the other tests.
    QSet<QString> classes = m_classes;
    classes.unite(declaredClasses(fixture.path()));
    const QString report = problemsIn(fixture.path(), classes, m_catalogue).join(QLatin1Char('\n'));

    QVERIFY2(report.contains(QStringLiteral("LMRAlertDialog: \"Nobody translated this\"")),
             qPrintable(report));
    // "OK" missing from the whole report shows it was found translated in its own context.
    QVERIFY2(!report.contains(QStringLiteral("\"OK\"")), qPrintable(report));
    // FixtureWindow has no "Cancel" entry, but the text exists elsewhere, so the entry names those
    // contexts.
    QVERIFY2(report.contains(QStringLiteral("FixtureWindow: \"Cancel\" (catalogue has it in ")),
             qPrintable(report));
    QVERIFY2(report.contains(QStringLiteral("\"Loose text\" (no class of ours is named \"QObject\")")),
             qPrintable(report));
    // QDialogButtonBox passes isQtContext, so its text is skipped before any catalogue lookup.
    QVERIFY2(!report.contains(QStringLiteral("Qt's own")), qPrintable(report));
}

// Texts the windows show, each in the context of the class that shows it, some with the translation
// their meaning needs (the live configuration's "Save" starts the broadcast). Form titles reach the
// catalogue through their class names.
void TestCatalogueComplete::textsTheWindowsShowAreTranslated_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected"); // empty: any translation
    // The row name joins context and source, with line breaks turned into spaces so a multi-line
    // text gives a one-line name.
    auto addRow = [](const QString &context, const QString &source, const QString &expected) {
        const QString name =
            context + QStringLiteral(": ") + QString(source).replace(QLatin1Char('\n'), QLatin1Char(' '));
        QTest::newRow(qPrintable(name)) << context << source << expected;
    };
    addRow(QStringLiteral("LiveCtrlPanel"), QStringLiteral("Start"), QString::fromUtf8("开始直播"));
    addRow(QStringLiteral("LiveCtrlPanel"), QStringLiteral("Stop"), QString::fromUtf8("停止直播"));
    addRow(QStringLiteral("LiveCtrlPanel"), QStringLiteral("Theme"), QString::fromUtf8("模板"));
    addRow(QStringLiteral("LiveSourceActions"), QStringLiteral("Clip screen"), QString::fromUtf8("自由录屏"));
    addRow(QStringLiteral("LiveSourceActions"), QStringLiteral("Mobile Source"),
           QString::fromUtf8("手机投屏"));
    addRow(QStringLiteral("LiveSourceActions"), QStringLiteral("Please remove monitor source first."),
           QString::fromUtf8("请先删除全屏。"));
    // Expects the same translation as LiveCtrlPanel's "Start", not a generic one for "Save".
    addRow(QStringLiteral("AirConfigDialog"), QStringLiteral("Save"), QString::fromUtf8("开始直播"));
    addRow(QStringLiteral("AirConfigDialog"), QStringLiteral("AirConfigDialog"),
           QString::fromUtf8("直播设置"));
    addRow(QStringLiteral("LMRAlertDialog"), QStringLiteral("LMRAlertDialog"), QString::fromUtf8("提示"));
    addRow(QStringLiteral("LMRAlertDialog"), QStringLiteral("OK"), QString::fromUtf8("确定"));
    addRow(QStringLiteral("MainDialog"), QStringLiteral("Live Start"), QString::fromUtf8("直播已开始"));
    addRow(QStringLiteral("MainDialog"), QStringLiteral("Invalid live stream"),
           QString::fromUtf8("无法访问指定的频道或流密钥。"));
    addRow(QStringLiteral("MainDialog"), QStringLiteral("Invalid record path."),
           QString::fromUtf8("无效的录制输出路径，请检查录制保存文件夹是否存在。"));
    addRow(QStringLiteral("MainDialog"), QStringLiteral("It's finished. You can playback it."),
           QString::fromUtf8("该直播已经结束，您可以进行回放。"));
    addRow(QStringLiteral("LMROBSService"), QStringLiteral("Screen"), QString::fromUtf8("全屏"));
    addRow(QStringLiteral("LMROBSService"), QStringLiteral("Screen Crop"), QString::fromUtf8("自由录屏"));
    addRow(QStringLiteral("LMROBSService"), QStringLiteral("Local"), QString::fromUtf8("本地文件"));
    addRow(QStringLiteral("LMROBSService"), QStringLiteral("Network"), QString::fromUtf8("网络流"));
    addRow(QStringLiteral("LumoraAssistantApp"), QStringLiteral("Find new version"),
           QString::fromUtf8("发现新版本"));
    // An empty expected value accepts any non-empty translation.
    addRow(QStringLiteral("FileSelectorDialog"), QStringLiteral("FileSelectorDialog"), QString());
    addRow(QStringLiteral("FileSelectorDialog"), QStringLiteral("Select Video File"), QString());
    addRow(QStringLiteral("FileSelectorDialog"), QStringLiteral("Explore"), QString());
    addRow(QStringLiteral("FileSelectorDialog"), QStringLiteral("Failed to add file. Please select another."),
           QString());
    addRow(QStringLiteral("TextControlPanelItemView"), QStringLiteral("TextControlPanelItemView"), QString());
    addRow(QStringLiteral("TextControlPanelItemView"), QStringLiteral("Edit"), QString());
    addRow(QStringLiteral("TextControlPanelItemView"), QStringLiteral("Remove"), QString());
    addRow(QStringLiteral("TextControlPanelItemView"), QStringLiteral("Show"), QString());
    addRow(QStringLiteral("TextControlPanelItemView"), QStringLiteral("Hide"), QString());
    addRow(QStringLiteral("LoginDialog"), QStringLiteral("LoginDialog"), QString());
    addRow(QStringLiteral("ImageSelectorDialog"), QStringLiteral("ImageSelectorDialog"), QString());
    addRow(QStringLiteral("ImageSelectorDialog"), QStringLiteral("Select Image File"), QString());
    addRow(QStringLiteral("MonitorSelectorDialog"), QStringLiteral("MonitorSelectorDialog"), QString());
    addRow(QStringLiteral("AirConfigDialog"), QStringLiteral("Live Config"), QString());
    addRow(QStringLiteral("AirConfigDialog"), QStringLiteral("Title (Required)"), QString());
    addRow(QStringLiteral("AirConfigDialog"), QStringLiteral("Class Live"), QString());
    addRow(QStringLiteral("AirAdvanceConfigDialog"), QStringLiteral("Settings"), QString());
    addRow(QStringLiteral("SettingDialog"), QStringLiteral("Settings"), QString());
    addRow(QStringLiteral("PreAirConfigDialog"),
           QStringLiteral("You have a preacquaintr\nDo you want to start now?"), QString());
    addRow(QStringLiteral("TopicSelectorDialog"), QStringLiteral("Select Topic"), QString());
    addRow(QStringLiteral("TopicSelectorDialog"), QStringLiteral("Please select topic."), QString());
    addRow(QStringLiteral("TopicSelectorDialog"), QStringLiteral("No this topic, will you create one?"),
           QString());
    addRow(QStringLiteral("GameSelectorDialog"), QStringLiteral("Please select game."), QString());
    addRow(QStringLiteral("MobileSelectorDialog"), QStringLiteral("Select Mobile Device"), QString());
    addRow(QStringLiteral("MobileSelectorDialog"),
           QStringLiteral("Please make sure device network is same as PC."), QString());
    addRow(QStringLiteral("DirectorCtrlPanel"), QStringLiteral("Drag video to preview or live window"),
           QString());
    addRow(QStringLiteral("ThirdLoginDialog"), QStringLiteral("Weibo Login"), QString());
}

void TestCatalogueComplete::textsTheWindowsShowAreTranslated()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, expected);
    // Looked up without comment or count, so a row matches only an entry without disambiguation.
    const QString translated = m_catalogue.translation(context, source);
    // On a miss, the message lists the contexts where the .ts files do hold the text, which tells
    // a wrong context from a missing translation.
    QVERIFY2(!translated.isEmpty(),
             qPrintable(QStringLiteral("no translation; the catalogue has the text in: ") +
                        m_catalogue.contextsOf(source).join(QStringLiteral(", "))));
    // Only rows with an expected text are compared exactly.
    if (!expected.isEmpty())
        QCOMPARE(translated, expected);
}

// A GUI-less main is enough: the test only reads files, runs lupdate and queries a translator, and
// creates no widgets.
QTEST_GUILESS_MAIN(TestCatalogueComplete)
#include "tst_catalogue_complete.moc"
