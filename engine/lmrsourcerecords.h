#pragma once

// Fields every engine settings record has, read by source type.
namespace LMRSourceRecords {

// The record's visible flag; false for a null record or an unknown type.
bool visible(int type, const void *record);
// The record's bound type; 0 for a null record or an unknown type.
int boundType(int type, const void *record);
// The media record's local-file flag; false for other types.
bool localFile(int type, const void *record);
// The monitor record's screen-region flag; false for other types.
bool screenCrop(int type, const void *record);

} // namespace LMRSourceRecords
