#pragma once

// Registers the sheet windows that fields and layout buttons reach through
// services: the phrase picker, the detail-field selection window and the picture window of
// image fields. Run once
// at start.
void RegisterSheetWindows();
