#pragma once

// The saved scene file read into plain, checked records. Reading needs no running libobs (only its
// data objects): values the interface would refuse are clamped and bad records skipped, each with a
// line in the log, so that what comes out can be handed to libobs as it is.
#include "transform.h"

#include <array>
#include <obs.hpp>
#include <string>
#include <vector>

namespace lmr {
namespace scenefile {

const int kVersion = 1;

struct FilterRecord
{
    std::string name;
    int kind = 0;
    OBSData record; // clamped to the interface's bounds
};

struct SourceRecord
{
    std::string name;
    int type = -1;
    OBSData config; // clamped to the interface's bounds
    int volume = 100;
    bool muted = false;
    int monitorType = 0;
    std::vector<FilterRecord> filters;
};

struct ItemRecord
{
    std::string name;
    bool visible = false;
    bool hasTransform = false;
    Transform t; // clamped to the canvas when given
};

// A source of the normal scene and its item there.
struct NormalSource
{
    SourceRecord source;
    ItemRecord item;
};

struct Contents
{
    bool hasLevels = false;
    int outputLevel = 100, auxLevel = 100;
    bool outputMuted = false, auxMuted = false;
    std::vector<NormalSource> normal; // bottom to top

    bool hasDirector = false;
    std::vector<SourceRecord> directorSources; // sources only the director's scenes use
    std::array<int, 4> previewCells{{0, 1, 2, 3}}, programCells{{0, 1, 2, 3}};
    std::vector<ItemRecord> previewItems, programItems;
};

// Reads the file's root object; boxes are checked against a canvas of canvasW x canvasH.
Contents read(obs_data_t *root, int canvasW, int canvasH);

// The file's parts as the engine writes them.
OBSData transformData(const Transform &t);
OBSData sourceData(const SourceRecord &s);
void itemData(obs_data_t *d, const ItemRecord &item);

} // namespace scenefile
} // namespace lmr
