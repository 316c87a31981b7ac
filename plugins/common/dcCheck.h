#pragma once

// The check shared by the demo business types' data-check plug-ins. Each plug-in
// holds the rules of its business (the sheet fields that must be filled, the detail
// tables that must have rows, the documents that must be present with pages) and
// checks a report-data file, or a data package, read-only against them.
//
// The plug-ins stand outside the program: they use SQLite and libzip directly, and
// take and return zero-terminated GBK texts as every data-check plug-in does.

#include <string>
#include <vector>

namespace dc {

struct TRequiredField {
    const char* Table;
    const char* Column;
    const char* Sheet;   // sheet caption, for the report
    const char* Caption; // field caption
};

struct TRequiredRows {
    const char* Table;
    const char* Sheet;
    const char* Caption;
    int MinRows;
};

struct TRequiredDocument {
    int ImpDocID;
    const char* Name;
};

struct TRuleSet {
    int BizID;
    const char* BizName;
    std::vector<TRequiredField> Fields;
    std::vector<TRequiredRows> Rows;
    std::vector<TRequiredDocument> Documents;
};

// The check of a report-data file (package == false) or of a data package. Sets
// *verdict to 1 when every rule holds, 0 when one fails, -1 when the file cannot be
// checked at all; returns the report (GBK XML), valid until the next call.
const char* Check(const TRuleSet& rules, const char* gbkPath, int* verdict, bool package);

} // namespace dc

#if defined(_WIN32)
#define DC_EXPORT extern "C" __declspec(dllexport)
#else
#define DC_EXPORT extern "C" __attribute__((visibility("default")))
#endif
#if defined(_WIN32) && !defined(_WIN64)
#define DC_CALL __stdcall
#else
#define DC_CALL
#endif

// The two exports of a plug-in over its rule set.
#define DC_DEFINE_PLUGIN(rules)                                                                              \
    DC_EXPORT const char* DC_CALL GetDataCheckString(const char* path, int* verdict,                         \
                                                     const char* /*purpose*/) {                              \
        return dc::Check(rules, path, verdict, false);                                                       \
    }                                                                                                        \
    DC_EXPORT const char* DC_CALL GetZipDataCheckString(const char* path, int* verdict,                      \
                                                        const char* /*purpose*/) {                           \
        return dc::Check(rules, path, verdict, true);                                                        \
    }
