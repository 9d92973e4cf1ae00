// Helper process for the crash-loop test: starts the engine on a data folder (restoring its
// scene) and stops it again. With "save", it first puts a text into the scene and saves it.
// Usage: lmr_start_child <data-folder> [save]
#include <cstdio>
#include <cstring>
#include <lmr/lmr.h>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <data-folder> [save]\n", argv[0]);
        return 2;
    }
    if (LMRSetDataFolder(argv[1]) != LMR_OK)
        return 2;
    LMRInitParam p = {};
    p.canvasWidth = 1920;
    p.canvasHeight = 1080;
    if (LMRInit(&p) != LMR_OK)
        return 1;
    if (argc > 2 && !std::strcmp(argv[2], "save")) {
        LMRTextSettings t = {};
        t.text = "saved";
        t.face = "DejaVu Sans";
        t.align = "left";
        t.fontSize = 48;
        t.opacity = 100;
        t.visible = 1;
        if (CreateSource(LMR_SOURCE_TEXT, "label", &t, 1, -1) < 0 || LMRSave() != LMR_OK)
            return 1;
    }
    LMRUnInit();
    return 0;
}
