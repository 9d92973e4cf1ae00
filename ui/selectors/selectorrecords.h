#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <lmr/lmr.h>

// Engine records built from a selector's working state. The texts a record points to live in the
// holder, so a holder is neither copied nor moved while the engine reads its record.

class LMRImageRecord
{
public:
    // newSource: the visible flag is set (the engine shows a new source only with it).
    LMRImageRecord(const QString &filePath, bool newSource);
    LMRImageRecord(const LMRImageRecord &) = delete;
    LMRImageRecord &operator=(const LMRImageRecord &) = delete;
    const LMRImageSettings *record() const { return &m_record; }

private:
    QByteArray m_file;
    LMRImageSettings m_record{};
};

class LMRTextRecord
{
public:
    // From the current keys of a text state, or from its "last" keys; missing values take the
    // text defaults. newSource: visible and free bound type, else the engine keeps its bound type.
    LMRTextRecord(const QJsonObject &state, bool fromLastKeys, bool newSource);
    LMRTextRecord(const LMRTextRecord &) = delete;
    LMRTextRecord &operator=(const LMRTextRecord &) = delete;
    const LMRTextSettings *record() const { return &m_record; }

private:
    QByteArray m_text;
    QByteArray m_face;
    QByteArray m_align;
    LMRTextSettings m_record{};
};

class LMRMonitorRecord
{
public:
    LMRMonitorRecord(int monitorId, const QString &monitorName, bool newSource);
    LMRMonitorRecord(const LMRMonitorRecord &) = delete;
    LMRMonitorRecord &operator=(const LMRMonitorRecord &) = delete;
    const LMRMonitorSettings *record() const { return &m_record; }

private:
    QByteArray m_name;
    LMRMonitorSettings m_record{};
};

namespace LMRTextState {

// The value keys of a text state (each also kept as its "last" key).
const QStringList &valueKeys();
// "fontSize" -> "lastFontSize".
QString lastKey(const QString &key);
// A key's value with the text default when it is missing.
QJsonValue value(const QJsonObject &state, const QString &key);
// The state of a new text as the form starts it.
QJsonObject newTextState();
// The "last" keys filled from an engine record (colours back to 0xRRGGBB).
QJsonObject lastValuesFromRecord(const LMRTextSettings &record);
// Copies every "last" value key to its current key.
void copyLastToCurrent(QJsonObject &state);

// 0x00RRGGBB <-> the engine's 0x00BBGGRR.
quint32 swapRedBlue(quint32 color);
// 1 "center", 2 "right", anything else "left".
QString alignWord(int align);
int alignValue(const QString &word);
// The item part of a text source's name: the text's first 16 characters.
QString nameItem(const QString &text);

} // namespace LMRTextState
