/*
 * Picks the microphone and desktop-audio ids to store from what is stored and what the engine
 * reports.
 */
#include "audiodevices.h"

LMRAudioDeviceChoice lmrChooseAudioDevices(const std::optional<QString> &storedAux,
                                           const std::optional<QString> &storedDesktop,
                                           const LMRAudioDeviceState &info)
{
    const QString fallback = QStringLiteral("default");
    LMRAudioDeviceChoice choice;

    // No stored microphone: the engine's current input, else its first input, else "default".
    if (!storedAux) {
        if (!info.currentInput.isEmpty())
            choice.auxId = info.currentInput;
        else if (!info.inputs.isEmpty())
            choice.auxId = info.inputs.first().id;
        else
            choice.auxId = fallback;
    } else if (info.inputs.size() == 1) {
        // A stored id is replaced whenever exactly one input exists.
        choice.auxId = info.inputs.first().id;
    } else {
        choice.auxId = *storedAux;
    }

    // Without a stored id, the first output is taken only when at least two exist; one or none
    // gives "default".
    if (!storedDesktop) {
        if (!info.currentOutput.isEmpty())
            choice.desktopId = info.currentOutput;
        else if (info.outputs.size() >= 2)
            choice.desktopId = info.outputs.first().id;
        else
            choice.desktopId = fallback;
    } else {
        choice.desktopId = *storedDesktop;
    }
    return choice;
}
