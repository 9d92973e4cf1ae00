#include "lmruplinkcontrol.h"

#include <QtGlobal>
#include <lmr/lmr.h>
#include <vector>

bool LMRUplinkControl::apply(bool adaptiveBitrate, const QVector<LMRUplinkTarget> &destinations) const
{
    LMRSetAdaptiveBitrate(adaptiveBitrate);
    std::vector<LMRDestination> list;
    for (const LMRUplinkTarget &d : destinations)
        list.push_back(LMRDestination{d.server.constData(), d.key.constData(), uint8_t(d.enabled ? 1 : 0)});
    if (LMRSetDestinations(list.data(), int(list.size())) == LMR_OK)
        return true;
    LMRSetDestinations(nullptr, 0);
    // The addresses may carry keys of their own: only the count is logged.
    qWarning("the engine refused %d extra destinations", int(list.size()));
    return false;
}
