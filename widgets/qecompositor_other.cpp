#include "qecompositor.h"

// The desktop composes every window on the other supported systems.
bool qeCompositingActive()
{
    return true;
}
