/*
 * Builds and takes apart the file names and relative locations of document pages, purely as string
 * work that never touches the disk. A page name is a three-number prefix followed by the source
 * name; PrefixOf finds that prefix again and WithoutPrefix cuts it off.
 */
#include "utImpDocFiles.h"

namespace ImpDocFiles {

QString PagePrefix(int recId, int impDocNum, int impDocPage) {
    return QStringLiteral("R%1_%2_%3_").arg(recId).arg(impDocNum).arg(impDocPage);
}

QString PageFileName(int recId, int impDocNum, int impDocPage, const QString& sourceName) {
    return PagePrefix(recId, impDocNum, impDocPage) + sourceName;
}

QString ScanSourceName(int impDocPage) {
    return QStringLiteral("S%1.jpg").arg(impDocPage);
}

QString PrefixOf(const QString& fileName) {
    int pos = -1;
    for (int i = 0; i < 3; ++i) {
        // Each search starts after the previous underscore: "R5_2_7_S7.jpg" gives positions 2, 4
        // and 6, hence the prefix "R5_2_7_".
        pos = fileName.indexOf(u'_', pos + 1);
        if (pos < 0)
            return QString();
    }
    return fileName.left(pos + 1);
}

QString WithoutPrefix(const QString& fileName, const QString& prefix) {
    if (prefix.isEmpty())
        return fileName;
    const int at = fileName.indexOf(prefix);
    if (at < 0)
        return fileName;
    return fileName.mid(at + prefix.size());
}

namespace {
int LastSeparator(const QString& location) {
    return qMax(location.lastIndexOf(u'\\'), location.lastIndexOf(u'/'));
}
} // namespace

QString FileNameOfLocation(const QString& location) {
    // Without a separator the cut is -1, so mid(0) returns the whole string.
    return location.mid(LastSeparator(location) + 1);
}

QString FolderOfLocation(const QString& location) {
    const int cut = LastSeparator(location);
    return cut < 0 ? QString() : location.left(cut);
}

bool IsPlainName(const QString& name) {
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(QChar(0)))
        return false;
#ifdef Q_OS_WIN
    // On Windows a colon can introduce a drive or an alternate stream.
    if (name.contains(u':'))
        return false;
#endif
    return true;
}

QString CommaText(const QStringList& items) {
    QStringList out;
    for (const QString& item : items) {
        if (item.contains(u' ') || item.contains(u',') || item.contains(u'"')) {
            QString quoted = item;
            // Inner quotes are doubled: 5" x becomes "5"" x".
            quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            out << u'"' + quoted + u'"';
        } else {
            out << item;
        }
    }
    return out.join(u',');
}

} // namespace ImpDocFiles
