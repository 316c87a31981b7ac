/*
 * Holds the single application state, created on first use, and derives file resolvers and
 * document folders from paths.
 */
#include "utAppState.h"

#include <QFileInfo>

TAppState& AppState() {
    static TAppState state;
    return state;
}

TProgramFiles TAppState::Files() const {
    if (!Paths.ProgramDir().isEmpty() && Paths.ProgramDir() == ProgramDir)
        return Paths;
    return TProgramFiles(ProgramDir);
}

QString DocFolderOf(const QString& recFile) {
    const QFileInfo info(recFile);
    const QString name = info.fileName();
    // qMax stops names shorter than four characters from giving a negative length, which left()
    // would take as the whole name.
    return info.absolutePath() + QLatin1Char('/') + name.left(qMax(0, int(name.size()) - 4));
}
