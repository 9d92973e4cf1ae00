#pragma once

// Roles of the engine service. They carry nothing: callers reach the service through
// LMROBSService::instance(); the roles only name what the service offers.
class LMROBSFilterControl
{
public:
    virtual ~LMROBSFilterControl() = default;
};

class LMROBSVolumeControl
{
public:
    virtual ~LMROBSVolumeControl() = default;
};

class LMROBSPreviewWidgetControl
{
public:
    virtual ~LMROBSPreviewWidgetControl() = default;
};

class LMROBSAuxControl
{
public:
    virtual ~LMROBSAuxControl() = default;
};

class LMROBSProgramControl
{
public:
    virtual ~LMROBSProgramControl() = default;
};
