/*
 * Reads and checks a theme description, turning JSON into an LMRThemeDocument with its list of
 * sources, and converts text settings between the file's form and the engine's LMRTextSettings
 * record. parse checks the size, the JSON and the top-level strings, then hands each entry of
 * "sources" to readSource, which uses Checker and the per-kind key table from keysOf to test types
 * and ranges. Any failure clears the document and leaves a translated reason in error. intValue
 * and colourValue read settings after checking, falling back or clamping when a value is absent or
 * not a number.
 */
#include "lmrthemedocument.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <cmath>

namespace {

// Expected JSON type of a setting: Integer and Colour are both numbers but with different ranges,
// Text is a string.
enum class Kind { Bool, Integer, Colour, Text };

struct Key
{
    const char *name;
    Kind kind;
};

// The setting keys each source kind reads; anything else in "setting" is ignored.
const QVector<Key> &keysOf(const QString &id)
{
    static const QVector<Key> media = {{"input_file", Kind::Text}, {"is_local_file", Kind::Bool}};
    static const QVector<Key> image = {{"input_file", Kind::Text}};
    static const QVector<Key> text = {{"textContent", Kind::Text},
                                      {"face", Kind::Text},
                                      {"fontSize", Kind::Integer},
                                      {"align", Kind::Text},
                                      {"bold", Kind::Bool},
                                      {"italic", Kind::Bool},
                                      {"underline", Kind::Bool},
                                      {"vertical", Kind::Bool},
                                      {"color", Kind::Colour},
                                      {"opacity", Kind::Integer},
                                      {"backgroundColor", Kind::Colour},
                                      {"backgroundOpacity", Kind::Integer},
                                      {"outline", Kind::Bool},
                                      {"outlineColor", Kind::Colour},
                                      {"outlineSize", Kind::Integer},
                                      {"outlineOpacity", Kind::Integer},
                                      {"useExtents", Kind::Bool},
                                      {"extentsWidth", Kind::Integer},
                                      {"extentsHeight", Kind::Integer},
                                      {"wrap", Kind::Bool}};
    // Camera sources and unknown ids get this empty list, so none of their settings are checked.
    static const QVector<Key> none;
    if (id == LMRThemeDocument::mediaId())
        return media;
    if (id == LMRThemeDocument::imageId())
        return image;
    if (id == LMRThemeDocument::textId())
        return text;
    return none;
}

bool isKnownKind(const QString &id)
{
    return id == LMRThemeDocument::mediaId() || id == LMRThemeDocument::cameraId() ||
           id == LMRThemeDocument::imageId() || id == LMRThemeDocument::textId();
}

// True for a finite number within low..high; fractions are not refused and are truncated where the
// value is later read as int.
bool integral(const QJsonValue &value, double low, double high)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return std::isfinite(number) && number >= low && number <= high;
}

// Reports what is wrong with one value, or nothing.
class Checker
{
public:
    explicit Checker(QString *error) : m_error(error) {}

    // Always returns false so callers can write "ok || wrongType(...)"; a negative index marks a
    // top-level key and uses the message without a source number, while source numbers are shown
    // counting from 1.
    bool wrongType(const QString &key, int index)
    {
        if (index < 0) {
            *m_error =
                LMRThemeDocument::tr("The value \"%1\" in the theme file has the wrong type.").arg(key);
            return false;
        }
        *m_error = LMRThemeDocument::tr("The value \"%1\" of source %2 in the theme file has the wrong type.")
                       .arg(key)
                       .arg(index + 1);
        return false;
    }
    bool outOfRange(const QString &key, int index)
    {
        *m_error = LMRThemeDocument::tr("The value \"%1\" of source %2 in the theme file is out of range.")
                       .arg(key)
                       .arg(index + 1);
        return false;
    }

    // A missing key passes, since readers fall back to defaults later. Integers must lie in
    // -MaxCoordinate..MaxCoordinate, colours in the full unsigned 32-bit range, texts at most
    // MaxTextBytes characters.
    bool check(const QJsonObject &object, const QString &key, Kind kind, int index)
    {
        if (!object.contains(key))
            return true;
        const QJsonValue value = object.value(key);
        const int limit = LMRThemeDocument::MaxCoordinate;
        switch (kind) {
        case Kind::Bool:
            return value.isBool() || wrongType(key, index);
        case Kind::Text:
            if (!value.isString())
                return wrongType(key, index);
            return value.toString().size() <= LMRThemeDocument::MaxTextBytes || outOfRange(key, index);
        case Kind::Integer:
            if (!value.isDouble())
                return wrongType(key, index);
            return integral(value, -limit, limit) || outOfRange(key, index);
        case Kind::Colour:
            if (!value.isDouble())
                return wrongType(key, index);
            return integral(value, 0, 4294967295.0) || outOfRange(key, index);
        }
        return true;
    }

private:
    QString *m_error;
};

// Fills source from one entry of "sources" and returns false with error set on the first bad
// value; checks run in the order id, name, setting keys, frame, filters, so the reported reason is
// the first that fails.
bool readSource(const QJsonValue &value, int index, LMRThemeSource *source, QString *error)
{
    Checker checker(error);
    if (!value.isObject())
        return checker.wrongType(QStringLiteral("sources"), index);
    const QJsonObject entry = value.toObject();
    if (!entry.value(QLatin1String("id")).isString())
        return checker.wrongType(QStringLiteral("id"), index);
    source->id = entry.value(QLatin1String("id")).toString();
    // An entry of another kind is accepted with only its id filled; its name, setting, frame and
    // filter are neither read nor checked.
    if (!isKnownKind(source->id))
        return true; // skipped on load whatever else it holds
    const QJsonValue name = entry.value(QLatin1String("name"));
    if (!name.isString() || name.toString().isEmpty())
        return checker.wrongType(QStringLiteral("name"), index);
    if (name.toString().size() > 1024)
        return checker.outOfRange(QStringLiteral("name"), index);
    source->name = name.toString();

    // A missing setting or frame becomes an empty object, so every key check passes and the frame
    // stays 0,0,0,0.
    if (entry.contains(QLatin1String("setting")) && !entry.value(QLatin1String("setting")).isObject())
        return checker.wrongType(QStringLiteral("setting"), index);
    source->setting = entry.value(QLatin1String("setting")).toObject();
    for (const Key &key : keysOf(source->id)) {
        if (!checker.check(source->setting, QLatin1String(key.name), key.kind, index))
            return false;
    }

    if (entry.contains(QLatin1String("frame")) && !entry.value(QLatin1String("frame")).isObject())
        return checker.wrongType(QStringLiteral("frame"), index);
    const QJsonObject frame = entry.value(QLatin1String("frame")).toObject();
    const int limit = LMRThemeDocument::MaxCoordinate;
    int numbers[4] = {0, 0, 0, 0};
    const char *frameKeys[4] = {"x", "y", "width", "height"};
    // x and y may go down to -MaxCoordinate, width and height only 0..MaxCoordinate; absent keys
    // stay 0. Example: {"x": -10, "width": 1920} gives QRect(-10, 0, 1920, 0).
    for (int i = 0; i < 4; ++i) {
        const QString key = QLatin1String(frameKeys[i]);
        if (!frame.contains(key))
            continue;
        if (!frame.value(key).isDouble())
            return checker.wrongType(key, index);
        if (!integral(frame.value(key), i < 2 ? -limit : 0, limit))
            return checker.outOfRange(key, index);
        numbers[i] = int(frame.value(key).toDouble());
    }
    source->frame = QRect(numbers[0], numbers[1], numbers[2], numbers[3]);

    if (entry.contains(QLatin1String("filter")) && !entry.value(QLatin1String("filter")).isArray())
        return checker.wrongType(QStringLiteral("filter"), index);
    source->filter = entry.value(QLatin1String("filter")).toArray();
    // At most 16 filters; each must be an object whose optional type is text and whose value,
    // horizontal and vertical are integers in coordinate range.
    if (source->filter.size() > 16)
        return checker.outOfRange(QStringLiteral("filter"), index);
    for (const QJsonValue &filter : qAsConst(source->filter)) {
        if (!filter.isObject())
            return checker.wrongType(QStringLiteral("filter"), index);
        const QJsonObject object = filter.toObject();
        if (!checker.check(object, QStringLiteral("type"), Kind::Text, index) ||
            !checker.check(object, QStringLiteral("value"), Kind::Integer, index) ||
            !checker.check(object, QStringLiteral("horizontal"), Kind::Integer, index) ||
            !checker.check(object, QStringLiteral("vertical"), Kind::Integer, index)) {
            return false;
        }
    }
    return true;
}

// Non-numbers give fallback; numbers are clamped to the int range before conversion so a huge
// value cannot overflow the cast.
int intValue(const QJsonObject &object, const char *key, int fallback)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        return fallback;
    return int(qBound(-2147483648.0, value.toDouble(), 2147483647.0));
}

// Missing or non-numeric colours read as 0; the file's 0xRRGGBB becomes the engine's order through
// swapRedBlue.
quint32 colourValue(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        return 0;
    return LMRThemeDocument::swapRedBlue(quint32(qBound(0.0, value.toDouble(), 4294967295.0)));
}

} // namespace

const QString &LMRThemeDocument::mediaId()
{
    static const QString id = QStringLiteral("ffmpeg_source");
    return id;
}

const QString &LMRThemeDocument::cameraId()
{
    static const QString id = QStringLiteral("camera_source");
    return id;
}

const QString &LMRThemeDocument::imageId()
{
    static const QString id = QStringLiteral("image_source");
    return id;
}

const QString &LMRThemeDocument::textId()
{
    static const QString id = QStringLiteral("text_source");
    return id;
}

// Only the start must match: "1920*1080" and "1920 * 1080 extra" both give 1920 and 1080. At most
// nine digits per part keeps toInt within int; a zero or a part above MaxCoordinate fails and
// leaves both 0.
bool LMRThemeDocument::parseResolution(const QString &text, int *width, int *height)
{
    *width = *height = 0;
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,9})\\s*\\*\\s*(\\d{1,9})"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    const int w = match.captured(1).toInt();
    const int h = match.captured(2).toInt();
    if (w < 1 || h < 1 || w > MaxCoordinate || h > MaxCoordinate)
        return false;
    *width = w;
    *height = h;
    return true;
}

// error is written without a null check, so callers pass a string. The document is reset first and
// again when a source fails, so a false return never leaves a partly filled document.
bool LMRThemeDocument::parse(const QByteArray &data, LMRThemeDocument *document, QString *error)
{
    *document = LMRThemeDocument();
    if (data.size() > MaxFileBytes) {
        *error = tr("The theme file is larger than %1 MB.").arg(MaxFileBytes / (1024 * 1024));
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = tr("The theme file is not valid JSON: %1").arg(parseError.errorString());
        return false;
    }
    if (!json.isObject() || json.object().isEmpty()) {
        *error = tr("The theme file holds no theme.");
        return false;
    }
    const QJsonObject root = json.object();
    Checker checker(error);
    // Each of these may be absent but, when present, must be a string; over-long values are cut
    // rather than refused.
    for (const char *key : {"uuid", "name", "resolution"}) {
        const QJsonValue value = root.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isString())
            return checker.wrongType(QLatin1String(key), -1);
    }
    document->uuid = root.value(QLatin1String("uuid")).toString().left(MaxTextBytes);
    document->name = root.value(QLatin1String("name")).toString().left(1024);
    document->resolution = root.value(QLatin1String("resolution")).toString().left(64);
    // Its result is not checked: an unreadable resolution only leaves width and height at 0.
    parseResolution(document->resolution, &document->width, &document->height);

    const QJsonValue sources = root.value(QLatin1String("sources"));
    if (!sources.isUndefined() && !sources.isArray()) {
        return checker.wrongType(QStringLiteral("sources"), -1);
    }
    const QJsonArray list = sources.toArray();
    if (list.size() > MaxSources) {
        *error = tr("The theme file has too many sources (more than %1).").arg(MaxSources);
        return false;
    }
    // Sources are read in file order and appended only after passing their checks.
    for (int i = 0; i < list.size(); ++i) {
        LMRThemeSource source;
        if (!readSource(list.at(i), i, &source, error)) {
            *document = LMRThemeDocument();
            return false;
        }
        document->sources.append(source);
    }
    return true;
}

bool LMRThemeDocument::readFile(const QString &path, LMRThemeDocument *document, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = tr("The theme file cannot be read.");
        return false;
    }
    // One byte more than allowed tells an oversized file without reading all of it.
    const QByteArray data = file.read(MaxFileBytes + 1);
    return parse(data, document, error);
}

// Swaps the low and high bytes of the lower 24 bits and drops the top byte: 0x112233 gives
// 0x332211, and so does 0xFF112233. Applying it twice gives back the lower 24 bits.
quint32 LMRThemeDocument::swapRedBlue(quint32 color)
{
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

// Absent or wrongly typed texts and numbers take the defaults shown, flags read as 0 and colours
// as 0; the byte arrays are filled before the record so its pointers refer to the stored copies.
void LMRThemeDocument::textRecordFromSetting(const QJsonObject &setting, TextRecord *out)
{
    auto text = [&](const char *key, const char *fallback) {
        const QJsonValue value = setting.value(QLatin1String(key));
        return value.isString() ? value.toString().toUtf8() : QByteArray(fallback);
    };
    auto flag = [&](const char *key) {
        return uint8_t(setting.value(QLatin1String(key)).toBool(false) ? 1 : 0);
    };
    out->text = text("textContent", "");
    out->face = text("face", "Aria");
    out->align = text("align", "center");
    LMRTextSettings &r = out->record;
    // Reset so the fields not set below keep the record's value-initialised state.
    r = LMRTextSettings{};
    r.text = out->text.constData();
    r.face = out->face.constData();
    r.fontSize = intValue(setting, "fontSize", 36);
    r.align = out->align.constData();
    r.bold = flag("bold");
    r.italic = flag("italic");
    r.underline = flag("underline");
    r.vertical = flag("vertical");
    r.color = colourValue(setting, "color");
    r.opacity = intValue(setting, "opacity", 100);
    r.backgroundColor = colourValue(setting, "backgroundColor");
    r.backgroundOpacity = intValue(setting, "backgroundOpacity", 100);
    r.outline = flag("outline");
    r.outlineColor = colourValue(setting, "outlineColor");
    r.outlineSize = intValue(setting, "outlineSize", 1);
    r.outlineOpacity = intValue(setting, "outlineOpacity", 100);
    r.useExtents = flag("useExtents");
    r.extentsWidth = intValue(setting, "extentsWidth", 100);
    r.extentsHeight = intValue(setting, "extentsHeight", 100);
    r.wrap = flag("wrap");
    r.visible = 1;
    r.boundType = 0;
}

// Null text pointers become empty strings, and colours are turned back into the file's 0xRRGGBB
// order.
QJsonObject LMRThemeDocument::settingFromTextRecord(const LMRTextSettings &r)
{
    return QJsonObject{{"textContent", QString::fromUtf8(r.text ? r.text : "")},
                       {"face", QString::fromUtf8(r.face ? r.face : "")},
                       {"fontSize", int(r.fontSize)},
                       {"align", QString::fromUtf8(r.align ? r.align : "")},
                       {"bold", r.bold != 0},
                       {"italic", r.italic != 0},
                       {"underline", r.underline != 0},
                       {"vertical", r.vertical != 0},
                       {"color", qint64(swapRedBlue(r.color))},
                       {"opacity", int(r.opacity)},
                       {"backgroundColor", qint64(swapRedBlue(r.backgroundColor))},
                       {"backgroundOpacity", int(r.backgroundOpacity)},
                       {"outline", r.outline != 0},
                       {"outlineColor", qint64(swapRedBlue(r.outlineColor))},
                       {"outlineSize", int(r.outlineSize)},
                       {"outlineOpacity", int(r.outlineOpacity)},
                       {"useExtents", r.useExtents != 0},
                       {"extentsWidth", int(r.extentsWidth)},
                       {"extentsHeight", int(r.extentsHeight)},
                       {"wrap", r.wrap != 0}};
}

// Width and height come from the inclusive edges, so QRect(10, 20, 300, 200) writes x 10, y 20,
// width 300, height 200, and readSource builds the same rectangle back.
QJsonObject LMRThemeDocument::frameObject(const QRect &rect)
{
    return QJsonObject{{"x", rect.left()},
                       {"y", rect.top()},
                       {"width", rect.right() - rect.left() + 1},
                       {"height", rect.bottom() - rect.top() + 1}};
}
