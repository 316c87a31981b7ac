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
    if (name.contains(u':'))
        return false;
#endif
    return true;
}

TBatchName ParseBatchName(const QString& fileName) {
    // Each alternative character counts only when its first choice is absent.
    auto first = [](const QString& text, QChar a, QChar b) {
        const int at = text.indexOf(a);
        return at >= 0 ? at : text.indexOf(b);
    };
    auto last = [](const QString& text, QChar a, QChar b) {
        const int at = text.lastIndexOf(a);
        return at >= 0 ? at : text.lastIndexOf(b);
    };
    TBatchName result;
    const int a = first(fileName, u'_', QChar(0xFF3F));
    if (a >= 0) {
        const QString head = fileName.left(a);
        const int b = last(head, QChar(0xFF08), u'(');
        const int c = last(head, QChar(0xFF09), u')');
        const int d = last(head, u'-', QChar(0x2014));
        if (b > 0 && c >= 0 && d >= 0 && c > d + 1) {
            bool ok = false;
            const int page = head.mid(d + 1, c - d - 1).toInt(&ok, 10);
            if (ok) {
                result.DocumentName = fileName.left(b);
                result.Page = page;
                result.FollowsRule = true;
                return result;
            }
        }
    }
    const int dot = fileName.lastIndexOf(u'.');
    result.DocumentName = dot > 0 ? fileName.left(dot) : fileName;
    result.Page = 1;
    return result;
}

QString CommaText(const QStringList& items) {
    QStringList out;
    for (const QString& item : items) {
        if (item.contains(u' ') || item.contains(u',') || item.contains(u'"')) {
            QString quoted = item;
            quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            out << u'"' + quoted + u'"';
        } else {
            out << item;
        }
    }
    return out.join(u',');
}

} // namespace ImpDocFiles
