/*
 * Reads fields shared by engine settings records whose type is known only as an int. withRecord
 * casts the untyped pointer to the struct for that type and passes it to a generic lambda, so
 * visible and boundType read the same-named field from every listed record type. localFile and
 * screenCrop read fields that exist on a single type and check that type directly.
 */
#include "lmrsourcerecords.h"

#include <lmr/lmr.h>

namespace {
// Calls `f` with the record as a pointer to its type's settings struct; `otherwise` for a null record
// or an unknown type.
template <class T, class F> T withRecord(int type, const void *record, T otherwise, F f)
{
    // A null record returns the fallback before any cast.
    if (!record)
        return otherwise;
    switch (type) {
    case LMR_SOURCE_MEDIA:
        return f(static_cast<const LMRMediaSettings *>(record));
    case LMR_SOURCE_CAMERA:
        return f(static_cast<const LMRCameraSettings *>(record));
    case LMR_SOURCE_TEXT:
        return f(static_cast<const LMRTextSettings *>(record));
    case LMR_SOURCE_IMAGE:
        return f(static_cast<const LMRImageSettings *>(record));
    case LMR_SOURCE_MONITOR:
        return f(static_cast<const LMRMonitorSettings *>(record));
    case LMR_SOURCE_WINDOW:
        return f(static_cast<const LMRWindowSettings *>(record));
    case LMR_SOURCE_GAME:
        return f(static_cast<const LMRGameSettings *>(record));
    case LMR_SOURCE_MOBILE:
        return f(static_cast<const LMRMobileSettings *>(record));
    // Types outside the list, including a -1 from a failed lookup, get the fallback.
    default:
        return otherwise;
    }
}
} // namespace

namespace LMRSourceRecords {

bool visible(int type, const void *record)
{
    return withRecord(type, record, false, [](const auto *r) { return r->visible != 0; });
}

int boundType(int type, const void *record)
{
    return withRecord(type, record, 0, [](const auto *r) { return int(r->boundType); });
}

bool localFile(int type, const void *record)
{
    // The && chain performs the cast only for a non-null media record.
    return record && type == LMR_SOURCE_MEDIA &&
           static_cast<const LMRMediaSettings *>(record)->isLocalFile != 0;
}

bool screenCrop(int type, const void *record)
{
    // Only a non-null monitor record is cast to read its crop flag.
    return record && type == LMR_SOURCE_MONITOR &&
           static_cast<const LMRMonitorSettings *>(record)->isCrop != 0;
}

} // namespace LMRSourceRecords
