/*
 * Reads an Access file through libmdb and hands out its tables as plain Qt values. The constructor
 * opens the file, checks its length and sorts the catalogue into user tables and queries; after
 * that ReadTable and ReadRows find a table by name and each load its definition afresh. ReadRows
 * steps through the records, decodes the columns from the library's page buffer and calls back
 * once per record. That buffer and the bind size belong to the one shared handle, so a row
 * callback must not start another read on the same reader. Damage that the checks detect is thrown
 * as EQxError.
 */
#include "utMdbReader.h"

#include "platform/qxError.h"

#include <QFileInfo>
#include <mdbtools.h>

namespace {

// Keeps the low 13 bits of a row's start, up to 8191. The page stores flags in the bits above
// them, which must not be taken for part of the offset.
constexpr int kOffsetMask = 0x1fff;
// Text columns hold at most 255 characters (three UTF-8 bytes each); memos are read
// with a far larger buffer, and a memo that fills it is refused rather than cut.
constexpr size_t kTextBindSize = 4096;
// This is 16777216 bytes, or 16 MB.
constexpr size_t kMemoBindSize = 16u << 20;
constexpr size_t kOleBindSize = 4 * MDB_PGSIZE;

// Relies on the constructor having set the library's output to UTF-8. A null pointer gives an
// empty string.
QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// g_malloc'd text from libmdb, freed on the way out.
struct TGText {
    char* Text;
    explicit TGText(char* text) : Text(text) {}
    // g_free accepts null, so a conversion that returned nothing needs no test.
    ~TGText() { g_free(Text); }
    TGText(const TGText&) = delete;
    TGText& operator=(const TGText&) = delete;
};

} // namespace

// Tables points into the handle's own catalogue, so its entries are valid only until mdb_close. It
// runs parallel to FTables: entry i of both is the same table.
struct TMdbReader::TState {
    MdbHandle* Mdb = nullptr;
    QList<MdbCatalogEntry*> Tables;
};

TMdbReader::TMdbReader(const QString& path, const QString& jet3Charset) : F(new TState), FPath(path) {
    const QFileInfo info(path);
    if (!info.isFile())
        throw EQxError(QStringLiteral("文件 %1 不存在").arg(path));
    // The library takes its text conversion and debugging switches from the environment:
    // text always arrives as UTF-8, and nothing from the user's shell changes that.
    qputenv("MDBICONV", "UTF-8");
    qunsetenv("MDB_ICONV");
    qunsetenv("MDBOPTS");
    // An empty charset removes the variable instead of leaving it alone; otherwise a value from
    // the shell, or from an earlier reader in this process, would still apply.
    if (jet3Charset.isEmpty())
        qunsetenv("MDB_JET3_CHARSET");
    else
        qputenv("MDB_JET3_CHARSET", jet3Charset.toLatin1());

    // Opened only after the environment is settled, because the library prepares its text
    // conversion while opening.
    F->Mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!F->Mdb)
        throw EQxError(QStringLiteral("%1 不是可以读取的Access数据库文件").arg(info.fileName()));
    // A file cut short ends in the middle of a page; the library would quietly read
    // fewer rows from it.
    const qint64 pageSize = F->Mdb->fmt->pg_size;
    // With pages of 4096 bytes a file of 409600 bytes is exactly 100 pages, while 409700 leaves a
    // remainder of 100 and is refused. The test for a positive size comes first because it guards
    // the modulo.
    if (pageSize <= 0 || info.size() % pageSize != 0)
        throw EQxError(QStringLiteral("%1 不完整（文件长度不是数据页的整数倍），文件可能已损坏或被截断")
                           .arg(info.fileName()));
    if (!mdb_read_catalog(F->Mdb, MDB_ANY))
        throw EQxError(QStringLiteral("%1 的目录无法读取，文件可能已损坏").arg(info.fileName()));
    for (unsigned i = 0; i < F->Mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(F->Mdb->catalog, i));
        // Each user table is added to F->Tables and FTables in the same step, which keeps the two
        // lists parallel. Catalogue objects that are neither user tables nor queries are passed
        // over.
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry)) {
            F->Tables << entry;
            FTables << Utf8(entry->object_name);
        } else if (entry->object_type == MDB_QUERY) {
            FQueries << Utf8(entry->object_name);
        }
    }
}

TMdbReader::~TMdbReader() {
    if (F->Mdb)
        mdb_close(F->Mdb);
}

// The importer hands this on to JetDeclaredType, where it decides whether a text size counts bytes
// or two-byte characters.
bool TMdbReader::IsJet3() const {
    return F->Mdb->f->jet_version == MDB_VER_JET3;
}

QString TMdbReader::VersionName() const {
    switch (F->Mdb->f->jet_version) {
    case MDB_VER_JET3:
        return QStringLiteral("Jet 3");
    case MDB_VER_JET4:
        return QStringLiteral("Jet 4");
    case MDB_VER_ACCDB_2007:
        return QStringLiteral("ACE 12");
    case MDB_VER_ACCDB_2010:
        return QStringLiteral("ACE 14");
    case MDB_VER_ACCDB_2013:
        return QStringLiteral("ACE 15");
    case MDB_VER_ACCDB_2016:
        return QStringLiteral("ACE 16");
    case MDB_VER_ACCDB_2019:
        return QStringLiteral("ACE 17");
    }
    // An unlisted version is named by its code in hexadecimal rather than refused.
    return QStringLiteral("Jet (0x%1)").arg(F->Mdb->f->jet_version, 0, 16);
}

namespace {

// Returns a definition with columns and indexes loaded, which the caller must free; both callers
// give it to a TTableGuard at once. The two lists must be parallel, since the position found in
// names picks the entry in tables. The name has to match exactly, including case.
MdbTableDef* OpenTable(const QList<MdbCatalogEntry*>& tables, const QStringList& names, const QString& name) {
    const int i = names.indexOf(name);
    if (i < 0)
        throw EQxError(QStringLiteral("Access文件中没有表 %1").arg(name));
    MdbTableDef* table = mdb_read_table(tables.at(i));
    if (!table)
        throw EQxError(QStringLiteral("表 %1 的定义无法读取，文件可能已损坏").arg(name));
    if (!mdb_read_columns(table) || table->num_cols == 0) {
        // Freed by hand because the guard exists only in the callers, which have not received the
        // pointer yet.
        mdb_free_tabledef(table);
        throw EQxError(QStringLiteral("表 %1 的字段无法读取，文件可能已损坏").arg(name));
    }
    // The library's index reader fills table->indices and returns nothing useful.
    mdb_read_indices(table);
    return table;
}

// Frees the definition on every way out of the owning function, including an exception thrown by a
// row callback.
struct TTableGuard {
    MdbTableDef* Table;
    ~TTableGuard() { mdb_free_tabledef(Table); }
};

} // namespace

// Copies what the importer needs into plain values, so the result stays usable after the guard has
// freed the library's definition.
TJetTable TMdbReader::ReadTable(const QString& name) {
    MdbTableDef* table = OpenTable(F->Tables, FTables, name);
    TTableGuard guard{table};
    TJetTable def;
    def.Name = name;
    def.RowCount = table->num_rows;
    for (unsigned i = 0; i < table->num_cols; ++i) {
        const auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        TJetColumn c;
        c.Name = Utf8(col->name);
        c.Type = col->col_type;
        c.Size = col->col_size;
        c.Precision = col->col_prec;
        c.Scale = col->col_scale;
        c.AutoNumber = col->is_long_auto != 0;
        def.Columns << c;
    }
    // A null index array is treated as a table without indexes.
    const unsigned indexCount = table->indices ? table->indices->len : 0;
    for (unsigned i = 0; i < indexCount; ++i) {
        const auto* idx = static_cast<MdbIndex*>(g_ptr_array_index(table->indices, i));
        // Type 2 indexes belong to relationships (foreign keys) and hold no columns of
        // their own; the relationship itself is not carried over.
        if (idx->index_type == 2 || idx->num_keys == 0)
            continue;
        TJetIndex x;
        x.Name = Utf8(idx->name);
        x.Primary = idx->index_type == 1;
        // A primary key counts as unique even if its flags do not say so.
        x.Unique = x.Primary || (idx->flags & MDB_IDX_UNIQUE);
        bool valid = true;
        for (unsigned k = 0; k < idx->num_keys && k < MDB_MAX_IDX_COLS; ++k) {
            // Index keys name columns by their number in the row (1-based).
            int position = -1;
            for (unsigned c = 0; c < table->num_cols; ++c) {
                const auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
                // Column numbers start at 0 and key numbers at 1, so key number 3 means the column
                // whose col_num is 2. What is kept is that column's place in the list, which is
                // also its place in def.Columns and need not equal its number.
                if (col->col_num + 1 == idx->key_col_num[k]) {
                    position = int(c);
                    break;
                }
            }
            if (position < 0) {
                // One key column that cannot be found discards the whole index. Building it on the
                // rest would change its meaning: a unique index over A and B reduced to A would
                // refuse rows that merely share A.
                valid = false;
                break;
            }
            x.Columns << position;
            x.Descending << (idx->key_col_order[k] != MDB_ASC);
        }
        if (valid)
            def.Indexes << x;
    }
    return def;
}

namespace {

// Decodes one non-null value that begins at start in buf. The need helper refuses a field shorter
// than its type, so the reads below stay within the bytes the row assigned to it. Yes/No, text,
// memo, binary and OLE columns are handled in ReadRows and do not come here.
QVariant FixedValue(MdbHandle* mdb, const MdbColumn* col, const unsigned char* buf, int start, int size) {
    // Reads the bytes of a fixed-size value itself: libmdb's text forms round doubles
    // and dates, and the import must keep every digit.
    auto need = [&](int bytes) {
        if (size < bytes)
            throw EQxError(QStringLiteral("字段 %1 的值长度不对，文件可能已损坏").arg(Utf8(col->name)));
    };
    switch (TJetType(col->col_type)) {
    case TJetType::Byte:
        need(1);
        return int(buf[start]);
    case TJetType::Int:
        need(2);
        // The cast to qint16 restores the sign: bytes FF FF give -1, not 65535.
        return int(qint16(mdb_get_int16(const_cast<unsigned char*>(buf), start)));
    case TJetType::LongInt:
    case TJetType::Complex:
        need(4);
        return int(qint32(mdb_get_int32(const_cast<unsigned char*>(buf), start)));
    case TJetType::Money: {
        need(8);
        quint64 units = 0;
        // The bytes are stored lowest first, so the number is built from the last one down. The
        // signed result counts ten-thousandths: 12345 stands for 1.2345.
        for (int i = 7; i >= 0; --i)
            units = (units << 8) | buf[start + i];
        return double(qint64(units)) / 10000.0;
    }
    case TJetType::Float:
        need(4);
        return JetSingleToDouble(mdb_get_single(const_cast<unsigned char*>(buf), start));
    case TJetType::Double:
        need(8);
        return mdb_get_double(const_cast<unsigned char*>(buf), start);
    case TJetType::DateTime:
        need(8);
        return JetDateTimeValue(mdb_get_double(const_cast<unsigned char*>(buf), start));
    case TJetType::Numeric: {
        need(17);
        // This library call takes no buffer and reads from the handle's current page, so buf must
        // be mdb->pg_buf, as it is in the call from ReadRows. The text form keeps decimal digits
        // that a double could round away.
        TGText text(mdb_numeric_to_string(mdb, start, col->col_scale, col->col_prec));
        return text.Text ? QVariant(QString::fromLatin1(text.Text)) : QVariant();
    }
    case TJetType::RepId: {
        need(16);
        TGText text(mdb_uuid_to_string(buf, start));
        return QString::fromLatin1(text.Text);
    }
    default:
        break;
    }
    return QVariant();
}

} // namespace

// Calls row once per record, in the order the library fetches them. The list passed is cleared and
// filled again for the next record, so a receiver must copy what it wants to keep. Since the total
// is checked only at the end, an exception can follow after rows have already been delivered.
void TMdbReader::ReadRows(const QString& name, const std::function<void(const QVariantList&)>& row) {
    MdbTableDef* table = OpenTable(F->Tables, FTables, name);
    TTableGuard guard{table};
    MdbHandle* mdb = F->Mdb;
    const unsigned count = table->num_cols;

    // Only OLE columns are bound: libmdb copies their 12-byte head there, which the
    // long-value reader follows. Every other value is taken from the row itself.
    std::vector<QByteArray> oleBuffers(count);
    // Neither vector may be resized from here on, because the library keeps pointers into both
    // while it fetches.
    std::vector<int> oleLengths(count, 0);
    for (unsigned i = 0; i < count; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        // A column without a buffer is not converted by mdb_fetch_row, which saves work for values
        // decoded below anyway.
        col->bind_ptr = nullptr;
        col->len_ptr = nullptr;
        if (col->col_type == MDB_OLE) {
            oleBuffers[i] = QByteArray(int(kOleBindSize), '\0');
            // The library counts columns from 1 when binding.
            mdb_bind_column(table, int(i) + 1, oleBuffers[i].data(), &oleLengths[i]);
        }
    }
    mdb_set_bind_size(mdb, kTextBindSize);
    mdb_rewind_table(table);

    std::vector<MdbField> fields(count);
    QVariantList values;
    values.reserve(int(count));
    qint64 read = 0;
    while (mdb_fetch_row(table)) {
        // The row just fetched is the one before the table's cursor, on the page in
        // pg_buf; cracking it again gives each column's null flag, start and size.
        int rowStart = 0;
        size_t rowSize = 0;
        if (mdb_find_row(mdb, int(table->cur_row) - 1, &rowStart, &rowSize) != 0)
            throw EQxError(QStringLiteral("表 %1 第 %2 行无法读取，文件可能已损坏").arg(name).arg(read + 1));
        std::fill(fields.begin(), fields.end(), MdbField{});
        // The mask strips the flag bits, so only the position within the page is passed on.
        const int cracked = mdb_crack_row(table, rowStart & kOffsetMask, rowSize, fields.data());
        if (cracked < 0)
            throw EQxError(QStringLiteral("表 %1 第 %2 行无法读取，文件可能已损坏").arg(name).arg(read + 1));

        values.clear();
        for (unsigned i = 0; i < count; ++i) {
            const MdbField& field = fields[i];
            // The number is about to index table->columns, so it is checked against the column
            // count first.
            if (field.colnum < 0 || unsigned(field.colnum) >= count)
                throw EQxError(
                    QStringLiteral("表 %1 第 %2 行无法读取，文件可能已损坏").arg(name).arg(read + 1));
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, field.colnum));
            // Must come before the null test below, which would turn each No into NULL.
            if (col->col_type == MDB_BOOL) {
                // A Yes/No value lives in the null mask: a set bit is Yes.
                values << QVariant(field.is_null ? 0 : 1);
                continue;
            }
            if (field.is_null) {
                values << QVariant();
                continue;
            }
            const int start = field.start;
            const int size = field.siz;
            // The value must end within the page: with 4096-byte pages, start 4090 and size 6 just
            // fit, while size 10 would end at 4100 and is refused.
            if (start < 0 || size < 0 || start + size > int(mdb->fmt->pg_size))
                throw EQxError(QStringLiteral("表 %1 第 %2 行字段 %3 超出数据页，文件可能已损坏")
                                   .arg(name)
                                   .arg(read + 1)
                                   .arg(Utf8(col->name)));
            switch (TJetType(col->col_type)) {
            case TJetType::Text: {
                mdb_set_bind_size(mdb, kTextBindSize);
                TGText text(mdb_col_to_string(mdb, mdb->pg_buf, start, MDB_TEXT, size));
                values << QString::fromUtf8(text.Text);
                break;
            }
            case TJetType::Memo: {
                // The bind size bounds the text the library produces and belongs to the handle, so
                // it is raised for this one conversion and put back for the columns that follow.
                mdb_set_bind_size(mdb, kMemoBindSize);
                TGText text(mdb_col_to_string(mdb, mdb->pg_buf, start, MDB_MEMO, size));
                mdb_set_bind_size(mdb, kTextBindSize);
                // A text that ends within 8 bytes of the limit is treated as cut, because a
                // truncated memo cannot be told from one that just fits. strnlen stops at the
                // limit, so the scan stays bounded.
                if (text.Text && strnlen(text.Text, kMemoBindSize) >= kMemoBindSize - 8)
                    throw EQxError(QStringLiteral("表 %1 第 %2 行字段 %3 的备注超过 %4 MB，不能导入")
                                       .arg(name)
                                       .arg(read + 1)
                                       .arg(Utf8(col->name))
                                       .arg(kMemoBindSize >> 20));
                values << QString::fromUtf8(text.Text);
                break;
            }
            case TJetType::Binary:
                // Takes a copy, since the page buffer is overwritten as the fetch moves on to
                // other pages.
                values << QByteArray(reinterpret_cast<const char*>(mdb->pg_buf) + start, size);
                break;
            case TJetType::Ole: {
                // The length is read from the head next, so a field too short to hold a head is
                // refused first.
                if (size < MDB_MEMO_OVERHEAD)
                    throw EQxError(QStringLiteral("表 %1 第 %2 行字段 %3 的长二进制值已损坏")
                                       .arg(name)
                                       .arg(read + 1)
                                       .arg(Utf8(col->name)));
                const quint32 head = quint32(mdb_get_int32(mdb->pg_buf, start));
                // The low 30 bits hold the length and the two above them are flags for how the
                // data is stored: a head of 0x80000010 means 16 bytes.
                const quint32 expected = head & 0x3fffffffu;
                size_t length = 0;
                void* bytes = mdb_ole_read_full(mdb, col, &length);
                // The value takes its own copy, after which the block the library returned is
                // released.
                QByteArray value(static_cast<const char*>(bytes), qsizetype(length));
                free(bytes);
                // The head records the value's length; a chain of pages that ends early
                // (or runs on) is a damaged value, never a shorter picture or layout.
                if (length != expected)
                    throw EQxError(
                        QStringLiteral(
                            "表 %1 第 %2 行字段 %3 的长二进制值不完整（应为 %4 字节，读出 %5 字节）")
                            .arg(name)
                            .arg(read + 1)
                            .arg(Utf8(col->name))
                            .arg(expected)
                            .arg(length));
                values << value;
                break;
            }
            default:
                values << FixedValue(mdb, col, mdb->pg_buf, start, size);
                break;
            }
        }
        ++read;
        // Runs only once all columns of the record are decoded, so a damaged field throws before a
        // half-filled row can be delivered.
        row(values);
    }
    // A false return from mdb_fetch_row does not say whether the table ended or reading failed, so
    // the recorded count is what reveals lost rows. By now the rows have been handed out; the
    // importer copes because this exception keeps it from committing.
    if (read != qint64(table->num_rows))
        throw EQxError(QStringLiteral("表 %1 只读出 %2 行，而表的定义记录了 %3 行：文件已损坏或不完整")
                           .arg(name)
                           .arg(read)
                           .arg(table->num_rows));
}
