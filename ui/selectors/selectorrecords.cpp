/*
 * Builds the settings records the engine reads for each kind of source, and converts text sources
 * between a JSON state and the engine's text record. Each holder class copies its strings to UTF-8
 * members in the constructor and points the record's char fields at those copies, so the record
 * stays valid only as long as its holder. Every holder sets boundType to LMR_BOUND_FREE only for a
 * new source. Some holders set visible only for a new source; others always set it. LMRTextRecord
 * reads either the current or the "last" keys of a text state and falls back to textDefaults for
 * missing or null values. lastValuesFromRecord and copyLastToCurrent run the other way: they turn
 * an engine record back into state keys, swapping colours between 0xRRGGBB and the engine's order
 * and mapping align numbers to and from words.
 */
#include "selectorrecords.h"

#include <QColor>
#include <QHash>

namespace {

// Values a text takes when its state lacks them. The face default differs from the form's
// "Arial" on purpose: a record read back without a face must not look like a chosen font.
const QHash<QString, QJsonValue> &textDefaults()
{
    // Both LMRTextRecord and LMRTextState::value look keys up here by their unprefixed name.
    // "marquee" and "scroll" have defaults here, but the record reads neither of them.
    static const QHash<QString, QJsonValue> defaults = {
        {QStringLiteral("textContent"), QString()},
        {QStringLiteral("face"), QStringLiteral("Aria")},
        {QStringLiteral("fontSize"), 36},
        {QStringLiteral("align"), 0},
        {QStringLiteral("bold"), false},
        {QStringLiteral("italic"), false},
        {QStringLiteral("underline"), false},
        {QStringLiteral("vertical"), false},
        {QStringLiteral("color"), 0},
        {QStringLiteral("opacity"), 100},
        {QStringLiteral("backgroundColor"), 0},
        {QStringLiteral("backgroundOpacity"), 0},
        {QStringLiteral("outline"), false},
        {QStringLiteral("outlineColor"), 0},
        {QStringLiteral("outlineSize"), 1},
        {QStringLiteral("outlineOpacity"), 100},
        {QStringLiteral("useExtents"), false},
        {QStringLiteral("extentsWidth"), 100},
        {QStringLiteral("extentsHeight"), 100},
        {QStringLiteral("wrap"), false},
        {QStringLiteral("marquee"), false},
        {QStringLiteral("scroll"), 0},
    };
    return defaults;
}

// Chooses which key to read. For example, "fontSize" reads "lastFontSize" when last is true, and
// reads itself otherwise.
QString prefixed(const QString &key, bool last)
{
    return last ? LMRTextState::lastKey(key) : key;
}

} // namespace

// m_file is filled in the initializer list before the body runs, so constData() already points at
// the final UTF-8 bytes. A later change to m_file would leave m_record.file pointing at stale
// memory.
LMRImageRecord::LMRImageRecord(const QString &filePath, bool newSource) : m_file(filePath.toUtf8())
{
    m_record.file = m_file.constData();
    m_record.visible = newSource ? 1 : 0;
    m_record.boundType = newSource ? LMR_BOUND_FREE : 0;
}

LMRTextRecord::LMRTextRecord(const QJsonObject &state, bool fromLastKeys, bool newSource)
{
    // The lookup uses the possibly prefixed key, but the fallback uses the plain name. For
    // example, when fromLastKeys is set and "lastFontSize" is missing, fontSize becomes 36.
    auto get = [&](const char *key) {
        const QString name = QString::fromLatin1(key);
        const QJsonValue v = state.value(prefixed(name, fromLastKeys));
        return v.isUndefined() || v.isNull() ? textDefaults().value(name) : v;
    };
    auto flag = [&](const char *key) -> uint8_t { return get(key).toBool() ? 1 : 0; };
    auto number = [&](const char *key) { return int32_t(get(key).toInt()); };
    // The state keeps colours as 0xRRGGBB; the value is read through a 64-bit number, cut to 24
    // bits, then swapped. For example, 0x112233 becomes 0x332211.
    auto colour = [&](const char *key) {
        return LMRTextState::swapRedBlue(quint32(get(key).toVariant().toLongLong()) & 0xFFFFFFu);
    };

    // The three byte arrays must be filled before their constData() pointers are stored in the
    // record below.
    m_text = get("textContent").toString().toUtf8();
    m_face = get("face").toString().toUtf8();
    // The record takes the align word, not the number: 1 gives "center", 2 gives "right", and
    // anything else gives "left".
    m_align = LMRTextState::alignWord(get("align").toInt()).toLatin1();
    m_record.text = m_text.constData();
    m_record.face = m_face.constData();
    m_record.fontSize = number("fontSize");
    m_record.align = m_align.constData();
    m_record.bold = flag("bold");
    m_record.italic = flag("italic");
    m_record.underline = flag("underline");
    m_record.vertical = flag("vertical");
    m_record.color = colour("color");
    m_record.opacity = number("opacity");
    m_record.backgroundColor = colour("backgroundColor");
    m_record.backgroundOpacity = number("backgroundOpacity");
    m_record.outline = flag("outline");
    m_record.outlineColor = colour("outlineColor");
    m_record.outlineSize = number("outlineSize");
    m_record.outlineOpacity = number("outlineOpacity");
    m_record.useExtents = flag("useExtents");
    m_record.extentsWidth = number("extentsWidth");
    m_record.extentsHeight = number("extentsHeight");
    m_record.wrap = flag("wrap");
    // A text record is always visible, whether it is new or an update.
    m_record.visible = 1;
    m_record.boundType = newSource ? LMR_BOUND_FREE : 0;
}

LMRMonitorRecord::LMRMonitorRecord(int monitorId, const QString &monitorName, bool newSource,
                                   bool screenRegion)
    : m_name(monitorName.toUtf8())
{
    m_record.monitor = monitorId;
    m_record.name = m_name.constData();
    // Monitor capture always includes the cursor.
    m_record.captureCursor = 1;
    m_record.visible = newSource ? 1 : 0;
    m_record.boundType = newSource ? LMR_BOUND_FREE : 0;
    m_record.isCrop = screenRegion ? 1 : 0;
}

LMRCameraRecord::LMRCameraRecord(const QString &deviceId, const QString &deviceName, int width, int height,
                                 int format, int frameInterval, bool newSource)
    : m_id(deviceId.toUtf8()), m_name(deviceName.toUtf8()),
      m_resolution(QStringLiteral("%1x%2").arg(width).arg(height).toLatin1())
{
    m_record.deviceId = m_id.constData();
    m_record.deviceName = m_name.constData();
    m_record.resolutionType = 1;
    m_record.format = format;
    m_record.resolution = m_resolution.constData();
    m_record.frameInterval = frameInterval;
    m_record.visible = 1;
    m_record.boundType = newSource ? LMR_BOUND_FREE : 0;
}

LMRMediaRecord::LMRMediaRecord(const QString &input, bool localFile, bool newSource) : m_input(input.toUtf8())
{
    m_record.input = m_input.constData();
    m_record.isLocalFile = localFile ? 1 : 0;
    // Only a local file loops; a stream gets 0. Every media record restarts when activated.
    m_record.looping = localFile ? 1 : 0;
    m_record.restartOnActivate = 1;
    m_record.visible = 1;
    m_record.boundType = newSource ? LMR_BOUND_FREE : 0;
}

LMRWindowRecord::LMRWindowRecord(const QString &id, const QString &name, bool newSource)
    : m_id(id.toUtf8()), m_name(name.toUtf8())
{
    m_record.id = m_id.constData();
    m_record.name = m_name.constData();
    m_record.captureCursor = 1;
    m_record.visible = newSource ? 1 : 0;
    m_record.boundType = newSource ? LMR_BOUND_FREE : 0;
}

LMRGameRecord::LMRGameRecord(const QString &id, const QString &name, bool antiCheatHook, bool newSource)
    : m_id(id.toUtf8()), m_name(name.toUtf8())
{
    m_record.id = m_id.constData();
    m_record.name = m_name.constData();
    m_record.antiCheatHook = antiCheatHook ? 1 : 0;
    m_record.captureCursor = 1;
    m_record.visible = newSource ? 1 : 0;
    m_record.boundType = newSource ? LMR_BOUND_FREE : 0;
}

LMRMobileRecord::LMRMobileRecord(int fps, bool newSource)
{
    // A string literal has static storage, so this record needs no byte-array member to own it.
    m_record.resolution = "1280*720";
    // A zero or negative rate becomes 25. For example, fps 0 gives 25 and fps 30 stays 30.
    m_record.fps = fps > 0 ? fps : 25;
    m_record.visible = 1;
    m_record.boundType = newSource ? LMR_BOUND_FREE : 0;
}

namespace LMRTextState {

// The list lacks "marquee" and "scroll", so copyLastToCurrent never touches those two keys.
const QStringList &valueKeys()
{
    static const QStringList keys = {
        QStringLiteral("textContent"),
        QStringLiteral("face"),
        QStringLiteral("fontSize"),
        QStringLiteral("align"),
        QStringLiteral("bold"),
        QStringLiteral("italic"),
        QStringLiteral("underline"),
        QStringLiteral("vertical"),
        QStringLiteral("color"),
        QStringLiteral("opacity"),
        QStringLiteral("backgroundColor"),
        QStringLiteral("backgroundOpacity"),
        QStringLiteral("outline"),
        QStringLiteral("outlineColor"),
        QStringLiteral("outlineSize"),
        QStringLiteral("outlineOpacity"),
        QStringLiteral("useExtents"),
        QStringLiteral("extentsWidth"),
        QStringLiteral("extentsHeight"),
        QStringLiteral("wrap"),
    };
    return keys;
}

// Capitalises the first character and prefixes "last". For example, "fontSize" gives
// "lastFontSize", and an empty key gives just "last".
QString lastKey(const QString &key)
{
    if (key.isEmpty()) {
        return QStringLiteral("last");
    }
    return QStringLiteral("last") + key.at(0).toUpper() + key.mid(1);
}

// A null value counts as missing, the same as an absent one. A key with no entry in textDefaults
// yields a null QJsonValue.
QJsonValue value(const QJsonObject &state, const QString &key)
{
    const QJsonValue v = state.value(key);
    if (!v.isUndefined() && !v.isNull()) {
        return v;
    }
    return textDefaults().value(key);
}

// This differs from textDefaults in its face ("Arial"), its white text colour and its light-grey
// background. Colours are masked to 0xRRGGBB with alpha dropped.
QJsonObject newTextState()
{
    return {
        {QStringLiteral("textContent"), QString()},
        {QStringLiteral("face"), QStringLiteral("Arial")},
        {QStringLiteral("fontSize"), 36},
        {QStringLiteral("align"), 0},
        {QStringLiteral("bold"), false},
        {QStringLiteral("italic"), false},
        {QStringLiteral("underline"), false},
        {QStringLiteral("vertical"), false},
        {QStringLiteral("color"), int(QColor(Qt::white).rgb() & 0xFFFFFF)},
        {QStringLiteral("opacity"), 100},
        {QStringLiteral("backgroundColor"), int(QColor(Qt::lightGray).rgb() & 0xFFFFFF)},
        {QStringLiteral("backgroundOpacity"), 0},
        {QStringLiteral("outline"), false},
        {QStringLiteral("outlineColor"), 0},
        {QStringLiteral("outlineSize"), 1},
        {QStringLiteral("outlineOpacity"), 100},
        {QStringLiteral("useExtents"), false},
        {QStringLiteral("extentsWidth"), 100},
        {QStringLiteral("extentsHeight"), 100},
        {QStringLiteral("wrap"), false},
        {QStringLiteral("marquee"), false},
        {QStringLiteral("scroll"), 0},
    };
}

QJsonObject lastValuesFromRecord(const LMRTextSettings &r)
{
    // Null char pointers from the engine become empty strings instead of being dereferenced.
    auto text = [](const char *s) { return s ? QString::fromUtf8(s) : QString(); };
    // Undoes the swap made when the record was built. For example, engine 0x332211 becomes state
    // 0x112233.
    auto colour = [](uint32_t c) { return int(swapRedBlue(c & 0xFFFFFFu)); };
    const QString face = text(r.face);
    QJsonObject last{
        {QStringLiteral("textContent"), text(r.text)},
        {QStringLiteral("fontSize"), int(r.fontSize)},
        {QStringLiteral("align"), alignValue(text(r.align))},
        {QStringLiteral("bold"), r.bold != 0},
        {QStringLiteral("italic"), r.italic != 0},
        {QStringLiteral("underline"), r.underline != 0},
        {QStringLiteral("vertical"), r.vertical != 0},
        {QStringLiteral("color"), colour(r.color)},
        {QStringLiteral("opacity"), int(r.opacity)},
        {QStringLiteral("backgroundColor"), colour(r.backgroundColor)},
        {QStringLiteral("backgroundOpacity"), int(r.backgroundOpacity)},
        {QStringLiteral("outline"), r.outline != 0},
        {QStringLiteral("outlineColor"), colour(r.outlineColor)},
        {QStringLiteral("outlineSize"), int(r.outlineSize)},
        {QStringLiteral("outlineOpacity"), int(r.outlineOpacity)},
        {QStringLiteral("useExtents"), r.useExtents != 0},
        {QStringLiteral("extentsWidth"), int(r.extentsWidth)},
        {QStringLiteral("extentsHeight"), int(r.extentsHeight)},
        {QStringLiteral("wrap"), r.wrap != 0},
    };
    // An empty face is left out, so lastFace stays absent and the current face later falls back to
    // the text default.
    if (!face.isEmpty()) {
        last.insert(QStringLiteral("face"), face);
    }
    QJsonObject out;
    // Every key is renamed through lastKey. For example, "wrap" becomes "lastWrap", and the face
    // is stored under "lastFace".
    for (auto it = last.constBegin(); it != last.constEnd(); ++it) {
        out.insert(lastKey(it.key()), it.value());
    }
    return out;
}

void copyLastToCurrent(QJsonObject &state)
{
    // A missing last key removes the current key instead of leaving the old value. Reads then fall
    // back to textDefaults, not to newTextState.
    for (const QString &key : valueKeys()) {
        const QJsonValue v = state.value(lastKey(key));
        if (v.isUndefined()) {
            state.remove(key);
        } else {
            state.insert(key, v);
        }
    }
}

quint32 swapRedBlue(quint32 color)
{
    // Keeps the top byte and green and exchanges the low and third bytes. For example, 0x00112233
    // becomes 0x00332211, and applying it twice restores the input.
    return (color & 0xFF00FF00u) | ((color & 0xFFu) << 16) | ((color >> 16) & 0xFFu);
}

QString alignWord(int align)
{
    switch (align) {
    case 1:
        return QStringLiteral("center");
    case 2:
        return QStringLiteral("right");
    default:
        return QStringLiteral("left");
    }
}

// This is the inverse of alignWord; any word other than "center" or "right", including an empty
// one, gives 0.
int alignValue(const QString &word)
{
    if (word == QLatin1String("center")) {
        return 1;
    }
    if (word == QLatin1String("right")) {
        return 2;
    }
    return 0;
}

// A text shorter than 16 characters is returned whole, and an empty text gives an empty item.
QString nameItem(const QString &text)
{
    return text.left(16);
}

} // namespace LMRTextState
