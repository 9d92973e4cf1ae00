// Bytes from a message-viewer client: frames are taken off the front as the server does.
#include "fuzzinput.h"
#include "lmrcommandchannel.h"
#include "seicommand.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = fuzzBytes(data, size);
    for (int guard = 0; guard < 4096; ++guard) {
        int consumed = 0;
        QUrl url;
        const auto status = LMRCommandChannel::decodeFrame(bytes, &consumed, &url);
        if (status == LMRCommandChannel::FrameStatus::Incomplete ||
            status == LMRCommandChannel::FrameStatus::Broken)
            break;
        if (consumed <= 0 || consumed > bytes.size())
            __builtin_trap(); // the decoder must always make progress within the bytes it was given
        bytes.remove(0, consumed);
        if (status == LMRCommandChannel::FrameStatus::Command) {
            const LMRCommand command = LMRCommand::parse(url);
            (void)command.isPushSei();
            LMRSeiCommand sei;
            if (LMRSeiCommand::parse(url, &sei) && sei.data.size() > LMRSeiCommand::MaxDataBytes)
                __builtin_trap();
        }
    }
    return 0;
}
