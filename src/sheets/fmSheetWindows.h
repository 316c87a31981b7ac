#pragma once

// Registers the sheet windows that fields and layout buttons reach through
// SheetHooks(): the phrase picker and the detail-field selection window. Run once
// at start.
void RegisterSheetWindows();
