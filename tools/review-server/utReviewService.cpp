/*
 * Carries out the exchange operations on the store's rows and package files. Answer picks the
 * operation by name and passes its values by position. An upload arrives in chunks that
 * ReportUploadChunk appends in order; the last byte completes the row and starts AutoReview, whose
 * verdict the query operations then read back from the store. Bad input ends in an EReviewFault
 * marked as the client's, file trouble in one marked as the service's. FChunk is a buffer kept
 * between calls, so one object handles one upload chunk at a time.
 */
#include "utReviewService.h"

#include "utReviewStore.h"

#include "exchange/client/utXmlTree.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamWriter>
#include <array>
#include <functional>
#include <optional>

namespace {

// The comment a package's ZIP file has to carry at its end; HasPackageMark compares it byte for
// byte.
const QByteArray kPackageMark = QByteArrayLiteral("ZelkoReportData");

EReviewFault ClientFault(const QString& text) {
    return EReviewFault(true, text);
}

// A name the client chose for its upload: a plain file name.
bool IsPlainName(const QString& name) {
    // Slashes of both kinds and the colon are refused, so the name can bring along neither a
    // folder nor a Windows drive.
    return !name.isEmpty() && name.size() <= 255 && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':')) &&
           name != QLatin1String(".") && name != QLatin1String("..");
}

// Writes at the end of the file, wherever that is. The caller must have made sure that the chunk's
// offset equals the number of bytes received so far.
void AppendBytes(const QString& file, QByteArrayView bytes) {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append) ||
        f.write(bytes.data(), bytes.size()) != bytes.size())
        throw EReviewFault(false, QStringLiteral("The service cannot store the package: ") + f.errorString());
}

// Qt's decoder takes one character at a time, which is most of the work left on a
// chunk of an upload. Our client sends a chunk as unbroken Base64 in groups of four,
// read here a group at a time; anything else (line breaks, a stray character) is
// left to Qt's decoder, which also judges it.
// The bytes go into out, whose memory is used again for the next chunk.
bool DecodeUnbrokenBase64(QByteArrayView text, QByteArray& out) {
    // Built once, on first use. Characters outside the alphabet, '=' among them, map to -1, so
    // OR-ing the values of a group is negative as soon as one of them is bad.
    static const std::array<qint8, 256> value = [] {
        std::array<qint8, 256> v;
        v.fill(-1);
        const char* const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            v[uchar(alphabet[i])] = qint8(i);
        return v;
    }();
    const qsizetype n = text.size();
    if (n % 4 != 0)
        return false;
    const auto* in = reinterpret_cast<const uchar*>(text.data());
    // Padding shows in the last two characters: "QUJD" has none and gives 3 bytes, "QUI=" has one
    // and gives 2, "QQ==" has two and gives 1. Because n is a multiple of four, a text that is not
    // empty has at least four characters and in[n - 2] exists.
    const int pad = n == 0 || in[n - 1] != '=' ? 0 : in[n - 2] == '=' ? 2 : 1;
    out.resize(n / 4 * 3 - pad);
    char* o = out.data();
    // A padded last group is left to the code after the loop, so '=' anywhere earlier makes the
    // loop give up.
    const qsizetype whole = pad ? n - 4 : n;
    for (qsizetype i = 0; i < whole; i += 4) {
        const int a = value[in[i]], b = value[in[i + 1]], c = value[in[i + 2]], d = value[in[i + 3]];
        // By now out has been resized and may be partly filled, so after false the caller must
        // replace its content.
        if ((a | b | c | d) < 0)
            return false;
        // Four values of 6 bits make 24 bits, or three bytes. "QUJD" is 16, 20, 9 and 3, together
        // 0x414243, which is written as "ABC".
        const quint32 group = quint32(a) << 18 | quint32(b) << 12 | quint32(c) << 6 | quint32(d);
        *o++ = char(group >> 16);
        *o++ = char(group >> 8);
        *o++ = char(group);
    }
    if (pad) {
        // With two padding signs the third character is '=' and would read as -1, so 0 stands in
        // for it. "QUI=" is 16, 20 and 8, giving 0x414200 and the two bytes "AB".
        const int a = value[in[n - 4]], b = value[in[n - 3]], c = pad == 2 ? 0 : value[in[n - 2]];
        if ((a | b | c) < 0)
            return false;
        const quint32 group = quint32(a) << 18 | quint32(b) << 12 | quint32(c) << 6;
        *o++ = char(group >> 16);
        if (pad == 1)
            *o++ = char(group >> 8);
    }
    return true;
}

// Near the end of the file the result is shorter than asked for. Callers rely on that: a repeated
// chunk compared with too few bytes counts as different, and a reply's last piece is simply short.
QByteArray ReadBytes(const QString& file, qint64 offset, qint64 length) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(offset))
        throw EReviewFault(false, QStringLiteral("The service cannot read its file: ") + f.errorString());
    return f.read(length);
}

// Collects a whole XML document in a string. The callback writes the root element and its content;
// the declaration before and the end after are added here.
QString Document(const std::function<void(QXmlStreamWriter&)>& body) {
    QString out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    body(w);
    w.writeEndDocument();
    return out;
}

} // namespace

// Values are read by position, so the indexes here must follow the order of each operation's
// parameters. Exceptions from the operations pass through to the HTTP side, which turns them into
// SOAP faults.
TSoapValue TReviewService::Answer(const TSoapRequest& r) {
    const QString& op = r.Op->Name;
    auto text = [&](int i) {
        return r.Values.at(i).AsText();
    };
    auto number = [&](int i) {
        return r.Values.at(i).Number;
    };
    if (op == QLatin1String("ReportUploadChunk"))
        return TSoapValue::Int(ReportUploadChunk(r));
    if (op == QLatin1String("QueryReceiveRecs"))
        return TSoapValue::Str(QueryReceiveRecs(qint32(number(0))));
    if (op == QLatin1String("GetCantonInfo"))
        return TSoapValue::Str(GetCantonInfo(text(0), text(1)));
    if (op == QLatin1String("ModifyPassword"))
        return TSoapValue::Str(ModifyPassword(text(0), text(1), text(2)));
    if (op == QLatin1String("GetCensorResult"))
        return TSoapValue::Str(GetCensorResult(qint32(number(0))));
    if (op == QLatin1String("ReportGetReplyFileName"))
        return TSoapValue::Str(ReplyName(qint32(number(0))));
    if (op == QLatin1String("ReportGetReplyFileSize"))
        return TSoapValue::Long(ReplySize(text(0)));
    // Base64 is pure ASCII, so the conversion to Latin-1 loses nothing, and the value is passed on
    // as bytes.
    if (op == QLatin1String("ReportGetReplyFileContent"))
        return TSoapValue::AsciiStr(ReplyContent(text(0), number(1), qint32(number(2))).toLatin1());
    if (op == QLatin1String("Ping"))
        return TSoapValue();
    throw ClientFault(QStringLiteral("本服务不提供 %1 操作。").arg(op));
}

// Accepts one chunk and returns the package's id, the same for each chunk of an upload. The client
// may resend a chunk whose answer it missed, but may not skip, overlap or change data. The values
// are: 0 user code, 1 Base64 text, 2 offset, 3 file name, 4 whole size, 5 unit details, 6 and 7
// the client's check flag and result.
qint32 TReviewService::ReportUploadChunk(const TSoapRequest& r) {
    const QString userCode = r.Values.at(0).AsText();
    {
        const QByteArray text = r.Values.at(1).Ascii ? r.Values.at(1).Bytes : r.Values.at(1).Text.toLatin1();
        // The quick decoder leaves unfinished bytes in FChunk when it gives up; the result of Qt's
        // decoder replaces them completely.
        if (!DecodeUnbrokenBase64(text, FChunk)) {
            auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                throw ClientFault(QStringLiteral("sBase64 不是 Base64 文本。"));
            FChunk = std::move(decoded.decoded);
        }
    }
    // A view of the member buffer, valid until FChunk changes again, so nothing called from here
    // on may decode another chunk.
    const QByteArrayView bytes = FChunk;
    const qint64 offset = r.Values.at(2).Number;
    const QString name = r.Values.at(3).AsText();
    const qint64 size = r.Values.at(4).Number;
    if (!IsPlainName(name))
        throw ClientFault(QStringLiteral("文件名“%1”不正确。").arg(name));
    // The chunk has to lie within the announced size: 4 bytes at position 8 of a 10-byte file
    // would end at 12 and are refused. This comes before the store is touched, so a bad first
    // chunk leaves no row behind.
    if (size < 0 || offset < 0 || offset + bytes.size() > size)
        throw ClientFault(QStringLiteral("数据块（位置 %1，%2 字节）超出了文件大小 %3。")
                              .arg(offset)
                              .arg(bytes.size())
                              .arg(size));

    // The user code and file name together identify an upload, which is how a later chunk finds
    // its row.
    std::optional<TReviewStore::TReceiveRow> row = FStore.ReceiveByUpload(userCode, name);
    if (!row) {
        if (offset != 0)
            throw ClientFault(QStringLiteral("文件“%1”的上传没有从位置 0 开始。").arg(name));
        const int id = FStore.BeginReceive(userCode, name, size);
        // Creates the file before any data comes. An empty package needs this, because its single
        // chunk has no bytes to append and is complete at once.
        QFile(FStore.PackageFile(id, false)).open(QIODevice::WriteOnly | QIODevice::Truncate);
        row = FStore.Receive(id);
    }
    // The size announced by the first chunk is binding, since reaching it is what completes the
    // upload.
    if (row->FileSize != size)
        throw ClientFault(
            QStringLiteral("文件“%1”的大小前后不一致（%2 与 %3）。").arg(name).arg(row->FileSize).arg(size));
    // The file has another name once complete. Taking it from the row lets a repeated last chunk
    // be compared with the finished package.
    const QString part = FStore.PackageFile(row->Id, row->Complete);
    // With 100 bytes received, a chunk of 40 at 100 is appended, at 60 it is a repeat (60 + 40 is
    // not above 100), at 80 it overlaps, and at 120 it leaves a gap. An empty chunk at 100 changes
    // nothing.
    if (offset == row->Received) {
        if (!bytes.isEmpty()) {
            // The count is raised after the bytes are written; a failed write throws first, and
            // the stored count stays where the client can resume.
            AppendBytes(part, bytes);
            row->Received += bytes.size();
            FStore.SetReceived(row->Id, row->Received);
        }
    } else if (offset + bytes.size() <= row->Received) {
        // The same chunk again (its answer was lost on the way): accepted once more
        // when it holds the same bytes.
        if (QByteArrayView(ReadBytes(part, offset, bytes.size())) != bytes)
            throw ClientFault(QStringLiteral("位置 %1 的数据块与已收到的数据不同。").arg(offset));
    } else if (offset < row->Received) {
        throw ClientFault(QStringLiteral("位置 %1 的数据块与已收到的数据重叠（已收到 %2 字节）。")
                              .arg(offset)
                              .arg(row->Received));
    } else {
        throw ClientFault(QStringLiteral("位置 %1 的数据块之前缺少数据（已收到 %2 字节）。")
                              .arg(offset)
                              .arg(row->Received));
    }

    // The second condition keeps a repeated last chunk from completing the package again and
    // overwriting a review made meanwhile.
    if (row->Received == size && !row->Complete) {
        QFile::rename(part, FStore.PackageFile(row->Id, true));
        // The details are taken from the chunk that completes the file; those sent with earlier
        // chunks are not used. value() gives an empty string for a part that is missing, so a
        // short list is accepted.
        const QStringList infos = SplitUnitInfos(r.Values.at(5).AsText());
        row->UnitInfos = r.Values.at(5).AsText();
        row->UnitName = infos.value(0);
        row->Canton = infos.value(1);
        row->ItemName = infos.value(2);
        row->BizName = infos.value(3);
        row->CheckFlag = r.Values.at(6).Number;
        row->CheckResult = r.Values.at(7).AsText();
        row->UploadDate = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        row->ReceiveFlag = QStringLiteral("0");
        row->RecId = QString::number(row->Id);
        row->Complete = true;
        // Saved before the review starts, because AutoReview reads the row afresh by its id and
        // leaves one that is not complete alone.
        FStore.CompleteReceive(*row);
        AutoReview(row->Id);
    }
    return row->Id;
}

// Gives a finished package its first verdict in CensorFlag: "1" passed, "0" failed, "-1" when the
// automatic review is switched off. The review command can set another verdict later.
void TReviewService::AutoReview(int id) {
    const std::optional<TReviewStore::TReceiveRow> row = FStore.Receive(id);
    if (!row || !row->Complete)
        return;
    const QString mode = FStore.Setting(QStringLiteral("auto_review"), QStringLiteral("check"));
    if (mode == QLatin1String("none")) {
        FStore.SetReview(id, std::nullopt, QStringLiteral("-1"), QString(), std::nullopt);
        return;
    }
    const bool marked = HasPackageMark(FStore.PackageFile(id, true));
    const bool checked = row->CheckFlag == 1;
    // In "check" mode a package passes when it carries the mark and the client's own check flag is
    // 1; in "reject" mode it fails whatever it contains. A marked package with flag 0 gets "0",
    // and its report shows item 301 with state 1 and item 302 with state 0.
    const bool pass = mode != QLatin1String("reject") && marked && checked;
    const QString report = Document([&](QXmlStreamWriter& w) {
        w.writeStartElement(QStringLiteral("CheckResult"));
        w.writeStartElement(QStringLiteral("Section"));
        w.writeAttribute(QStringLiteral("id"), QStringLiteral("3"));
        w.writeAttribute(QStringLiteral("desc"), QStringLiteral("数据检查"));
        // Attributes written after writeEmptyElement still belong to that element, so each call
        // yields one complete Item. GetCensorResult later finds these items by their state
        // attribute.
        auto item = [&](const QString& itemId, const QString& desc, bool state) {
            w.writeEmptyElement(QStringLiteral("Item"));
            w.writeAttribute(QStringLiteral("id"), itemId);
            w.writeAttribute(QStringLiteral("desc"), desc);
            w.writeAttribute(QStringLiteral("state"), state ? QStringLiteral("1") : QStringLiteral("0"));
        };
        item(QStringLiteral("301"), QStringLiteral("数据包格式"), marked);
        item(QStringLiteral("302"), QStringLiteral("报件单位数据检查"), checked);
        // Gives a rejected package a failed item even when both real checks succeeded, so its
        // report holds a reason.
        if (mode == QLatin1String("reject"))
            item(QStringLiteral("303"), QStringLiteral("网上审查"), false);
        w.writeEndElement();
        w.writeEndElement();
    });
    FStore.SetReview(id, std::nullopt, pass ? QStringLiteral("1") : QStringLiteral("0"), report,
                     std::nullopt);
}

// An unknown or unfinished package gives an empty NewDataSet and not a fault, so the client can
// tell it by the missing Table element.
QString TReviewService::QueryReceiveRecs(qint32 id) {
    const std::optional<TReviewStore::TReceiveRow> row = FStore.Receive(id);
    return Document([&](QXmlStreamWriter& w) {
        w.writeStartElement(QStringLiteral("NewDataSet"));
        if (row && row->Complete) {
            w.writeStartElement(QStringLiteral("Table"));
            QString canton = row->Canton;
            // The upload brings the canton's code. Its name is shown when the store knows the
            // code, otherwise the code itself.
            if (const auto c = FStore.CantonByCode(row->Canton))
                canton = c->Name;
            // These fields are written even when empty, unlike the two review fields after them.
            const QList<QPair<QString, QString>> fields = {
                {QStringLiteral("RECEIVEID"), QString::number(row->Id)},
                {QStringLiteral("UNITNAME"), row->UnitName},
                {QStringLiteral("ITEMNAME"), row->ItemName},
                {QStringLiteral("CANTON"), canton},
                {QStringLiteral("BIZNAME"), row->BizName},
                {QStringLiteral("UPLOADDATE"), row->UploadDate},
                {QStringLiteral("FILENAME"),
                 QStringLiteral("D:\\DataExchange\\%1\\").arg(row->UserCode) + row->UploadName},
                {QStringLiteral("RECID"), row->RecId},
                {QStringLiteral("RECEIVEFLAG"), row->ReceiveFlag},
            };
            for (const auto& f : fields)
                w.writeTextElement(f.first, f.second);
            // A review not made yet leaves its two fields out.
            if (!row->CensorFlag.isEmpty())
                w.writeTextElement(QStringLiteral("CENSORFLAG"), row->CensorFlag);
            if (!row->CensorResult.isEmpty())
                w.writeTextElement(QStringLiteral("CENSORRESULT"), row->CensorResult);
            w.writeEndElement();
        }
        w.writeEndElement();
    });
}

// Checks a filer's login and lists the cantons to choose from. The usercheck value is -1 for a
// wrong code or password, 1 for a good login without cantons and 2 for one with them. A failed
// login is a normal answer, not a fault.
QString TReviewService::GetCantonInfo(const QString& code, const QString& password) {
    if (!FStore.CheckPassword(code, password))
        return Document([](QXmlStreamWriter& w) {
            w.writeStartElement(QStringLiteral("result"));
            w.writeEmptyElement(QStringLiteral("usercheck"));
            w.writeAttribute(QStringLiteral("value"), QStringLiteral("-1"));
            w.writeAttribute(QStringLiteral("message"),
                             QStringLiteral("人员代码或密码不正确，身份校验未通过！"));
            w.writeEndElement();
        });
    const int cantonId = FStore.FilerCanton(code).value_or(0);
    QList<TReviewStore::TCantonRow> cantons;
    if (const auto c = FStore.Canton(cantonId)) {
        // Level 0 is the upper level: such a filer gets that canton followed by those that name it
        // as their senior. Others get their senior, if it is found, and then their own. With
        // canton 3 under canton 1, a filer of 3 gets 1 and 3.
        if (c->Level == 0) {
            cantons << *c;
            for (const auto& county : FStore.Cantons())
                if (county.SeniorId == c->Id)
                    cantons << county;
        } else {
            if (const auto city = FStore.Canton(c->SeniorId))
                cantons << *city;
            cantons << *c;
        }
    }
    return Document([&](QXmlStreamWriter& w) {
        w.writeStartElement(QStringLiteral("result"));
        w.writeEmptyElement(QStringLiteral("usercheck"));
        w.writeAttribute(QStringLiteral("value"),
                         cantons.isEmpty() ? QStringLiteral("1") : QStringLiteral("2"));
        w.writeAttribute(QStringLiteral("message"),
                         cantons.isEmpty() ? QStringLiteral("身份校验通过，请选择报件的行政区划。")
                                           : QStringLiteral("身份校验通过。"));
        w.writeStartElement(QStringLiteral("cantons"));
        for (const auto& c : cantons) {
            w.writeEmptyElement(QStringLiteral("canton"));
            w.writeAttribute(QStringLiteral("id"), QString::number(c.Id));
            w.writeAttribute(QStringLiteral("code"), c.Code);
            w.writeAttribute(QStringLiteral("name"), c.Name);
            w.writeAttribute(QStringLiteral("level"), QString::number(c.Level));
        }
        w.writeEndElement();
        w.writeEndElement();
    });
}

// Each outcome is a sentence in an ordinary answer, so a refusal does not reach the client as a
// fault. The old password is tested first; someone who does not know it learns nothing about the
// new one.
QString TReviewService::ModifyPassword(const QString& code, const QString& oldPassword,
                                       const QString& newPassword) {
    if (!FStore.CheckPassword(code, oldPassword))
        return QStringLiteral("人员代码或原密码不正确，密码未修改！");
    if (newPassword.isEmpty())
        return QStringLiteral("新密码不能为空，密码未修改！");
    FStore.SetPassword(code, newPassword);
    return QStringLiteral("密码修改成功！");
}

QString TReviewService::GetCensorResult(qint32 id) {
    const std::optional<TReviewStore::TReceiveRow> row = FStore.Receive(id);
    // Items are given out for a failed review alone; a pass, a pending review or an unknown id
    // yields an empty string. The flag is trimmed because the review command stores it as typed.
    if (!row || row->CensorFlag.trimmed() != QLatin1String("0") || row->CensorResult.isEmpty())
        return QString();
    const std::unique_ptr<TXmlElement> report = ParseXml(row->CensorResult);
    if (!report)
        return QString();
    return Document([&](QXmlStreamWriter& w) {
        w.writeStartElement(QStringLiteral("result"));
        // Every check item of the review: the elements with a state and nothing below.
        QList<const TXmlElement*> leaves;
        // A std::function, since the lambda has to call itself by name. It visits a parent before
        // its children, so the items keep the order of the report. The pointers point into the
        // parsed tree, which lives until the document is written.
        std::function<void(const TXmlElement*)> walk = [&](const TXmlElement* e) {
            if (e->Children.empty() && e->HasAttribute(QStringLiteral("state")))
                leaves << e;
            for (const auto& c : e->Children)
                walk(c.get());
        };
        walk(report.get());
        // Items that passed are listed too, and the client sees the difference in their state.
        for (const TXmlElement* e : leaves) {
            w.writeEmptyElement(QStringLiteral("item"));
            w.writeAttribute(QStringLiteral("state"), e->Attribute(QStringLiteral("state")));
            w.writeAttribute(QStringLiteral("desc"), e->Attribute(QStringLiteral("desc")));
        }
        w.writeEndElement();
    });
}

// No reply yet and no such package look the same here, an empty name; asking for the size or
// content of an unknown name is a fault.
QString TReviewService::ReplyName(qint32 id) {
    const std::optional<TReviewStore::TReceiveRow> row = FStore.Receive(id);
    return row ? row->ReplyName : QString();
}

qint64 TReviewService::ReplySize(const QString& name) {
    const std::optional<TReviewStore::TReceiveRow> row = FStore.ReceiveByReply(name);
    if (!row)
        throw ClientFault(QStringLiteral("没有批复文件“%1”。").arg(name));
    // The true size of the stored file. A planned cut shortens the content alone, so the client
    // can notice that bytes are missing.
    return QFileInfo(FStore.ReplyFile(row->Id)).size();
}

QString TReviewService::ReplyContent(const QString& name, qint64 offset, qint32 size) {
    const std::optional<TReviewStore::TReceiveRow> row = FStore.ReceiveByReply(name);
    if (!row)
        throw ClientFault(QStringLiteral("没有批复文件“%1”。").arg(name));
    // The limit applies to the bytes before encoding; Base64 makes the answer a third longer, 3000
    // bytes becoming 4000 characters.
    if (offset < 0 || size < 0 || size > kMaxReplyBuffer)
        throw ClientFault(QStringLiteral("读取位置 %1 或长度 %2 不正确。").arg(offset).arg(size));
    return QString::fromLatin1(ReadBytes(FStore.ReplyFile(row->Id), offset, size).toBase64());
}

// Reads a list of quoted values separated by commas, in which a doubled quote stands for one:
// 'A','O''K' gives A and O'K. Reading stops at the first thing that does not fit, and the values
// finished by then are returned.
QStringList TReviewService::SplitUnitInfos(const QString& unitInfos) {
    QStringList values;
    qsizetype i = 0;
    const qsizetype n = unitInfos.size();
    while (i < n) {
        if (unitInfos.at(i) != QLatin1Char('\''))
            return values;
        QString value;
        ++i;
        for (;;) {
            // The text ended inside a value, which is dropped: 'A','B without its last quote gives
            // A alone.
            if (i >= n)
                return values;
            if (unitInfos.at(i) == QLatin1Char('\'')) {
                // Two quotes in a row belong to the value; a single one ends it. The length test
                // comes first because the closing quote may be the last character.
                if (i + 1 < n && unitInfos.at(i + 1) == QLatin1Char('\'')) {
                    value += QLatin1Char('\'');
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            value += unitInfos.at(i++);
        }
        values << value;
        // The comma is skipped when present but not demanded, and one at the very end adds no
        // empty value.
        if (i < n && unitInfos.at(i) == QLatin1Char(','))
            ++i;
    }
    return values;
}

// Tells whether the file ends in a ZIP end record whose comment is exactly the package mark. A
// file that cannot be opened counts as unmarked. The archive's entries are not looked at.
bool TReviewService::HasPackageMark(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The end-of-central-directory record lies within the last 22 + 65535 bytes.
    const qint64 tail = std::min<qint64>(f.size(), 22 + 65535);
    f.seek(f.size() - tail);
    const QByteArray bytes = f.read(tail);
    // Searched from the back, since the same four bytes may also occur in the data before the
    // record. The record's fixed part is 22 bytes, and fewer than that after the signature mean a
    // truncated file.
    const qsizetype at = bytes.lastIndexOf(QByteArrayLiteral("PK\x05\x06"));
    if (at < 0 || at + 22 > bytes.size())
        return false;
    // The comment's length is stored low byte first at positions 20 and 21. The casts keep a byte
    // of 0x80 or more from turning negative where char is signed.
    const int length =
        static_cast<unsigned char>(bytes[at + 20]) | (static_cast<unsigned char>(bytes[at + 21]) << 8);
    // The mark has 15 characters, so the length must read 15 and the file must end 37 bytes after
    // the record's start. Anything appended behind the comment makes the test fail.
    return length == kPackageMark.size() && at + 22 + length == bytes.size() &&
           bytes.mid(at + 22) == kPackageMark;
}
