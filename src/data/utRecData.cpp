#include "utRecData.h"

#include <QHash>

bool TestBit(qint64 word, int bit) {
    if (bit < 1 || bit > 64)
        return false;
    return (quint64(word) >> (bit - 1)) & 1U;
}

bool TRecItem::HasRight(int bit) const {
    return TestBit(Rights, bit);
}

void TRecItem::Reset() {
    RecID = 0;
    DocBizID = -1;
    PrnBizID = -1;
    ProcInstID = -1;
    ActInstID = -1;
    ActDefID = 0;
    ActState = 1;
    ActName.clear();
}

TRecData::TRecData(const TRecData& other) {
    *this = other;
}

TRecData& TRecData::operator=(const TRecData& other) {
    if (this == &other)
        return *this;
    FItems.clear();
    UserID = other.UserID;
    Param1 = other.Param1;
    Param2 = other.Param2;
    Tag = other.Tag;
    RecordMode = other.RecordMode;
    for (const auto& item : other.FItems)
        FItems.append(std::make_shared<TRecItem>(*item));
    return *this;
}

TRecData::~TRecData() = default;

TRecItem& TRecData::Add(int recID) {
    auto item = std::make_shared<TRecItem>();
    item->RecID = recID;
    FItems.append(item);
    return *item;
}

int TRecData::IndexOf(int recID) const {
    for (int i = 0; i < FItems.size(); ++i)
        if (FItems.at(i)->RecID == recID)
            return i;
    return -1;
}

void TRecData::Clear() {
    FItems.clear();
}

TActItemType* TRecData::CreateItemType(int actionCode) {
    FItemType = TActItemType::Create(TActItemType::ClassForAction(actionCode));
    if (FItemType)
        FItemType->ActionCode = actionCode;
    return FItemType.get();
}

bool TRecData::Execute() {
    if (!FItemType)
        return false;
    std::unique_ptr<TActItemType> itemType = std::move(FItemType);
    itemType->RecData = this;
    return itemType->Execute();
}

namespace {
QHash<QString, TActItemType::TFactory>& Registry() {
    static QHash<QString, TActItemType::TFactory> registry;
    return registry;
}
} // namespace

void TActItemType::Register(const QString& className, TFactory factory) {
    Registry().insert(className, std::move(factory));
}

std::unique_ptr<TActItemType> TActItemType::Create(const QString& className) {
    const auto it = Registry().constFind(className);
    if (it == Registry().constEnd())
        return nullptr;
    return (*it)();
}

QString TActItemType::ClassForAction(int actionCode) {
    switch (actionCode) {
    case 201:
        return QStringLiteral("TInSheetItemType");
    case 202:
    case 205:
        return QStringLiteral("TPrnSheetItemType");
    case 208:
        return QStringLiteral("TImpDocItemType");
    default:
        return QString();
    }
}
