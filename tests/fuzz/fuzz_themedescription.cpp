// The description reader on arbitrary bytes: it accepts or refuses, never crashes, and what it
// accepts can be turned into engine records.
#include "fuzzinput.h"
#include "lmrthemedocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    LMRThemeDocument document;
    QString error;
    const QByteArray bytes = fuzzBytes(data, size);
    if (!LMRThemeDocument::parse(bytes, &document, &error))
        return 0;
    for (const LMRThemeSource &source : qAsConst(document.sources)) {
        LMRThemeDocument::TextRecord text;
        LMRThemeDocument::textRecordFromSetting(source.setting, &text);
        (void)source.frame.normalized();
    }
    return 0;
}
