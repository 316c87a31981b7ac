/*
 * Holds the table that says which parameters each operation of the service takes, in which order
 * and of which wire type, and what it returns. The codec writes and checks requests by walking a
 * table entry position by position, so an entry's order, spelling and letter case are part of the
 * wire format. FindExchangeOperation turns an element name into its entry, and WireTypeName gives
 * a wire type its schema name, which the codec also uses in its error texts.
 */
#include "utExchangeOperations.h"

namespace {
using W = TWireType;
}

// Builds the table on the first call and hands out the same vector from then on. Nothing changes
// it afterwards, so a reference or pointer to an entry stays good until the program ends.
const std::vector<TExchangeOperation>& ExchangeOperations() {
    // Spellings differ between operations ("Offset" in UploadChunk, "offset" in ReportUploadChunk)
    // and must stay so, because ReadSoapRequest compares names exactly. The sBase64 parameter is a
    // String although it carries a chunk: the caller encodes the bytes beforehand, whereas a
    // Base64Binary value is encoded by the codec.
    static const std::vector<TExchangeOperation> operations = {
        {QStringLiteral("UploadChunk"),
         {{QStringLiteral("UserCode"), W::String},
          {QStringLiteral("FileName"), W::String},
          {QStringLiteral("buffer"), W::Base64Binary},
          {QStringLiteral("Offset"), W::Long},
          {QStringLiteral("BytesRead"), W::Int},
          {QStringLiteral("TotalFileSize"), W::Long}},
         W::None},
        {QStringLiteral("QueryReceiveRecs"), {{QStringLiteral("iReceiveID"), W::Int}}, W::String},
        {QStringLiteral("ReportUploadChunk"),
         {{QStringLiteral("UserCode"), W::String},
          {QStringLiteral("sBase64"), W::String},
          {QStringLiteral("offset"), W::Long},
          {QStringLiteral("FileName"), W::String},
          {QStringLiteral("FileSize"), W::Long},
          {QStringLiteral("UnitInfos"), W::String},
          {QStringLiteral("CheckFlag"), W::Long},
          {QStringLiteral("CheckResult"), W::String}},
         W::Int},
        {QStringLiteral("ReportGetReplyFileName"), {{QStringLiteral("receiveID"), W::Int}}, W::String},
        {QStringLiteral("ReportGetReplyFileSize"), {{QStringLiteral("sFileName"), W::String}}, W::Long},
        {QStringLiteral("ReportGetReplyFileContent"),
         {{QStringLiteral("sFileName"), W::String},
          {QStringLiteral("Offset"), W::Long},
          {QStringLiteral("BufferSize"), W::Int}},
         W::String},
        {QStringLiteral("DownloadChunk"),
         {{QStringLiteral("UserCode"), W::String},
          {QStringLiteral("FileName"), W::String},
          {QStringLiteral("Offset"), W::Long},
          {QStringLiteral("BufferSize"), W::Int}},
         W::Base64Binary},
        {QStringLiteral("DownloadBase64"),
         {{QStringLiteral("UserCode"), W::String},
          {QStringLiteral("FileName"), W::String},
          {QStringLiteral("Offset"), W::Long},
          {QStringLiteral("BufferSize"), W::Int}},
         W::String},
        {QStringLiteral("GetFileSize"),
         {{QStringLiteral("UserCode"), W::String}, {QStringLiteral("FileName"), W::String}},
         W::Long},
        {QStringLiteral("GetFilesList"), {{QStringLiteral("UserCode"), W::String}}, W::ArrayOfString},
        {QStringLiteral("SetMetaData"),
         {{QStringLiteral("buffer"), W::Base64Binary},
          {QStringLiteral("Offset"), W::Long},
          {QStringLiteral("BytesRead"), W::Int}},
         W::None},
        {QStringLiteral("GetMetaData"),
         {{QStringLiteral("Offset"), W::Long}, {QStringLiteral("BufferSize"), W::Int}},
         W::Base64Binary},
        {QStringLiteral("GetFileLogs"),
         {{QStringLiteral("UserCode"), W::String},
          {QStringLiteral("Offset"), W::Long},
          {QStringLiteral("BufferSize"), W::Int}},
         W::Base64Binary},
        {QStringLiteral("CheckFileHash"),
         {{QStringLiteral("UserCode"), W::String}, {QStringLiteral("FileName"), W::String}},
         W::String},
        {QStringLiteral("Ping"), {}, W::None},
        {QStringLiteral("GetCantonInfo"),
         {{QStringLiteral("HumanCode"), W::String}, {QStringLiteral("HumanPassword"), W::String}},
         W::String},
        {QStringLiteral("ModifyPassword"),
         {{QStringLiteral("HumanCode"), W::String},
          {QStringLiteral("OldHumanPassword"), W::String},
          {QStringLiteral("NewHumanPassword"), W::String}},
         W::String},
        {QStringLiteral("GetCensorResult"), {{QStringLiteral("ReceiveID"), W::Int}}, W::String},
    };
    return operations;
}

// A linear search with an exact, case-sensitive match: "Ping" is found, "ping" is not. The pointer
// leads into the static table, so the caller must not delete it.
const TExchangeOperation* FindExchangeOperation(const QString& name) {
    for (const TExchangeOperation& op : ExchangeOperations())
        if (op.Name == name)
            return &op;
    return nullptr;
}

// The prefixes s and tns must be bound to namespaces by the document in which the name is used.
// None has no schema name and gives an empty text.
QString WireTypeName(TWireType type) {
    switch (type) {
    case W::String:
        return QStringLiteral("s:string");
    case W::Int:
        return QStringLiteral("s:int");
    case W::Long:
        return QStringLiteral("s:long");
    case W::Base64Binary:
        return QStringLiteral("s:base64Binary");
    case W::ArrayOfString:
        return QStringLiteral("tns:ArrayOfString");
    case W::None:
        break;
    }
    return QString();
}
