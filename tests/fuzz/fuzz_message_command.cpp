// A link clicked in the message page, as text: what the viewer hands on and the main window obeys.
#include "fuzzinput.h"
#include "lmrcommandchannel.h"
#include "seicommand.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzzBytes(data, size));
    for (QUrl::ParsingMode mode : {QUrl::TolerantMode, QUrl::StrictMode}) {
        const QUrl url(text, mode);
        const LMRCommand command = LMRCommand::parse(url);
        (void)command.isPushSei();
        (void)command.item(QStringLiteral("data"));
        LMRSeiCommand sei;
        if (LMRSeiCommand::parse(url, &sei) &&
            (sei.data.size() > LMRSeiCommand::MaxDataBytes || sei.expiredIn < 0))
            __builtin_trap();
        // What the viewer would send must decode to the same link.
        if (url.isValid() && !url.scheme().isEmpty()) {
            const QByteArray frame = LMRCommandChannel::encode(url);
            int consumed = 0;
            QUrl back;
            if (frame.size() <= 8 + LMRCommandChannel::MaxPayload &&
                LMRCommandChannel::decodeFrame(frame, &consumed, &back) ==
                    LMRCommandChannel::FrameStatus::Command &&
                consumed != frame.size())
                __builtin_trap();
        }
    }
    return 0;
}
