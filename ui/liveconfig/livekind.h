#pragma once

// Kinds of broadcast, also the ids of the config dialog's tab buttons.
enum class LiveKind {
    Normal = 1,
    Paid = 2,
    Class = 3,
    Private = 4,
    Game = 5,
};
