#pragma once
// POLYLINE Edit and SWEEP Edit: keyword loops that change a stored
// polyline-family record in place, called from EDIT.
#include "model/poly.h"

// Sends the record to the editor of its subtype; 1 when the edit ended by
// Exit or an action that ends it, 0 when cancelled or a command arrived.
int edit_polyline(POLY_RECORD& record);
// SWEEP Edit of an extrusion, revolution or cone sweep; the same results.
int edit_sweep(POLY_RECORD& record);

// Draws the record over in the background colour.
void erase_poly(const POLY_RECORD& record);
// Draws the record in the edited object's layer colour (dotted unless
// deselect_after_edit is set).
void redraw_poly(const POLY_RECORD& record);
