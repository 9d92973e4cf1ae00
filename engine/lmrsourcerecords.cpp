#include "lmrsourcerecords.h"

#include <lmr/lmr.h>

namespace {
template <typename R, typename F> auto field(const void *record, F R::*member)
{
    return static_cast<const R *>(record)->*member;
}
} // namespace

namespace LMRSourceRecords {

bool visible(int type, const void *record)
{
    if (!record)
        return false;
    switch (type) {
    case LMR_SOURCE_MEDIA:
        return field(record, &LMRMediaSettings::visible) != 0;
    case LMR_SOURCE_CAMERA:
        return field(record, &LMRCameraSettings::visible) != 0;
    case LMR_SOURCE_TEXT:
        return field(record, &LMRTextSettings::visible) != 0;
    case LMR_SOURCE_IMAGE:
        return field(record, &LMRImageSettings::visible) != 0;
    case LMR_SOURCE_MONITOR:
        return field(record, &LMRMonitorSettings::visible) != 0;
    case LMR_SOURCE_WINDOW:
        return field(record, &LMRWindowSettings::visible) != 0;
    case LMR_SOURCE_GAME:
        return field(record, &LMRGameSettings::visible) != 0;
    case LMR_SOURCE_MOBILE:
        return field(record, &LMRMobileSettings::visible) != 0;
    default:
        return false;
    }
}

int boundType(int type, const void *record)
{
    if (!record)
        return 0;
    switch (type) {
    case LMR_SOURCE_MEDIA:
        return field(record, &LMRMediaSettings::boundType);
    case LMR_SOURCE_CAMERA:
        return field(record, &LMRCameraSettings::boundType);
    case LMR_SOURCE_TEXT:
        return field(record, &LMRTextSettings::boundType);
    case LMR_SOURCE_IMAGE:
        return field(record, &LMRImageSettings::boundType);
    case LMR_SOURCE_MONITOR:
        return field(record, &LMRMonitorSettings::boundType);
    case LMR_SOURCE_WINDOW:
        return field(record, &LMRWindowSettings::boundType);
    case LMR_SOURCE_GAME:
        return field(record, &LMRGameSettings::boundType);
    case LMR_SOURCE_MOBILE:
        return field(record, &LMRMobileSettings::boundType);
    default:
        return 0;
    }
}

bool localFile(int type, const void *record)
{
    return record && type == LMR_SOURCE_MEDIA && field(record, &LMRMediaSettings::isLocalFile) != 0;
}

bool screenCrop(int type, const void *record)
{
    return record && type == LMR_SOURCE_MONITOR && field(record, &LMRMonitorSettings::isCrop) != 0;
}

} // namespace LMRSourceRecords
