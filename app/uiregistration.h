#pragma once

class LumoraAssistantApp;

// Registers the program's windows with the application object: the sign-in dialog it runs when
// nobody is signed in, and the main window it creates once the start-up checks passed.
void lmrRegisterWindows(LumoraAssistantApp &app);
