/*
 * Relays what happens to one data set as Qt signals, so that controls depend on the source and not
 * on the data set behind it. SetDataSet keeps two links in step: the FDataSet pointer here and the
 * entry in the data set's FSources list. The data set reports through the private DataEvent, which
 * turns each event into a signal. With no data set, lookups give nullptr or Inactive.
 */
#include "utDataSource.h"

#include <algorithm>

TDataSource::TDataSource(QObject* parent) : QObject(parent) {}

TDataSource::TDataSource(TDataSet* dataSet, QObject* parent) : QObject(parent) {
    SetDataSet(dataSet);
}

TDataSource::~TDataSource() {
    // Leaving the entry in FSources would give the data set a dangling pointer to call.
    if (FDataSet) {
        auto& sources = FDataSet->FSources;
        sources.erase(std::remove(sources.begin(), sources.end(), this), sources.end());
    }
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
    // Setting the same data set again emits nothing and adds no second entry to FSources.
    if (dataSet == FDataSet)
        return;
    if (FDataSet) {
        auto& sources = FDataSet->FSources;
        sources.erase(std::remove(sources.begin(), sources.end(), this), sources.end());
    }
    FDataSet = dataSet;
    if (FDataSet)
        FDataSet->FSources.push_back(this);
    Q_EMIT ActiveChanged();
}

TDataField* TDataSource::FindField(const QString& name) const {
    return FDataSet ? FDataSet->FindField(name) : nullptr;
}

TDataSetState TDataSource::State() const {
    return FDataSet ? FDataSet->State() : TDataSetState::Inactive;
}

void TDataSource::DataEvent(TDataEvent event, TDataField* field) {
    switch (event) {
    case TDataEvent::ActiveChanged:
        Q_EMIT ActiveChanged();
        break;
    case TDataEvent::DataSetChanged:
        Q_EMIT DataSetChanged();
        break;
    case TDataEvent::Scrolled:
        Q_EMIT DataSetScrolled();
        break;
    case TDataEvent::RecordChanged:
        Q_EMIT RecordChanged(field);
        break;
    case TDataEvent::StateChanged:
        Q_EMIT StateChanged();
        break;
    case TDataEvent::UpdateRecord:
        Q_EMIT UpdateRecord();
        break;
    case TDataEvent::LayoutChanged:
        Q_EMIT LayoutChanged(field);
        break;
    }
}
