#pragma once

#include <QList>
#include <QString>
#include <optional>

// The XML documents the exchange service returns as texts, and the check reports of
// the plug-ins and of the review. Documents that are not XML fail with an
// EExchangeError (BadAnswer); elements or attributes left out count as stated here.

// QueryReceiveRecs: the record of one receive identifier ("//NewDataSet/Table").
struct TReceiveRecord {
    bool Found = false;
    std::optional<QString> UnitName, ItemName, Canton, BizName, UploadDate, FileName, RecID, ReceiveFlag,
        CensorFlag, CensorResult;

    // CENSORFLAG "1" -> 1, "-1" -> -1, anything else or missing -> 0.
    int CensorVerdict() const;
    // RECEIVEFLAG "1".
    bool Received() const;
    // FILENAME without its folder (either slash).
    QString FileNamePart() const;
};
// An empty text is an answer without a record.
TReceiveRecord ParseReceiveRecs(const QString& xml);

// GetCantonInfo: the verdict on the filer and the divisions the filer may file for.
struct TCanton {
    int Id = 0;
    QString Code;
    QString Name;
    int Level = 0; // 0 city, other county
};
struct TCantonAnswer {
    int Value = -1; // -1 refused, 1 accepted without a fixed division, other accepted with Cantons
    QString Message;
    QList<TCanton> Cantons;
};
// A document without "//usercheck" or with a value that is no number is unreadable.
TCantonAnswer ParseCantonInfo(const QString& xml);

// GetCensorResult: the review's items ("//item"); empty text -> no items.
struct TCensorItem {
    bool Failed = false; // state "0"
    QString Desc;
};
QList<TCensorItem> ParseCensorResult(const QString& xml);

// Check reports: flat (items under the root) or structured (sections of items).
struct TCheckItem {
    QString Id;
    QString Desc;
    QString State;       // as written
    QString Color;       // hexadecimal blue-green-red, or empty
    bool Passed() const; // state 1
};
struct TCheckSection {
    QString Id;
    QString Desc;
    QList<TCheckItem> Items;
};
struct TCheckReport {
    bool Structured = false;
    QList<TCheckItem> Items;       // flat report
    QList<TCheckSection> Sections; // structured report, in document order
    // The first section of that id: "1" and "4" compare as text, 2 and 3 as integers.
    const TCheckSection* Section(const QString& id) const;
};
// EExchangeError (BadAnswer) when the text is not XML.
TCheckReport ParseCheckReport(const QString& xml);
