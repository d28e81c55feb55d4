#pragma once
// Explode's sink: each piece of an exploded object becomes a node of its own
// on the current layer and is drawn at once.
struct GEOMETRY_SINK;

extern const GEOMETRY_SINK explode_sink;
