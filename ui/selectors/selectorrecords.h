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
    // screenRegion: the source shows part of the monitor, chosen by its "crop" filter.
    LMRMonitorRecord(int monitorId, const QString &monitorName, bool newSource, bool screenRegion = false);
    LMRMonitorRecord(const LMRMonitorRecord &) = delete;
    LMRMonitorRecord &operator=(const LMRMonitorRecord &) = delete;
    const LMRMonitorSettings *record() const { return &m_record; }

private:
    QByteArray m_name;
    LMRMonitorSettings m_record{};
};

class LMRCameraRecord
{
public:
    // The chosen camera and one of its listed resolutions. newSource: visible and free bound
    // type; an update keeps the bound type the source has.
    LMRCameraRecord(const QString &deviceId, const QString &deviceName, int width, int height, int format,
                    int frameInterval, bool newSource);
    LMRCameraRecord(const LMRCameraRecord &) = delete;
    LMRCameraRecord &operator=(const LMRCameraRecord &) = delete;
    const LMRCameraSettings *record() const { return &m_record; }

private:
    QByteArray m_id;
    QByteArray m_name;
    QByteArray m_resolution;
    LMRCameraSettings m_record{};
};

class LMRMediaRecord
{
public:
    // A local file (looping) or a network stream. The whole path or address is kept: a long
    // path is never cut to a fixed buffer.
    LMRMediaRecord(const QString &input, bool localFile, bool newSource);
    LMRMediaRecord(const LMRMediaRecord &) = delete;
    LMRMediaRecord &operator=(const LMRMediaRecord &) = delete;
    const LMRMediaSettings *record() const { return &m_record; }

private:
    QByteArray m_input;
    LMRMediaSettings m_record{};
};

class LMRWindowRecord
{
public:
    LMRWindowRecord(const QString &id, const QString &name, bool newSource);
    LMRWindowRecord(const LMRWindowRecord &) = delete;
    LMRWindowRecord &operator=(const LMRWindowRecord &) = delete;
    const LMRWindowSettings *record() const { return &m_record; }

private:
    QByteArray m_id;
    QByteArray m_name;
    LMRWindowSettings m_record{};
};

class LMRGameRecord
{
public:
    LMRGameRecord(const QString &id, const QString &name, bool antiCheatHook, bool newSource);
    LMRGameRecord(const LMRGameRecord &) = delete;
    LMRGameRecord &operator=(const LMRGameRecord &) = delete;
    const LMRGameSettings *record() const { return &m_record; }

private:
    QByteArray m_id;
    QByteArray m_name;
    LMRGameSettings m_record{};
};

class LMRMobileRecord
{
public:
    // Mirrors at "1280*720" with the output frame rate (25 when none is known).
    LMRMobileRecord(int fps, bool newSource);
    LMRMobileRecord(const LMRMobileRecord &) = delete;
    LMRMobileRecord &operator=(const LMRMobileRecord &) = delete;
    const LMRMobileSettings *record() const { return &m_record; }

private:
    LMRMobileSettings m_record{};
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
