/*
 * Checks a case, either a plain SQLite file or a zip package holding one, against a rule set, and
 * gives a verdict with an XML report. Check turns the GBK path into UTF-8 and hands it to
 * CheckFile or CheckPackage. Both end in CheckCase, which runs the rules over the open database
 * and differs between them just in how a page file is looked up. Results gather in one TReport,
 * from which the verdict and the XML are both taken at the end. Text stays UTF-8 throughout and
 * goes back to GBK as the last step.
 */
#include "dcCheck.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <sqlite3.h>
#include <vector>
#include <zip.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <iconv.h>
#include <unistd.h>
#endif

namespace dc {
namespace {

// The length leaves out the terminating zero, since the archive comment is compared by length and
// bytes. Change both constants together.
const char kPackageMark[] = "ZelkoReportData";
constexpr std::size_t kPackageMarkLength = 15;

// ---- GBK on the boundary ----

#ifdef _WIN32
std::string Convert(const std::string& in, UINT from, UINT to) {
    // A first call without a buffer asks for the size. The input length is passed explicitly, so
    // no terminator is counted and the strings come out at their exact size; empty input gives an
    // empty result.
    const int wide = MultiByteToWideChar(from, 0, in.data(), int(in.size()), nullptr, 0);
    std::wstring w(std::size_t(wide), L'\0');
    MultiByteToWideChar(from, 0, in.data(), int(in.size()), w.data(), wide);
    const int bytes = WideCharToMultiByte(to, 0, w.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(bytes), '\0');
    WideCharToMultiByte(to, 0, w.data(), wide, out.data(), bytes, nullptr, nullptr);
    return out;
}
std::string ToGbk(const std::string& utf8) {
    return Convert(utf8, CP_UTF8, 54936);
}
// Paths on Windows are opened in the system's code page, which is what arrives.
std::string PathFromGbk(const char* gbk) {
    return Convert(gbk, 54936, CP_UTF8);
}
#else
// The target comes before the source here, as in iconv_open, while the Windows version takes the
// source first. Without a converter the text is returned unchanged.
std::string Convert(const std::string& in, const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return in;
    std::string out;
    std::vector<char> buffer(in.size() * 2 + 16);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    while (srcLeft > 0) {
        char* dst = buffer.data();
        std::size_t dstLeft = buffer.size();
        const std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer.data(), buffer.size() - dstLeft);
        // E2BIG means that the buffer is full: what it holds is already appended and the next turn
        // goes on from src. Other errors, including a character cut off at the end, move on by one
        // byte, so the loop ends.
        if (r == std::size_t(-1) && errno != E2BIG) {
            // A byte that is no character of the code page: kept as it is.
            out.push_back(*src++);
            --srcLeft;
        }
    }
    iconv_close(cd);
    return out;
}
std::string ToGbk(const std::string& utf8) {
    return Convert(utf8, "GB18030", "UTF-8");
}
std::string PathFromGbk(const char* gbk) {
    return Convert(gbk, "UTF-8", "GB18030");
}
#endif

// Makes text fit for a double-quoted attribute. Control characters other than tab are dropped,
// line breaks among them. The cast matters: with a signed char the bytes of Chinese text would be
// negative and would be dropped too.
std::string XmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t')
                out += c;
        }
    }
    return out;
}

// ---- the report ----

struct TItem {
    std::string Desc;
    bool Passed;
};

// Collects results in the order they are found; that order gives the items their ids. Unreadable
// is kept apart from failed items because it outranks them in the verdict.
struct TReport {
    std::vector<TItem> Data; // section 3 "数据检查"
    std::vector<TItem> Docs; // section 2 "要件检查"
    bool Unreadable = false;

    void Check(const std::string& desc, bool passed) { Data.push_back({desc, passed}); }
    void Doc(const std::string& desc, bool passed) { Docs.push_back({desc, passed}); }
    bool AllPassed() const {
        for (const auto* list : {&Data, &Docs})
            for (const TItem& i : *list)
                if (!i.Passed)
                    return false;
        return true;
    }
    // Item ids are the section id followed by a running number from 1: the second item of section
    // 3 is "32", the tenth "310". A section without items is left out. Item texts are escaped
    // because paths and stored locations can be part of them.
    std::string Xml() const {
        std::string out = "<CheckResult>";
        auto section = [&out](const char* id, const char* desc, const std::vector<TItem>& items) {
            if (items.empty())
                return;
            out += std::string("<Section id=\"") + id + "\" desc=\"" + desc + "\">";
            int n = 0;
            for (const TItem& i : items)
                out += "<Item id=\"" + std::string(id) + std::to_string(++n) + "\" desc=\"" +
                       XmlEscape(i.Desc) + "\" state=\"" + (i.Passed ? "1" : "0") + "\"/>";
            out += "</Section>";
        };
        section("3", "数据检查", Data);
        section("2", "要件检查", Docs);
        return out + "</CheckResult>";
    }
};

// Quotes a name as an SQL identifier, doubling quotes inside it: a"b becomes "a""b".
std::string Quoted(const char* name) {
    std::string out = "\"";
    for (const char* p = name; *p; ++p)
        out += *p == '"' ? std::string("\"\"") : std::string(1, *p);
    return out + "\"";
}

// Null, as SQLite gives for a NULL column, counts as empty. For "  ab " the first kept character
// is at 2 and the last at 3, so 3 - 2 + 1 = 2 characters are taken.
std::string Trimmed(const char* text) {
    std::string s = text ? text : "";
    const auto begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return std::string();
    return s.substr(begin, s.find_last_not_of(" \t\r\n") - begin + 1);
}

// Brings stored locations and archive names to one form so that they can be compared. It must run
// on UTF-8: in GBK the second byte of a character can equal a backslash.
std::string Normalized(std::string path) {
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

// Owns the connection and is passed by reference, since a copy would close it twice. Statements
// must be finalized before it goes, which holds because CheckCase keeps its TStmt objects local.
// Closing a null handle does nothing.
struct TDb {
    sqlite3* Handle = nullptr;
    ~TDb() { sqlite3_close(Handle); }
};

// A statement that cannot be prepared leaves Handle null; Ok and Row are then false and finalizing
// does nothing. Row also gives false when a step fails, so the end of the rows and an error look
// the same.
struct TStmt {
    sqlite3_stmt* Handle = nullptr;
    TStmt(sqlite3* db, const std::string& sql) { sqlite3_prepare_v2(db, sql.c_str(), -1, &Handle, nullptr); }
    ~TStmt() { sqlite3_finalize(Handle); }
    bool Ok() const { return Handle != nullptr; }
    bool Row() { return Handle && sqlite3_step(Handle) == SQLITE_ROW; }
    // Copies the text, because SQLite's pointer lasts no longer than the next step or the
    // finalizing.
    std::string Text(int column) {
        const unsigned char* t = sqlite3_column_text(Handle, column);
        return t ? reinterpret_cast<const char*>(t) : "";
    }
};

// Checks the case in db; pageExists says whether the page file a stored location names
// is in the package or beside the file.
template <class PageExists>
void CheckCase(sqlite3* db, const TRuleSet& rules, TReport& report, PageExists pageExists) {
    {
        // SQLite does not read the content when it opens a file, so a file that is no database is
        // first noticed here, along with one that lacks the table or the record.
        TStmt q(db, "select BizID from toRec where RecID = 1");
        if (!q.Row()) {
            report.Unreadable = true;
            report.Check(std::string("报件数据文件不是电子报件文件：") + sqlite3_errmsg(db), false);
            return;
        }
        const int biz = sqlite3_column_int(q.Handle, 0);
        report.Check(std::string("报件业务类型为“") + rules.BizName + "”", biz == rules.BizID);
        // The other rules name tables of this business, so checking them on another one would say
        // nothing useful. The file was readable, and the verdict is 0 rather than -1.
        if (biz != rules.BizID)
            return;
    }
    for (const TRequiredField& f : rules.Fields) {
        const std::string where = std::string(f.Sheet) + "：" + f.Caption;
        TStmt q(db, "select " + Quoted(f.Column) + " from " + Quoted(f.Table) + " where RecID = 1");
        if (!q.Ok()) {
            report.Check(where + "在报件数据中不存在", false);
            continue;
        }
        // A missing row, a NULL and a text of blanks all count as not filled in.
        const bool filled =
            q.Row() && !Trimmed(reinterpret_cast<const char*>(sqlite3_column_text(q.Handle, 0))).empty();
        report.Check(where + (filled ? "已填写" : "未填写"), filled);
    }
    for (const TRequiredRows& r : rules.Rows) {
        const std::string where = std::string(r.Sheet) + "：" + r.Caption;
        TStmt q(db, "select count(*) from " + Quoted(r.Table) + " where RecID = 1");
        // count(*) gives a row even for an empty table, so no row here means the query could not
        // run, for example because the table is missing.
        if (!q.Row()) {
            report.Check(where + "在报件数据中不存在", false);
            continue;
        }
        const int n = sqlite3_column_int(q.Handle, 0);
        // With MinRows 3 and two rows found, the item reads "共 2 行，至少需要 3 行" and fails.
        report.Check(where + "共 " + std::to_string(n) + " 行" +
                         (n >= r.MinRows ? std::string() : "，至少需要 " + std::to_string(r.MinRows) + " 行"),
                     n >= r.MinRows);
    }
    // Several submitted documents may carry the same ImpDocID; their pages are counted together.
    // The first page file not found is the one named in the report, and the cases below are tried
    // from the most basic lack to success.
    for (const TRequiredDocument& d : rules.Documents) {
        TStmt docs(db, "select ImpDocNum from toRecImpDoc where RecID = 1 and ImpDocID = " +
                           std::to_string(d.ImpDocID));
        int pages = 0;
        int documents = 0;
        std::string missing;
        while (docs.Row()) {
            ++documents;
            TStmt p(db, "select ImpDocStorageLoc from toRecImpDocPage where RecID = 1 and ImpDocNum = " +
                            std::to_string(sqlite3_column_int(docs.Handle, 0)) + " order by ImpDocPage");
            while (p.Row()) {
                ++pages;
                const std::string location = p.Text(0);
                if (!location.empty() && !pageExists(Normalized(location)) && missing.empty())
                    missing = location;
            }
        }
        if (documents == 0)
            report.Doc(std::string(d.Name) + "：未提交", false);
        else if (pages == 0)
            report.Doc(std::string(d.Name) + "：没有页面", false);
        else if (!missing.empty())
            report.Doc(std::string(d.Name) + "：页面文件缺失（" + missing + "）", false);
        else
            report.Doc(std::string(d.Name) + "：共 " + std::to_string(pages) + " 页", true);
    }
}

// Expects a UTF-8 path, as SQLite does on every platform. A failed open can still leave a handle,
// which TDb then closes.
bool OpenReadOnly(const std::string& path, TDb& db) {
    return sqlite3_open_v2(path.c_str(), &db.Handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
}

// A bare file name gives ".". For "/x.mdb" the result is empty, and the slash CheckFile adds makes
// it the root again.
std::string DirectoryOf(const std::string& path) {
    const auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string(".") : path.substr(0, cut);
}

// Tests by opening for reading, so a file that exists but may not be read counts as absent.
bool FileExists(const std::string& path) {
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
        return true;
    }
    return false;
}

void CheckFile(const TRuleSet& rules, const std::string& path, TReport& report) {
    TDb db;
    if (!FileExists(path) || !OpenReadOnly(path, db)) {
        report.Unreadable = true;
        report.Check("报件数据文件无法打开：" + path, false);
        return;
    }
    const std::string dir = DirectoryOf(path);
    CheckCase(db.Handle, rules, report,
              [&dir](const std::string& location) { return FileExists(dir + "/" + location); });
}

// Refuses names that are empty, absolute, contain a colon or have ".." as a whole part: "a/../b"
// is refused, "a..b/c" is not. It splits at forward slashes, so names must pass through Normalized
// first.
bool IsSafeEntry(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find(':') != std::string::npos)
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        const auto end = name.find('/', start);
        const std::string part =
            name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..")
            return false;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

bool EndsWithMdb(const std::string& name) {
    if (name.size() < 4)
        return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".mdb";
}

// The report-data file of the package copied out to a temporary file.
bool ExtractEntry(zip_t* archive, zip_int64_t index, std::string& tempPath) {
#ifdef _WIN32
    char dir[MAX_PATH];
    char name[MAX_PATH];
    if (!GetTempPathA(MAX_PATH, dir) || !GetTempFileNameA(dir, "dc", 0, name))
        return false;
    // Set as soon as the temporary file exists, so that CheckPackage can remove it even when a
    // later step fails.
    tempPath = name;
    FILE* out = std::fopen(name, "wb");
#else
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/dccheck-XXXXXX";
    // mkstemp writes the final name over the X characters, so it needs a writable, zero-terminated
    // buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    tempPath = name.data();
    FILE* out = fdopen(fd, "wb");
#endif
    if (!out)
        return false;
    zip_file_t* in = zip_fopen_index(archive, zip_uint64_t(index), 0);
    bool ok = in != nullptr;
    std::vector<char> buffer(1 << 16);
    while (ok) {
        // Zero is the end of the entry and a negative count an error; a short write also ends the
        // loop with ok false.
        const zip_int64_t n = zip_fread(in, buffer.data(), buffer.size());
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        ok = std::fwrite(buffer.data(), 1, std::size_t(n), out) == std::size_t(n);
    }
    if (in)
        zip_fclose(in);
    // fclose stands first so that the file is closed even after an error, and its result counts
    // because the last buffered bytes are written there.
    ok = std::fclose(out) == 0 && ok;
    return ok;
}

// An entry's name as UTF-8. The packing command stores names in the filing tools'
// code page (GBK) without the UTF-8 mark; other tools mark UTF-8 names, which the
// strict reading then returns unchanged.
std::string EntryName(zip_t* archive, zip_uint64_t index) {
    const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    if (!raw)
        return std::string();
    const std::string bytes(raw);
    bool ascii = true;
    for (const char c : bytes)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        return bytes;
    // Without the UTF-8 mark, the strict reading converts the name from CP437, which changes bytes
    // above 0x7F. Equal bytes therefore mean a marked name.
    const char* strict = zip_get_name(archive, index, ZIP_FL_ENC_STRICT);
    if (strict && bytes == strict)
        return bytes;
    return PathFromGbk(raw);
}

void CheckPackage(const TRuleSet& rules, const std::string& path, TReport& report) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive) {
        report.Unreadable = true;
        report.Check("数据包无法打开：" + path, false);
        return;
    }
    // Discarding closes the archive without writing. It must stay open until ExtractEntry has read
    // from it.
    std::unique_ptr<zip_t, decltype(&zip_discard)> close(archive, &zip_discard);

    int length = 0;
    const char* comment = zip_get_archive_comment(archive, &length, ZIP_FL_ENC_RAW);
    // A wrong mark fails its item but does not stop the check, so the report still covers the
    // content.
    const bool marked = comment && std::size_t(length) == kPackageMarkLength &&
                        std::memcmp(comment, kPackageMark, kPackageMarkLength) == 0;
    report.Check("数据包标识", marked);

    const zip_int64_t count = zip_get_num_entries(archive, 0);
    zip_int64_t mdbIndex = -1;
    int mdbCount = 0;
    std::string mdbName;
    std::set<std::string> entries;
    bool safe = true;
    for (zip_int64_t i = 0; i < count; ++i) {
        const std::string name = Normalized(EntryName(archive, zip_uint64_t(i)).c_str());
        safe = safe && IsSafeEntry(name);
        entries.insert(name);
        // A database file inside a folder does not count as the case; it is treated as an
        // attachment.
        if (name.find('/') == std::string::npos && EndsWithMdb(name)) {
            ++mdbCount;
            mdbIndex = i;
            mdbName = name;
        }
    }
    // For "case1.mdb" the folder is "case1/", and the other entries must begin with it, the
    // folder's own entry included.
    const std::string folder =
        mdbName.size() > 4 ? mdbName.substr(0, mdbName.size() - 4) + "/" : std::string();
    bool laidOut = safe && mdbCount == 1;
    for (const std::string& name : entries)
        if (laidOut && name != mdbName && name.compare(0, folder.size(), folder) != 0)
            laidOut = false;
    report.Check(mdbCount == 1 ? "数据包结构（" + mdbName + " 及其要件文件夹）"
                               : std::string("数据包结构（应恰有一个报件数据文件）"),
                 laidOut);
    // A wrong layout alone lets the check go on. A refused name ends it with verdict 0; no
    // database file, or several, with -1.
    if (mdbCount != 1 || !safe) {
        report.Unreadable = mdbCount != 1;
        return;
    }
    // SQLite opens files by path, so the entry is copied out of the archive first.
    std::string temp;
    if (!ExtractEntry(archive, mdbIndex, temp)) {
        if (!temp.empty())
            std::remove(temp.c_str());
        report.Unreadable = true;
        report.Check("数据包中的报件数据文件无法读取", false);
        return;
    }
    {
        // The block closes the database before the temporary file is removed; Windows does not
        // delete a file that SQLite still holds open.
        TDb db;
        if (OpenReadOnly(temp, db))
            CheckCase(db.Handle, rules, report,
                      [&entries](const std::string& location) { return entries.count(location) > 0; });
        else {
            report.Unreadable = true;
            report.Check("数据包中的报件数据文件无法打开", false);
        }
    }
    std::remove(temp.c_str());
}

} // namespace

// The result lives in one static string, so calls must not overlap and the caller must not free
// it. A null path is treated as empty and ends as unreadable, and verdict may be null.
const char* Check(const TRuleSet& rules, const char* gbkPath, int* verdict, bool package) {
    static std::string result;
    TReport report;
    const std::string path = PathFromGbk(gbkPath ? gbkPath : "");
    if (package)
        CheckPackage(rules, path, report);
    else
        CheckFile(rules, path, report);
    if (verdict)
        *verdict = report.Unreadable ? -1 : report.AllPassed() ? 1 : 0;
    result = ToGbk(report.Xml());
    return result.c_str();
}

} // namespace dc
