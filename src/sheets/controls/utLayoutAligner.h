#pragma once

class QWidget;

// Alignment and anchors of layout controls. A control aligned to a side takes the
// whole width or height of what is left of its parent's client area, in the order top,
// bottom, left, right, client; a control anchored to the right or bottom keeps its
// distance to that edge when the parent changes size.

// Places the aligned and anchored children of a container (a layout control, the
// client area of one, or the host).
void RealignChildren(QWidget* container);

// Takes the anchor distances of the container's children as they stand, places its
// children, and keeps doing so whenever the container is resized.
void AttachAligner(QWidget* container);
