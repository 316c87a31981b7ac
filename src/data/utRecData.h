#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class TRecData;

// One case record of a record set.
class TRecItem {
public:
    int RecID = 0;
    // The case's business; the sheets, the documents and the print sheets each read
    // their own copy, and whoever opens a case sets all three.
    int BizID = 0;
    int DocBizID = 0;
    int PrnBizID = 0;
    QString DispName;  // report-data file name without directory; window captions use it
    qint64 Rights = 0; // permission bits, bit n (from 1) has the value 2^(n-1)
    // Workflow position of the case; this program never sets them.
    int ProcInstID = 0;
    int ActInstID = 0;
    int ActDefID = 0;
    int ActState = 0;
    QString ActName;

    // Bits read by the windows.
    static constexpr int kRightFill = 2;       // the sheets may be filled
    static constexpr int kRightPrint = 4;      // the print sheets may be printed
    static constexpr int kRightDocLevel = 12;  // the document access level is looked up
    static constexpr qint64 kAllRights = 4095; // bits 1-12

    bool HasRight(int bit) const;
    // Back to an unassigned record: no case, no business for documents and prints,
    // no workflow position.
    void Reset();
};

// Bit test on a rights word with bits counted from 1.
bool TestBit(qint64 word, int bit);

class TActItemType;

// The cases a window works on and the action being carried out on them. Every
// window that receives a record set keeps its own copy.
class TRecData {
public:
    TRecData() = default;
    TRecData(const TRecData& other);
    TRecData& operator=(const TRecData& other);
    ~TRecData();

    int UserID = 0;
    int Param1 = 0;
    int Param2 = 0;
    bool Flag = true;
    int Tag = 0;
    // The records are records of a case (record mode) rather than whole cases: the
    // windows then speak of "记录" where they otherwise speak of "案卷". Travels with
    // every copy.
    bool RecordMode = false;

    TRecItem& Add(int recID);
    TRecItem& Item(int index) { return *FItems.at(index); }
    const TRecItem& Item(int index) const { return *FItems.at(index); }
    int Count() const { return int(FItems.size()); }
    int IndexOf(int recID) const;
    void Clear();

    // Creates the item type of an action code (nullptr when the code names no
    // registered type); the record set owns it until it has been executed.
    TActItemType* CreateItemType(int actionCode);
    TActItemType* ItemType() const { return FItemType.get(); }
    // Runs the item type on this record set, frees it and returns its answer.
    bool Execute();

private:
    QList<std::shared_ptr<TRecItem>> FItems;
    std::unique_ptr<TActItemType> FItemType;
};

// An action on the cases of a record set. Concrete types register themselves by
// class name; action codes name a class.
class TActItemType {
public:
    virtual ~TActItemType() = default;

    TRecData* RecData = nullptr;
    int ActionCode = -1;

    // Whether the action was carried out.
    virtual bool Execute() { return true; }
    // flags: kOneCase (exactly one case selected), kMixedActivities.
    virtual bool CanExecute(int flags) { return (void)flags, true; }

    static constexpr int kOneCase = 1;
    static constexpr int kMixedActivities = 2;

    using TFactory = std::function<std::unique_ptr<TActItemType>()>;
    static void Register(const QString& className, TFactory factory);
    static std::unique_ptr<TActItemType> Create(const QString& className);
    // 201 TInSheetItemType, 202 and 205 TPrnSheetItemType, 208 TImpDocItemType.
    static QString ClassForAction(int actionCode);
};

template <typename T>
void RegisterActItemType(const QString& className) {
    TActItemType::Register(className, [] { return std::make_unique<T>(); });
}
