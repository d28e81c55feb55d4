#pragma once
// The dialogs that edit one object: GENERAL.DLG (shadow and smooth flags,
// texture name, segment count, the layer shown) and TRANS.DLG (a primitive's
// position, scale and rotation).
struct OBJ_NODE;
struct PRIMITIVE_RECORD;

// 1 after OK (the node's texture and flags and `segments` written), 0 after a
// cancel or when GENERAL.DLG cannot be loaded (nothing written).
int edit_general_dialog(OBJ_NODE* node, int& segments, int layer);

// The record changes while the dialog runs; a cancel puts the whole record
// back. 1 after OK, 0 after a cancel or when TRANS.DLG cannot be loaded.
int edit_transform_dialog(PRIMITIVE_RECORD& record);
