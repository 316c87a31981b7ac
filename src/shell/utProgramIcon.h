#pragma once

#include <QIcon>

// The program's own icon (drawn for it, kept as SVG in the shell's resources) in the
// sizes window frames, task bars and the window list ask for.
QIcon ProgramIcon();
