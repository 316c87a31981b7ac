#pragma once

#include "data/utDataField.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

// Filters of data sets, in the forms the program writes:
//   "DetailNum1 = 3", "DetailNum1=1 or DetailNum1=2", "SeniorDetailNum = 4",
//   "RecordGUID='ABC'", "RecordGUID = null", "(a > 1 and b <> 'x') or not c is null",
//   "Name like '张%'", "DetailNum1 in (1, 2, 3)".
// Column names are matched without regard to case and may be written in brackets
// ([宗地 号]). Literals: numbers, '…' texts (a doubled quote stands for one), #…#
// dates, null, true, false. "= null" and "<> null" test for null; any other
// comparison with null is false. Texts compare without regard to letter case. LIKE
// takes % or * for any run of characters and _ or ? for one.
class TFilterExpr {
public:
    virtual ~TFilterExpr() = default;
    virtual bool Evaluate(const QVector<QVariant>& row) const = 0;

    // Compiles the text against the data set's columns; EQxError with a readable
    // reason when the text cannot be read or names a column that is not there.
    // columnKind gives a column's kind by index.
    static std::unique_ptr<TFilterExpr> Compile(const QString& text,
                                                const std::function<int(const QString&)>& columnIndex,
                                                const std::function<TFieldKind(int)>& columnKind);
};

struct TSortKey {
    int Column = -1;
    bool Descending = false;
};

// "a ASC,b DESC" (ASC when no direction is given; DESCENDING and ASCENDING also read).
std::vector<TSortKey> ParseSortText(const QString& text,
                                    const std::function<int(const QString&)>& columnIndex);

// True when the text matches the LIKE pattern (case-insensitive).
bool LikeMatch(const QString& text, const QString& pattern);
